/*
 * Pins down how Locale turns environment variables into a language list and a locale identifier,
 * and how it writes and reads decimal numbers. Both tests walk tables. A row of the first is put
 * into four variables before the two queries run, so the environment is the only input there. The
 * second hands the language to the formatting calls as an argument, while the parsing call takes
 * just the text.
 */
#include "platform/foundation/Locale.h"

#include <gtest/gtest.h>

#include <optional>

#include "ScopedEnvironment.h"

using platform::Locale;
using vantrel::testing::ScopedEnvironment;

TEST(Locale, LanguagesAndIdentifierFromTheEnvironment) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::vector<std::string> languages;
        const char* identifier;
    };
    using L = std::vector<std::string>;
    // An empty LC_ALL is passed over, so fr_CA from LC_MESSAGES beats de_DE from LANG, whereas
    // C.UTF-8 in LC_ALL hides LANG and gives en_US. LANGUAGE adds languages in front without
    // touching the identifier: de:fr_FR:de_AT with LANG it_IT gives de, fr, it, en and still
    // it_IT. Repeats are dropped, and en is appended unless it came earlier.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, nullptr, L{"en"}, "en_US"},
        {nullptr, "C.UTF-8", nullptr, "de_DE.UTF-8", L{"en"}, "en_US"},
        {nullptr, "POSIX", nullptr, nullptr, L{"en"}, "en_US"},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", L{"de", "en"}, "de_DE"},
        {nullptr, "", "fr_CA.UTF-8", "de_DE.UTF-8", L{"fr", "en"}, "fr_CA"},
        {"", "", "", "sv_SE@euro", L{"sv", "en"}, "sv_SE"},
        {"de:fr_FR:de_AT", nullptr, nullptr, "it_IT.UTF-8", L{"de", "fr", "it", "en"}, "it_IT"},
        {"en_GB:de", nullptr, nullptr, "nl_NL", L{"en", "de", "nl"}, "nl_NL"},
        {"zh_TW:zh_HK:zh_Hant", nullptr, nullptr, nullptr, L{"zh-Hant", "en"}, "en_US"},
        {"zh_CN:zh_SG:zh", nullptr, nullptr, nullptr, L{"zh-Hans", "en"}, "en_US"},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", L{"zh-Hant", "en"}, "zh_TW"},
        {nullptr, nullptr, nullptr, "zh_Hans_HK", L{"zh-Hans", "en"}, "zh_Hans_HK"},
        {"pt_BR:pt:pt_PT", nullptr, nullptr, nullptr, L{"pt-BR", "pt-PT", "en"}, "en_US"},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", L{"pt-BR", "en"}, "pt_BR"},
        {nullptr, nullptr, nullptr, "es-419", L{"es", "en"}, "es_419"},
        {"::ja:C", nullptr, nullptr, "ko_KR", L{"ja", "en", "ko"}, "ko_KR"},
        // Names that are not language tags never reach a resource path.
        {"../../etc:de/x:x:toolonglanguage:de_DEU_X", nullptr, nullptr, "../x", L{"en"}, "en_US"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                     " LC_ALL=" + (c.lcAll ? c.lcAll : "(unset)") + " LC_MESSAGES=" +
                     (c.lcMessages ? c.lcMessages : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
        ScopedEnvironment env;
        // All four variables are set in each row, null ones too, so that no result depends on what
        // the machine has there.
        env.set("LANGUAGE", c.language);
        env.set("LC_ALL", c.lcAll);
        env.set("LC_MESSAGES", c.lcMessages);
        env.set("LANG", c.lang);
        EXPECT_EQ(Locale::preferredLanguages(), c.languages);
        EXPECT_EQ(Locale::currentLocaleIdentifier(), c.identifier);
    }
}

TEST(Locale, DecimalsWithTheLanguagesMarkAndTypedWithEither) {
    struct Row {
        const char* language;
        const char* mark;
        const char* written;  // 1234.56 with one decimal
    };
    // 1234.56 is rounded to 1234.6 and gets no mark between thousands. The unknown tag at the end
    // falls back to the point.
    for (const Row& row : {Row{"en", ".", "1234.6"}, Row{"de", ",", "1234,6"}, Row{"fr", ",", "1234,6"},
                           Row{"es", ",", "1234,6"}, Row{"it", ",", "1234,6"}, Row{"pt-PT", ",", "1234,6"},
                           Row{"ja", ".", "1234.6"}, Row{"ko", ".", "1234.6"}, Row{"zh-Hans", ".", "1234.6"},
                           Row{"zh-Hant", ".", "1234.6"}, Row{"xx-nonsense-", ".", "1234.6"}}) {
        EXPECT_EQ(Locale::decimalSeparator(row.language), row.mark) << row.language;
        EXPECT_EQ(Locale::formattedDecimal(1234.56, 1, row.language), row.written) << row.language;
    }
    // With no decimals the mark goes away as well.
    EXPECT_EQ(Locale::formattedDecimal(2, 0, "de"), "2");
    EXPECT_EQ(Locale::formattedDecimal(-0.25, 2, "fr"), "-0,25");

    struct Typed {
        const char* text;
        std::optional<double> value;
    };
    // Either mark is read, and a missing whole part counts as 0, so ",5" is 0.5. The whole text
    // must be one plain number: inner spaces, units and a second mark give no value, and neither
    // do forms that strtod would take, such as 0x10, 1e3 or inf.
    for (const Typed& row :
         {Typed{"2,5", 2.5}, Typed{"2.5", 2.5}, Typed{" 10 ", 10.0}, Typed{",5", 0.5}, Typed{"-1,25", -1.25},
          Typed{"+3", 3.0}, Typed{"", std::nullopt}, Typed{"-", std::nullopt}, Typed{",", std::nullopt},
          Typed{"1.000,5", std::nullopt}, Typed{"1 000", std::nullopt}, Typed{"2,5 s", std::nullopt},
          Typed{"0x10", std::nullopt}, Typed{"1e3", std::nullopt}, Typed{"inf", std::nullopt},
          Typed{"nan", std::nullopt}, Typed{"--1", std::nullopt}})
        EXPECT_EQ(Locale::decimalFromString(row.text), row.value) << '"' << row.text << '"';
}
