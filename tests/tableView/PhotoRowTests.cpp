// The photo-slideshow row: its columns, what it shows for a slideshow (folders, photo count,
// total size, length, output name, profile), and what it does differently from a file row.
#include <gtest/gtest.h>

#include <filesystem>

#include "FileRowTestSupport.h"
#include "KitTestSupport.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

using namespace platform;
using namespace medialisttest;

namespace {
// 64 bits wide, because the sizes built from these go past 32 bits: 5 * GiB is 5368709120.
constexpr std::int64_t MiB = 1024 * 1024;
constexpr std::int64_t GiB = 1024 * MiB;

Event pointerEvent(EventType type) {
    Event event;
    event.type = type;
    return event;
}
}  // namespace

TEST(PhotoRow, TheSourceColumnHoldsThreeLabelsAndTheBoxHasNoPlayButton) {
    const auto row = DNRootCell::cellNormal<DNRootPhotoCell>();
    EXPECT_EQ(row->thumbnailView()->frame(), Rect(1, 33, 100, 78));
    EXPECT_FALSE(row->thumbnailView()->drawPlayIcon());
    EXPECT_FALSE(row->thumbnailView()->playIcon());
    EXPECT_EQ(row->thumbnailView()->hostCell(), row);
    EXPECT_EQ(row->secondContainer()->frame(), Rect(110, 35, 220, 115));
    // Exactly the three labels checked below, with nothing else in the column.
    EXPECT_EQ(row->secondContainer()->subviews().size(), 3u);
    // The labels sit 23 apart: 51, 28, 5.
    const std::vector<std::pair<std::shared_ptr<TextField>, double>> labels = {
        {row->folderNameField(), 51}, {row->photoCount(), 28}, {row->folderSize(), 5}};
    for (const auto& [label, y] : labels) {
        EXPECT_EQ(label->frame().origin, Point(0, y));
        EXPECT_EQ(label->frame().width(), 200);
        EXPECT_EQ(label->lineBreakMode(), LineBreakMode::TruncateTail);
    }
    // A slideshow row leaves these fields null, so code that handles both kinds of row has to
    // check them before use.
    EXPECT_FALSE(row->videoTracks());
    EXPECT_FALSE(row->subtitleTracks());
    // The output column, icon, actions and toolbar are the file row's.
    EXPECT_EQ(row->thirdContainer()->frame(), Rect(310, 35, 170, 115));
    EXPECT_EQ(row->toolbarContainer()->frame(), Rect(105, 0, 390, 30));
}

TEST(PhotoRow, ItShowsTheFoldersTheirPhotosTheirSizeAndTheLength) {
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<DNImageNode>> folders;
        float interval;
        std::string names, count, size, range;
    };
    // The expected lengths count one second per photo beyond the interval: with an interval of 2,
    // three photos give 3 x 3 = 9 seconds, twelve give 36 and two give 6. One photo at 94.7 comes
    // to 95.7 and is shown as 1:35, so the fraction is dropped, not rounded. In the 3 GiB case
    // each photo has 1610612736 bytes, which fits a signed 32-bit number, but their sum of
    // 3221225472 does not.
    const Case cases[] = {
        {"two folders",
         {photoFolder("/photos/Summer", {MiB, MiB}), photoFolder("/photos/Winter", {3 * MiB})},
         2,
         "Summer, Winter",
         "3 photos",
         "5.0 Mb",
         "00:00:00 - 00:00:09"},
        {"no photos", {}, 2, "", "0 photos", "0.0 Kb", "00:00:00 - 00:00:00"},
        {"one photo of 1 MiB",
         {photoFolder("/p/One", {MiB})},
         94.7f,
         "One",
         "1 photo",
         "1024.0 Kb",
         "00:00:00 - 00:01:35"},
        {"twelve photos",
         {photoFolder("/p/Dozen", std::vector<std::int64_t>(12, 2048))},
         2,
         "Dozen",
         "12 photos",
         "24.0 Kb",
         "00:00:00 - 00:00:36"},
        // Beyond what a 32-bit sum holds.
        {"3 GiB",
         {photoFolder("/p/Raw", {GiB + GiB / 2, GiB + GiB / 2})},
         2,
         "Raw",
         "2 photos",
         "3072.0 Mb",
         "00:00:00 - 00:00:06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto node = slideshowNode(c.folders, c.interval);
        // A fresh row for each case, so no text can be left over from the case before.
        const auto row = DNRootCell::cellNormal<DNRootPhotoCell>();
        row->setData(node);
        EXPECT_EQ(row->folderNameField()->stringValue(), c.names);
        EXPECT_EQ(row->photoCount()->stringValue(), c.count);
        EXPECT_EQ(row->folderSize()->stringValue(), c.size);
        EXPECT_EQ(row->duration_output()->stringValue(), c.range);
        EXPECT_EQ(row->duration_output()->attributedStringValue().runs().size(), 0u) << "plain text";
        // The same name is expected in every case, even where the folder is called One or Dozen,
        // so it comes from the node's info and not from the folders. It has no suffix either:
        // showing a name does not add one, while typing one does, as the last test checks.
        EXPECT_EQ(row->trackName_output()->stringValue(), "Summer") << "shown as stored";
        EXPECT_EQ(node->nodeInfo()->outputName(), "Summer");
        EXPECT_EQ(row->profileName()->stringValue(), "Target format: MP4 Video");
    }
}

