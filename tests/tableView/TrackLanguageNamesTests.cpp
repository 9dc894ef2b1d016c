// The language of a sound or subtitle track as the rows name it, in the interface's language: the
// streams of a real file as the inspection reads them, a subtitle file given the same language,
// a disc's streams, and each way a file or a disc writes a language (codes and English names).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DVDRowTestSupport.h"
#include "FileRowTestSupport.h"
#include "model/DNFileNode.h"
#include "model/DNTExtSubtitle.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"
#include "tableView/DNRootCell.h"

using platform::LocalizedStrings;
using platform::PopUpButton;

namespace {

// The interface speaks the language for the scope's length.
struct InterfaceLanguage {
    explicit InterfaceLanguage(const std::string& language) : InterfaceLanguage(std::vector{language}) {}
    explicit InterfaceLanguage(std::vector<std::string> languages) {
        LocalizedStrings::setPreferredLanguages(std::move(languages));
    }
    ~InterfaceLanguage() { LocalizedStrings::setPreferredLanguages({}); }
};

// Language names by interface language: the subtitle-file list's and others beyond it.
struct Names {
    std::string interface, english, french, german, japanese, polish, chinese, dutch, czech;
};
const Names kNames[] = {
    {"en", "English", "French", "German", "Japanese", "Polish", "Chinese", "Dutch", "Czech"},
    {"de", "Englisch", "Französisch", "Deutsch", "Japanisch", "Polnisch", "Chinesisch", "Niederländisch",
     "Tschechisch"},
    {"fr", "Anglais", "Français", "Allemand", "Japonais", "Polonais", "Chinois", "Néerlandais", "Tchèque"},
};

// What a pop-up's items name between brackets, in order; "-" for an item without brackets.
std::vector<std::string> bracketed(const PopUpButton& popUp) {
    std::vector<std::string> names;
    for (int i = 0; i < popUp.numberOfItems(); ++i) {
        const std::string title = popUp.itemTitleAtIndex(i);
        const auto open = title.find('[');
        const auto close = title.find(']', open);
        names.push_back(open == std::string::npos || close == std::string::npos
                            ? "-"
                            : title.substr(open + 1, close - open - 1));
    }
    return names;
}

std::shared_ptr<DNRootCell> rowFor(const std::shared_ptr<DNFileNode>& node) {
    auto row = DNRootCell::cellNormal();
    node->setDataView(row);
    row->setData(node);
    return row;
}

// A Matroska file of the fixtures: "two-audio.mkv" has an English and a French sound track and a
// German text subtitle; "more-languages.mkv" a Japanese sound track and Chinese, Dutch, Czech and
// Polish subtitles; each tagged with its three-letter code.
std::string fixtureFile(const std::string& name) {
    static const bool made = [] {
        vantrel::testing::runFixtureScript(GROUP_FIXTURE_SCRIPT, std::string("'") + GROUP_FIXTURE_DIR + "'");
        return true;
    }();
    (void)made;
    return std::string(GROUP_FIXTURE_DIR) + "/" + name;
}

}  // namespace

// The file's own streams and a subtitle file given German name each language alike.
TEST(TrackLanguageNames, ARealFilesStreamsAreNamedAsASubtitleFileOfTheirLanguage) {
    const auto node = DNFileNode::fileNodeWithFile(fixtureFile("two-audio.mkv"), false);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->audioTracks().size(), 2u);
    ASSERT_EQ(node->subtitleTracks().size(), 1u);
    const std::string subtitles =
        vantrel::testing::writeFile(vantrel::testing::makeTempFolder("languages") + "/words.srt",
                                    "1\n00:00:00,500 --> 00:00:01,500\nHallo\n\n");
    node->subtitleTracks().push_back(DNTExtSubtitle::extSubtitleTrack(subtitles));
    node->setExtraSubtitleLanguage("de");
    for (const Names& names : kNames) {
        SCOPED_TRACE("interface in " + names.interface);
        InterfaceLanguage speaking(names.interface);
        const auto row = rowFor(node);
        EXPECT_EQ(bracketed(*row->audioTracks()), (std::vector<std::string>{names.english, names.french}));
        const auto shown = bracketed(*row->subtitleTracks());
        if (shown.size() < 2) {
            ADD_FAILURE() << "two subtitle choices are not listed";
            continue;
        }
        EXPECT_EQ(shown[0], names.german) << "the file's own subtitle stream";
        EXPECT_EQ(shown[1], names.german) << "the subtitle file";
    }
}

// Streams in languages the subtitle-file list lacks are named in the interface's language too.
TEST(TrackLanguageNames, ARealFilesStreamsInEveryLanguageAreNamedInTheInterfacesLanguage) {
    const auto node = DNFileNode::fileNodeWithFile(fixtureFile("more-languages.mkv"), false);
    ASSERT_TRUE(node);
    for (const Names& names : kNames) {
        SCOPED_TRACE("interface in " + names.interface);
        InterfaceLanguage speaking(names.interface);
        const auto row = rowFor(node);
        EXPECT_EQ(bracketed(*row->audioTracks()), std::vector<std::string>{names.japanese});
        const auto shown = bracketed(*row->subtitleTracks());
        const std::vector<std::string> streams{names.chinese, names.dutch, names.czech, names.polish};
        EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + std::min(shown.size(), streams.size())),
                  streams);
    }
}

