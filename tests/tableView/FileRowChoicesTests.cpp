// What a user chooses in a file row: tracks through the pop-ups, a subtitle file through the open
// panel (readable in two encodings, and unreadable ones), and the output name typed in its field.
#include <gtest/gtest.h>

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include "FileRowTestSupport.h"
#include "KitTestSupport.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "fakes/FakeMenuPresenter.h"
#include "support/TestEnvironment.h"

using namespace platform;
using namespace medialisttest;

namespace {

// One step of a case: the pop-up to open and the position of the item to take from its menu.
// Positions count the entries as the menu lists them.
struct Choice {
    std::string popUp;  // "video", "audio" or "subtitle"
    int item;           // index chosen in its menu
};

// The stream choice as the builders read it.
struct StreamChoice {
    // Cases fill this by position, so the order video, audio, subtitle switch, subtitle index must
    // stay. Subtitles switched off go with index -1, as in {0, 0, false, -1}.
    std::int32_t video, audio;
    bool subtitleOn;
    std::int32_t subtitle;
    // Compares all four fields, so a case also fails when choosing one stream disturbs another.
    bool operator==(const StreamChoice&) const = default;
};

// Takes a snapshot by value, so it has to be called after the click whose effect is checked. The
// node must already have a setting, which is dereferenced unchecked.
StreamChoice choiceOf(const DNFileNode& node) {
    const auto& s = *node.setting();
    return {s.videoIndex(), s.audioIndex(), s.subtitleEnable(), s.subtitleIndex()};
}

// GoogleTest prints both sides of a failed comparison through this operator; {0, 0, false, -1}
// reads "video 0, audio 0, subtitles off -1".
std::ostream& operator<<(std::ostream& out, const StreamChoice& c) {
    return out << "video " << c.video << ", audio " << c.audio << ", subtitles "
               << (c.subtitleOn ? "on" : "off") << " " << c.subtitle;
}

// Chooses an item of one of the row's pop-ups the way a person does.
void choose(RowFixture& r, fakes::FakeMenuPresenter& menus, DNRootCell& row, const Choice& choice) {
    // Any name other than "video" or "audio" ends up at the subtitle pop-up, so a misspelt name in
    // a case would open that one.
    const auto& popUp = choice.popUp == "video"   ? row.videoTracks()
                        : choice.popUp == "audio" ? row.audioTracks()
                                                  : row.subtitleTracks();
    // The answer has to be in place before the click, because the menu opens while the click is
    // handled. Assigning the list, rather than appending to it, drops any answer left from an
    // earlier step.
    menus.choices = {choice.item};
    r.click(*popUp);
}

}  // namespace