TEST(PhotoRow, SizesSwitchToMbAboveOneMiB) {
    // The step to Mb comes only above 1 MiB: exactly 1048576 bytes still reads 1024.0 Kb, and one
    // byte more reads 1.0 Mb. Just below a whole unit the text rounds up, as 1023 / 1024 = 0.999
    // becomes 1.0 Kb. There is no larger unit, so 5 GiB reads 5120.0 Mb.
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0.0 Kb"},       {1023, "1.0 Kb"},       {MiB, "1024.0 Kb"},     {MiB + 1, "1.0 Mb"},
        {5 * MiB, "5.0 Mb"}, {2 * GiB, "2048.0 Mb"}, {5 * GiB, "5120.0 Mb"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(DNRootPhotoCell::photoSizeText(bytes), text) << bytes;
    // With the interface language's decimal mark.
    platform::LocalizedStrings::setPreferredLanguages({"de"});
    EXPECT_EQ(DNRootPhotoCell::photoSizeText(5 * MiB), "5,0 Mb");
    EXPECT_EQ(DNRootPhotoCell::photoSizeText(1023), "1,0 Kb");
    // The language setting outlives this test, so it is put back for the tests that follow. The
    // checks above are EXPECTs, which carry on after a failure; an ASSERT there could skip this
    // line.
    platform::LocalizedStrings::setPreferredLanguages({});
}

TEST(PhotoRow, ItFollowsTheThumbnailButNotThePlayState) {
    const auto node = slideshowNode({photoFolder("/p/Summer", {MiB})});
    const auto row = DNRootCell::cellNormal<DNRootPhotoCell>();
    row->setData(node);
    // The pointer brings out the row's up button, which shows that the hover arrived, and still no
    // play icon.
    row->mouseEntered(pointerEvent(EventType::MouseEntered));
    EXPECT_FALSE(row->up()->isHidden());
    EXPECT_FALSE(row->thumbnailView()->playIcon());
    // Switched on and off again so that the row is told of both changes; neither may create a play
    // icon.
    node->setIsPlaying(true);
    node->setIsPlaying(false);
    EXPECT_FALSE(row->thumbnailView()->playIcon());

    const Image picture = Image::drawn(
        Size(40, 30), [](GraphicsContext& g) { g.fillRect(Rect(0, 0, 40, 30), Color::black()); });
    // Set after setData, so the picture can reach the row only if the row follows its node.
    node->setThumbnail(std::make_shared<DNImage>(picture, Size(40, 30)));
    EXPECT_TRUE(row->thumbnailView()->imageView()->image().isValid());
    // The arrival of a thumbnail also has to end the waiting animation.
    EXPECT_FALSE(row->thumbnailView()->progressIndicator()->isAnimating());
}

TEST(PhotoRow, ShowInFileManagerShowsTheLastFolder) {
    // Shared by all the cases, which is why the loop clears its launched list each time.
    RecordingWorkspace workspace;
    const std::string root = vantrel::testing::makeTempFolder("slideshow-folders");
    std::filesystem::create_directories(root + "/Summer");
    std::filesystem::create_directories(root + "/Winter");
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<DNImageNode>> folders;
        std::string shown;  // empty: nothing started
        std::string logged;
    };
    // Summer and Winter exist on disk and Autumn is never created. With two folders the second,
    // Winter, is the one expected. The logged text is looked at only where shown is empty.
    const Case cases[] = {
        {"two folders",
         {photoFolder(root + "/Summer", {1}), photoFolder(root + "/Winter", {1})},
         root + "/Winter",
         ""},
        {"no folders", {}, "", "the slideshow folder has no file to show"},
        {"a folder that is gone",
         {photoFolder(root + "/Autumn", {1})},
         "",
         root + "/Autumn no longer exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        workspace.launched.clear();
        const auto row = DNRootCell::cellNormal<DNRootPhotoCell>();
        const auto node = slideshowNode(c.folders);
        row->setData(node);
        // Taken after setData and just before the call, so that only what the call logs is
        // searched.
        const LogMark log;
        row->showRootCellDataInFinder();
        if (c.shown.empty()) {
            EXPECT_TRUE(workspace.launched.empty());
            EXPECT_NE(log.added().find(c.logged), std::string::npos) << log.added();
            continue;
        }
        // Stops the test here on a wrong count, since the next line reads the first launch.
        ASSERT_EQ(workspace.launched.size(), 1u);
        const auto& argv = workspace.launched[0];
        // The folder is passed as a file URL inside one argument; the search leaves its position
        // among the arguments open.
        EXPECT_NE(std::find(argv.begin(), argv.end(), "array:string:" + fileURLForPath(c.shown)), argv.end());
    }
}

TEST(PhotoRow, ItAsksTheListAsAFileRowDoes) {
    RowFixture r;
    const auto node = slideshowNode({photoFolder("/p/Summer", {MiB})});
    r.f.s.add({node});
    // The row comes from the list instead of being made directly, because its requests have to
    // travel through the list to reach the log.
    const auto row = std::dynamic_pointer_cast<DNRootPhotoCell>(r.row(node));
    // Also checks that the list makes a slideshow row for a slideshow node: the cast gives null
    // for any other kind.
    ASSERT_TRUE(row);
    r.doubleClick(*row->photoCount());
    // back() on an empty log would be undefined, so the test ends here if nothing was asked.
    ASSERT_FALSE(r.f.log.empty());
    EXPECT_EQ(r.f.log.back(), "edit selected");

    r.typeOutputName(*row, "trip");
    // The typed name gets the profile's suffix, and both the node and the field hold the completed
    // name.
    EXPECT_EQ(node->nodeInfo()->outputName(), "trip.mp4");
    EXPECT_EQ(row->trackName_output()->stringValue(), "trip.mp4");
}