// However the inspection or the disc gives the language, the row names it in the interface's
// language; a language the locale data lacks keeps its English name, and what is no known code or
// name stays as it is.
TEST(TrackLanguageNames, EveryWayOfWritingALanguageGivesOneName) {
    struct Case {
        const char* given;
        const char* german;  // as named with the interface in German
        const char* french;  // and in French
    };
    const Case cases[] = {
        {"English", "Englisch", "Anglais"},
        {"en", "Englisch", "Anglais"},
        {"eng", "Englisch", "Anglais"},
        {"en-US", "Englisch", "Anglais"},
        {"German", "Deutsch", "Allemand"},
        {"de", "Deutsch", "Allemand"},
        {"ger", "Deutsch", "Allemand"},
        {"deu", "Deutsch", "Allemand"},
        {"French", "Französisch", "Français"},
        {"fr", "Französisch", "Français"},
        {"fre", "Französisch", "Français"},
        {"fra", "Französisch", "Français"},
        {"ita", "Italienisch", "Italien"},
        {"spa", "Spanisch", "Espagnol"},
        {"por", "Portugiesisch", "Portugais"},
        {"pt-BR", "Portugiesisch", "Portugais"},
        {"zh-Hans", "Chinesisch (vereinfacht)", "Chinois (simplifié)"},
        // Beyond the subtitle-file list: codes of two letters, bibliographic and terminology codes
        // of three, and the English names of the inspection and of discs.
        {"ja", "Japanisch", "Japonais"},
        {"jpn", "Japanisch", "Japonais"},
        {"Japanese", "Japanisch", "Japonais"},
        {"pl", "Polnisch", "Polonais"},
        {"pol", "Polnisch", "Polonais"},
        {"Polish", "Polnisch", "Polonais"},
        {"chi", "Chinesisch", "Chinois"},
        {"zho", "Chinesisch", "Chinois"},
        {"Chinese", "Chinesisch", "Chinois"},
        {"dut", "Niederländisch", "Néerlandais"},
        {"nld", "Niederländisch", "Néerlandais"},
        {"Dutch", "Niederländisch", "Néerlandais"},
        {"cze", "Tschechisch", "Tchèque"},
        {"ces", "Tschechisch", "Tchèque"},
        {"Czech", "Tschechisch", "Tchèque"},
        {"gre", "Griechisch", "Grec"},
        {"Greek", "Griechisch", "Grec"},
        {"Modern Greek", "Griechisch", "Grec"},
        {"Norwegian Bokmal", "Norwegisch (Bokmål)", "Norvégien bokmål"},
        {"Cantonese", "Kantonesisch", "Cantonais"},
        {"Ewe", "Ewe", "Éwé"},
        // A disc's old names and codes.
        {"Byelorussian", "Belarussisch", "Biélorusse"},
        {"iw", "Hebräisch", "Hébreu"},
        // A group without a name of its own in the locale data keeps its English one.
        {"afa", "Afro-Asiatic", "Afro-Asiatic"},
        {"Deutsch", "Deutsch", "Deutsch"},
        {"qaa", "qaa", "qaa"},
        {"??", "??", "??"},
    };
    for (const auto& [interface, column] : {std::pair{"de", &Case::german}, std::pair{"fr", &Case::french}}) {
        InterfaceLanguage speaking(interface);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.given) + " with the interface in " + interface);
            const char* expected = c.*column;
            const auto node = medialisttest::clipNode({medialisttest::audioTrack(c.given)},
                                                      {medialisttest::subtitleTrack(c.given)});
            const auto row = rowFor(node);
            EXPECT_EQ(bracketed(*row->audioTracks()), std::vector<std::string>{expected});
            const auto shown = bracketed(*row->subtitleTracks());
            EXPECT_EQ(shown.empty() ? "(no item)" : shown[0], expected);
        }
    }
}

// A language the program's texts lack leaves the interface in the next one that has them, and the
// tracks' languages are named in that one.
TEST(TrackLanguageNames, TheNamesAreInTheLanguageTheInterfaceIsShownIn) {
    const struct {
        std::vector<std::string> preferred;
        std::vector<std::string> names;  // of a Japanese and an English sound track
    } cases[] = {{{"pl", "de"}, {"Japanisch", "Englisch"}}, {{"pl"}, {"Japanese", "English"}},
                 {{"en", "fr"}, {"Japanese", "English"}}, {{"fr", "de"}, {"Japonais", "Anglais"}}};
    const auto node =
        medialisttest::clipNode({medialisttest::audioTrack("jpn"), medialisttest::audioTrack("English")}, {});
    for (const auto& c : cases) {
        SCOPED_TRACE("first preferred " + c.preferred[0]);
        InterfaceLanguage speaking(c.preferred);
        EXPECT_EQ(bracketed(*rowFor(node)->audioTracks()), c.names);
    }
}

// A disc names its streams' languages in English; its row names them as a file's row does.
TEST(TrackLanguageNames, ADiscsStreamsAreNamedInTheInterfacesLanguage) {
    for (const Names& names : kNames) {
        SCOPED_TRACE("interface in " + names.interface);
        InterfaceLanguage speaking(names.interface);
        const auto shown = dvdrowtest::title(1, 100, {720, 576}, {16, 9},
                                             {{"ac3", "English", 6}, {"ac3", "Japanese", 6}, {"lpcm", "??", 2}},
                                             {"French", "German", "Polish", "Dutch"});
        const auto row = dvdrowtest::rowFor(shown);
        EXPECT_EQ(bracketed(*row->audioTracks()), (std::vector<std::string>{names.english, names.japanese, "??"}));
        const auto subtitles = bracketed(*row->subtitleTracks());
        const std::vector<std::string> streams{names.french, names.german, names.polish, names.dutch};
        EXPECT_EQ(std::vector<std::string>(subtitles.begin(),
                                           subtitles.begin() + std::min(subtitles.size(), streams.size())),
                  streams);
    }
}