TEST(FileRowChoices, EachChoiceStoresWhatItNames) {
    // The choice each row begins with, and the expected result wherever the chosen item changes
    // nothing.
    const StreamChoice start{0, 0, true, 0};
    struct Case {
        const char* what;
        bool tracks;  // without: no audio or subtitle tracks
        std::vector<Choice> choices;
        StreamChoice stored;
        std::string range;
    };
    // The range follows the chosen video track: the added track of 50.9 seconds ends at 00:00:50,
    // its fraction dropped, while the first ends at 00:01:40. With two subtitle tracks the item
    // that disables them sits at index 4. Choosing a track after it must switch subtitles on again
    // as well as store the index, hence {0, 0, true, 1}.
    const Case cases[] = {
        {"second video track", true, {{"video", 1}}, {1, 0, true, 0}, "00:00:00 - 00:00:50"},
        {"back to the first", true, {{"video", 1}, {"video", 0}}, start, "00:00:00 - 00:01:40"},
        {"second audio track", true, {{"audio", 1}}, {0, 1, true, 0}, "00:00:00 - 00:01:40"},
        {"disabled subtitles", true, {{"subtitle", 4}}, {0, 0, false, -1}, "00:00:00 - 00:01:40"},
        {"disabled, then the second track",
         true,
         {{"subtitle", 4}, {"subtitle", 1}},
         {0, 0, true, 1},
         "00:00:00 - 00:01:40"},
        {"No Audio", false, {{"audio", 0}}, start, "00:00:00 - 00:01:40"},
        {"No Subtitle", false, {{"subtitle", 0}}, start, "00:00:00 - 00:01:40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowFixture r;
        fakes::ScopedMenuPresenter menus;
        const auto node = c.tracks ? clipNode({audioTrack("English"), audioTrack("Deutsch", 6)},
                                              {subtitleTrack("English"), subtitleTrack("French")})
                                   : clipNode();
        // Added before the row is made, so that the video pop-up has a second item to choose.
        node->videoTracks().push_back(videoTrack(50.9f, "HEVC"));
        // Gives the node the subtitle part of the start value. The cases without tracks get it
        // too, which shows that choosing "No Subtitle" leaves even an enabled index 0 as it was.
        node->setting()->setSubtitleEnable(true);
        node->setting()->setSubtitleIndex(0);
        r.f.s.add({node});
        const auto row = r.row(node);
        // The steps run on the same row in order, so a later choice starts from what the earlier
        // one stored.
        for (const auto& choice : c.choices) choose(r, *menus, *row, choice);
        EXPECT_EQ(choiceOf(*node), c.stored);
        EXPECT_EQ(row->duration_output()->stringValue(), c.range);
    }
}

TEST(FileRowChoices, ASubtitleFileChosenInThePanelBecomesTheChosenTrack) {
    const std::string folder = vantrel::testing::makeTempFolder("row-subtitles");
    const std::string cue = "1\n00:00:01,000 --> 00:00:03,000\n";
    // The bytes C3 87, C3 A8 and C3 A0 are two-byte UTF-8 sequences. The literal is split after
    // \x87 because a hex escape takes in all hex digits that follow, and the next letter, "a", is
    // one.
    const std::string utf8 = vantrel::testing::writeFile(
        folder + "/holiday.fr.srt", cue +
                                        "\xC3\x87"
                                        "a va tr\xC3\xA8s bien, merci beaucoup, \xC3\xA0 demain\n");
    // Here each accented letter is a single byte, as in Latin-1. FC cannot occur in UTF-8, so the
    // text cannot be read as such. The split after \xDF keeps the following "e" out of the escape.
    const std::string latin1 = vantrel::testing::writeFile(
        folder + "/holiday.de.srt",
        cue +
            "Gr\xFC\xDF"
            "e aus M\xFCnchen, sch\xF6nes Wetter heute, \xE4hnlich wie gestern\n");
    struct Case {
        std::string path;
        std::string title;
        bool utf8;
    };
    // Titled by the language the file is given until the user gives another, not by its name.
    const Case cases[] = {{utf8, "Track2 [English]", true}, {latin1, "Track2 [English]", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        RowFixture r;
        fakes::ScopedMenuPresenter menus;
        fakes::ScopedFilePanelPresenter panels;
        const auto node = clipNode({}, {subtitleTrack("English")});
        r.f.s.add({node});
        const auto row = r.row(node);
        // Queued before the menu item is chosen, since the panel asks for its answer while that
        // click is handled.
        panels->answers.push_back({true, {c.path}});
        // The load item is looked up by tag because its position depends on how many tracks the
        // menu lists before it.
        choose(r, *menus, *row,
               {"subtitle", row->subtitleTracks()->indexOfItemWithTag(DNTrackMenuTagLoadSubtitle)});

        ASSERT_EQ(panels->shown.size(), 1u);
        EXPECT_TRUE(panels->shown[0].openPanel);
        EXPECT_EQ(panels->shown[0].sheetParent, row->window());
        EXPECT_EQ(panels->shown[0].allowedFileTypes,
                  (std::vector<std::string>{"srt", "ass", "ssa", "json", "aqt", "sub"}));
        ASSERT_EQ(node->subtitleTracks().size(), 2u);
        // The new track must be last in the list and of the type for external files. A failed cast
        // gives null, and the assertion below stops the test before it is dereferenced.
        const auto added = std::dynamic_pointer_cast<DNTExtSubtitle>(node->subtitleTracks().back());
        ASSERT_TRUE(added);
        EXPECT_EQ(added->path(), c.path);
        // Compares two truth values: the second file must get some code page other than "UTF-8",
        // whose name is left open and printed on failure.
        EXPECT_EQ(added->codePage() == "UTF-8", c.utf8) << added->codePage();
        // Index 1 is the place of the loaded track behind the one the node already had, so loading
        // also selects it and switches subtitles on.
        EXPECT_EQ(choiceOf(*node), (StreamChoice{0, 0, true, 1}));
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), c.title);
    }
}

