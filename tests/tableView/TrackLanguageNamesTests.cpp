// The language of a sound or subtitle track as the rows name it, in the interface's language: the
// streams of a real file as the inspection reads them, a subtitle file given the same language,
// a disc's streams, and each way a file or a disc writes a language (codes and English names).
#include <gtest/gtest.h>

#include <string>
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
    explicit InterfaceLanguage(const std::string& language) {
        LocalizedStrings::setPreferredLanguages({language});
    }
    ~InterfaceLanguage() { LocalizedStrings::setPreferredLanguages({}); }
};

// The language names of the tables, by interface language.
struct Names {
    std::string interface, english, french, german;
};
const Names kNames[] = {
    {"en", "English", "French", "German"},
    {"de", "Englisch", "Französisch", "Deutsch"},
    {"fr", "Anglais", "Français", "Allemand"},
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

// The fixture's Matroska file: an English and a French sound track, a German text subtitle, each
// tagged with its three-letter code.
std::string twoLanguageFile() {
    static const bool made = [] {
        vantrel::testing::runFixtureScript(GROUP_FIXTURE_SCRIPT, std::string("'") + GROUP_FIXTURE_DIR + "'");
        return true;
    }();
    (void)made;
    return std::string(GROUP_FIXTURE_DIR) + "/two-audio.mkv";
}

}  // namespace

// The file's own streams and a subtitle file given German name each language alike.
TEST(TrackLanguageNames, ARealFilesStreamsAreNamedAsASubtitleFileOfTheirLanguage) {
    const auto node = DNFileNode::fileNodeWithFile(twoLanguageFile(), false);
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

// However the inspection or the disc gives the language, the row names it as the tables do; what
// is no known code stays as it is.
TEST(TrackLanguageNames, EveryWayOfWritingALanguageGivesOneName) {
    const struct {
        const char* given;
        const char* german;  // as named with the interface in German
    } cases[] = {
        {"English", "Englisch"},
        {"en", "Englisch"},
        {"eng", "Englisch"},
        {"en-US", "Englisch"},
        {"German", "Deutsch"},
        {"de", "Deutsch"},
        {"ger", "Deutsch"},
        {"deu", "Deutsch"},
        {"French", "Französisch"},
        {"fr", "Französisch"},
        {"fre", "Französisch"},
        {"fra", "Französisch"},
        {"ita", "Italienisch"},
        {"spa", "Spanisch"},
        {"por", "Portugiesisch"},
        {"zh-Hans", "Chinesisch (vereinfacht)"},
        // Names the tables lack stay English; a name is never read as a code.
        {"jpn", "Japanese"},
        {"Ewe", "Ewe"},
        {"Deutsch", "Deutsch"},
        {"qaa", "qaa"},
        {"??", "??"},
    };
    InterfaceLanguage speaking("de");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const auto node = medialisttest::clipNode({medialisttest::audioTrack(c.given)},
                                                  {medialisttest::subtitleTrack(c.given)});
        const auto row = rowFor(node);
        EXPECT_EQ(bracketed(*row->audioTracks()), std::vector<std::string>{c.german});
        const auto shown = bracketed(*row->subtitleTracks());
        EXPECT_EQ(shown.empty() ? "(no item)" : shown[0], c.german);
    }
}

// A disc names its streams' languages in English; its row names them as a file's row does.
TEST(TrackLanguageNames, ADiscsStreamsAreNamedInTheInterfacesLanguage) {
    for (const Names& names : kNames) {
        SCOPED_TRACE("interface in " + names.interface);
        InterfaceLanguage speaking(names.interface);
        const auto shown = dvdrowtest::title(
            1, 100, {720, 576}, {16, 9}, {{"ac3", "English", 6}, {"lpcm", "??", 2}}, {"French", "German"});
        const auto row = dvdrowtest::rowFor(shown);
        EXPECT_EQ(bracketed(*row->audioTracks()), (std::vector<std::string>{names.english, "??"}));
        const auto subtitles = bracketed(*row->subtitleTracks());
        if (subtitles.size() < 2) {
            ADD_FAILURE() << "two subtitle choices are not listed";
            continue;
        }
        EXPECT_EQ(subtitles[0], names.french);
        EXPECT_EQ(subtitles[1], names.german);
    }
}
