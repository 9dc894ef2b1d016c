/*
 * Holds the two-letter half of the language data, which is read in both directions.
 * DNLanguageNameForCode upper-cases its key and bisects by code: with 136 rows the first probe is
 * index 68, "LV", so "de" goes on in the lower half. DNLanguageCodeForName scans the names from
 * the top with an exact comparison and lower-cases the code it finds. A changed spelling therefore
 * changes the reverse lookup as well as the text shown. Hebrew, Indonesian and Yiddish stand under
 * IW, IN and JI, so those names give "iw", "in" and "ji".
 */
#include "Utilities/DNLanguageTables.h"

// The names are shown to the user as they stand, spellings such as "Sangro" and "Tegulu" included.
const DNLanguageRow kDNTwoLetterLanguages[] = {
    {"AA", "Afar"},       {"AB", "Abkhazian"},    {"AF", "Afrikaans"},   {"AM", "Amharic"},
    {"AR", "Arabic"},     {"AS", "Assamese"},     {"AY", "Aymara"},      {"AZ", "Azerbaijani"},
    {"BA", "Bashkir"},    {"BE", "Byelorussian"}, {"BG", "Bulgarian"},   {"BH", "Bihari"},
    {"BI", "Bislama"},    {"BN", "Bengali"},      {"BO", "Tibetan"},     {"BR", "Breton"},
    {"CA", "Catalan"},    {"CO", "Corsican"},     {"CS", "Czech"},       {"CY", "Welsh"},
    {"DA", "Danish"},     {"DE", "German"},       {"DZ", "Bhutani"},     {"EL", "Greek"},
    {"EN", "English"},    {"EO", "Esperanto"},    {"ES", "Spanish"},     {"ET", "Estonian"},
    {"EU", "Basque"},     {"FA", "Persian"},      {"FI", "Finnish"},     {"FJ", "Fiji"},
    {"FO", "Faeroese"},   {"FR", "French"},       {"FY", "Frisian"},     {"GA", "Irish"},
    {"GD", "Gaelic"},     {"GL", "Galician"},     {"GN", "Guarani"},     {"GU", "Gujarati"},
    {"HA", "Hausa"},      {"HI", "Hindi"},        {"HR", "Croatian"},    {"HU", "Hungarian"},
    {"HY", "Armenian"},   {"IA", "Interlingua"},  {"IE", "Interlingue"}, {"IK", "Inupiak"},
    {"IN", "Indonesian"}, {"IS", "Icelandic"},    {"IT", "Italian"},     {"IW", "Hebrew"},
    {"JA", "Japanese"},   {"JI", "Yiddish"},      {"JW", "Javanese"},    {"KA", "Georgian"},
    {"KK", "Kazakh"},     {"KL", "Greenlandic"},  {"KM", "Cambodian"},   {"KN", "Kannada"},
    {"KO", "Korean"},     {"KS", "Kashmiri"},     {"KU", "Kurdish"},     {"KY", "Kirghiz"},
    {"LA", "Latin"},      {"LN", "Lingala"},      {"LO", "Laothian"},    {"LT", "Lithuanian"},
    {"LV", "Latvian"},    {"MG", "Malagasy"},     {"MI", "Maori"},       {"MK", "Macedonian"},
    {"ML", "Malayalam"},  {"MN", "Mongolian"},    {"MO", "Moldavian"},   {"MR", "Marathi"},
    {"MS", "Malay"},      {"MT", "Maltese"},      {"MY", "Burmese"},     {"NA", "Nauru"},
    {"NE", "Nepali"},     {"NL", "Dutch"},        {"NO", "Norwegian"},   {"OC", "Occitan"},
    {"OM", "Oromo"},      {"OR", "Oriya"},        {"PA", "Punjabi"},     {"PL", "Polish"},
    {"PS", "Pashto"},     {"PT", "Portuguese"},   {"QU", "Quechua"},     {"RM", "Rhaeto-Romance"},
    {"RN", "Kirundi"},    {"RO", "Romanian"},     {"RU", "Russian"},     {"RW", "Kinyarwanda"},
    {"SA", "Sanskrit"},   {"SD", "Sindhi"},       {"SG", "Sangro"},      {"SH", "Serbo-Croatian"},
    {"SI", "Singhalese"}, {"SK", "Slovak"},       {"SL", "Slovenian"},   {"SM", "Samoan"},
    {"SN", "Shona"},      {"SO", "Somali"},       {"SQ", "Albanian"},    {"SR", "Serbian"},
    {"SS", "Siswati"},    {"ST", "Sesotho"},      {"SU", "Sudanese"},    {"SV", "Swedish"},
    {"SW", "Swahili"},    {"TA", "Tamil"},        {"TE", "Tegulu"},      {"TG", "Tajik"},
    {"TH", "Thai"},       {"TI", "Tigrinya"},     {"TK", "Turkmen"},     {"TL", "Tagalog"},
    {"TN", "Setswana"},   {"TO", "Tonga"},        {"TR", "Turkish"},     {"TS", "Tsonga"},
    {"TT", "Tatar"},      {"TW", "Twi"},          {"UK", "Ukrainian"},   {"UR", "Urdu"},
    {"UZ", "Uzbek"},      {"VI", "Vietnamese"},   {"VO", "Volapuk"},     {"WO", "Wolof"},
    {"XH", "Xhosa"},      {"YO", "Yoruba"},       {"ZH", "Chinese"},     {"ZU", "Zulu"},
};

// The count has to be worked out here, where the initialiser is visible: the header declares the
// array without a bound, and sizeof cannot be applied to that. It follows the rows by itself when
// one is added. The table has no end marker, so this number is the only limit that the bisection
// and the name scan have. Including the header also matters, as its extern declarations give these
// constants external linkage.
const std::size_t kDNTwoLetterLanguageCount =
    sizeof(kDNTwoLetterLanguages) / sizeof(kDNTwoLetterLanguages[0]);