TEST(FileRowChoices, ACancelledOrUnreadableSubtitleFileLeavesThePreviousChoice) {
    const std::string folder = vantrel::testing::makeTempFolder("row-bad-subtitles");
    const std::string empty = vantrel::testing::writeFile(folder + "/empty.srt", "");
    const std::string pipe = folder + "/pipe.srt";
    // The mode lets the owner read and write, so the refusal has to come from the kind of file and
    // not from its permissions.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string locked = folder + "/locked.srt";
    // An empty result means that the unreadable file exists; otherwise the text says why it could
    // not be made.
    const std::string noUnreadableFile = vantrel::testing::makeUnreadableFile(locked);
    struct Case {
        const char* what;
        fakes::FakeFilePanelPresenter::Answer answer;
        std::string explanation;  // empty: no alert
    };
    // The explanations are matched as parts of the alert's text. The one for the locked file,
    // added below, stops at the bracket, so the detail that follows it is not compared.
    std::vector<Case> cases = {
        {"cancelled", {false, {}}, ""},
        {"empty", {true, {empty}}, "empty.srt \u2014 is empty"},
        // Reading a pipe would wait for a writer for ever.
        {"pipe", {true, {pipe}}, "pipe.srt \u2014 is not a regular file"},
    };
    if (noUnreadableFile.empty())
        cases.push_back({"locked", {true, {locked}}, "locked.srt \u2014 cannot be read ("});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowFixture r;
        fakes::ScopedMenuPresenter menus;
        fakes::ScopedFilePanelPresenter panels;
        fakes::ScopedAlertPresenter alerts;
        const auto node = clipNode({}, {subtitleTrack("English")});
        // Starting with subtitles off makes a half-finished load visible: a track that was
        // selected in spite of the failure would turn {false, -1} into something else.
        node->setting()->setSubtitleEnable(false);
        node->setting()->setSubtitleIndex(-1);
        r.f.s.add({node});
        const auto row = r.row(node);
        panels->answers.push_back(c.answer);
        choose(r, *menus, *row,
               {"subtitle", row->subtitleTracks()->indexOfItemWithTag(DNTrackMenuTagLoadSubtitle)});

        EXPECT_EQ(node->subtitleTracks().size(), 1u);
        EXPECT_EQ(choiceOf(*node), (StreamChoice{0, 0, false, -1}));
        // The pop-up must go back to the item that matches the stored choice and not stay on the
        // load item just clicked.
        EXPECT_EQ(row->subtitleTracks()->titleOfSelectedItem(), "Disabled Subtitle");
        if (c.explanation.empty()) {
            EXPECT_TRUE(alerts->shown.empty());
            continue;
        }
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(alerts->shown[0].messageText, "The subtitle file cannot be loaded.");
        EXPECT_NE(alerts->shown[0].informativeText.find(c.explanation), std::string::npos)
            << alerts->shown[0].informativeText;
        EXPECT_EQ(alerts->shown[0].sheetParent, row->window());
    }
    // Skipping leaves the test function, so it comes after the loop: the other cases have been
    // checked by then, and the result still shows that the locked file was not tried.
    if (!noUnreadableFile.empty()) GTEST_SKIP() << "no unreadable file here: " << noUnreadableFile;
}

TEST(FileRowChoices, ATypedOutputNameGetsTheSuffixUnlessItIsBlank) {
    struct Case {
        std::string suffix;
        std::string typed;
        std::string stored;
    };
    // A suffix already there counts whatever its case, so "holiday.MP4" stays. Another extension
    // is kept as part of the name, giving "holiday.avi.mp4". A slash would split the name into
    // folders and becomes "_". With an empty suffix nothing is appended, not even a dot.
    const Case cases[] = {
        {"mp4", "holiday", "holiday.mp4"},
        {"mp4", "holiday.MP4", "holiday.MP4"},
        {"mp4", "holiday.avi", "holiday.avi.mp4"},
        {"mp4", "trips/day 1", "trips_day 1.mp4"},
        {"", "holiday", "holiday"},
        // Nothing usable: the stored name stays and shows again.
        {"mp4", "", "clip.mp4"},
        {"mp4", "   ", "clip.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed '" + c.typed + "'");
        RowFixture r;
        const auto node = clipNode();
        node->setProfile(profileWithSuffix("Video", c.suffix));
        node->nodeInfo()->setOutputName("clip.mp4");
        r.f.s.add({node});
        const auto row = r.row(node);
        r.typeOutputName(*row, c.typed);
        EXPECT_EQ(node->nodeInfo()->outputName(), c.stored);
        // The field must show the stored name, which differs from the typed one wherever a suffix
        // was added or the input was blank.
        EXPECT_EQ(row->trackName_output()->stringValue(), c.stored);
    }
}

TEST(FileRowChoices, TheRenameCommandStartsAndEndsTheEditOfTheOutputName) {
    RowFixture r;
    const auto node = clipNode();
    r.f.s.add({node});
    const auto row = r.row(node);
    row->setEditState(true);
    kittest::pump();
    EXPECT_EQ(r.f.s.window->firstResponder(), row->trackName_output().get());
    // The keys go to the window and not to the field, so they arrive there only if the rename
    // command gave it the keyboard focus.
    for (char c : std::string("trip")) QTest::keyClick(kittest::qtWindow(*r.f.s.window), c);
    kittest::pump();
    EXPECT_TRUE(row->trackName_output()->isEditing());
    row->setEditState(false);
    kittest::pump();
    EXPECT_FALSE(row->trackName_output()->isEditing());
    // Ending the edit stores the name and adds the suffix. Nothing of the old name is left, so the
    // typed letters replaced it rather than being added to it.
    EXPECT_EQ(node->nodeInfo()->outputName(), "trip.mp4");
}
