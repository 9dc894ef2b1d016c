// The information window: which sources show, refresh or hide it, its outline's data source, where
// it goes beside the main window (left, right, or the middle of the main window's own screen), and
// its look in every language (pictures in the pictures folder).
#include <gtest/gtest.h>

#include "DVDTestSupport.h"
#include "InfoTreeSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNTAudio.h"
#include "model/DNTVideo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/graphics/Font.h"
#include "platform/kit/Screen.h"

using platform::Point;
using platform::Rect;

namespace {

// Feeds hand-made nodes to NXFloatInfoWindowController and checks whether its window shows, what
// its outline answers and where it stands. The InfoWindow tests share one controller, so each sets
// its own main window first and hides the information window at the end. Placement is checked
// apart from any window, through the static perfectOrigin with plain rectangles. The language
// tests build a controller of their own for each language and measure the keys against the width
// of their column.
std::shared_ptr<DNFileNode> fileAt(const std::string& path) {
    auto file = std::make_shared<DNFileNode>();
    file->setPath(path);
    auto video = std::make_shared<DNTVideo>();
    video->setCodec("AVC");
    video->setWidth(1280);
    video->setHeight(720);
    // Bits per second; the outline divides by 1000, so this reads as "2400 Kbps".
    video->setBitRate(2400000);
    video->setAspectRatio("16:9");
    video->setFps(25);
    video->setDurationString("00:00:42");
    auto audio = std::make_shared<DNTAudio>();
    audio->setCodec("AAC LC");
    audio->setChannel(2);
    audio->setBitRate(128000);
    audio->setLanguage("English");
    file->setVideoTracks({video});
    file->setAudioTracks({audio});
    return file;
}

// One chosen title of 90 seconds on a disc at the given path. The path matters most here: it is
// the Source fact, and its last part becomes the window's title.
std::shared_ptr<DNDVDNode> discAt(const std::string& path) {
    auto t = dvd_testing::makeTitle(0, 90, {720, 576}, {{"English", "ac3", 6}});
    t->setIsSelected(true);
    auto node = dvd_testing::makeNode({t});
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath(path));
    return node;
}

std::shared_ptr<DNGraphicsNode> slideshow() {
    auto node = std::make_shared<DNGraphicsNode>();
    node->setMediaType(NXMediaTypeGraphics);
    return node;
}

// The merge flag is set before the group title is made from the disc. The result can be tested for
// null, which the caller does before showing it.
std::shared_ptr<DNDVDGroupTitle> mergedTitles() {
    auto disc = discAt("/media/discs/X");
    disc->setMergeIntoOne(true);
    return DNDVDGroupTitle::dvdGroupTitleWithDVDNode(disc);
}

class InfoWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main = kittest::showWindow(Rect(400, 200, 600, 400));
        info.setMainWindow(main);
    }
    void TearDown() override {
        info.hiddenTheWindow();
        main->close();
    }
    // The window is tested first, so a controller that has none yet counts as not showing.
    bool shows() const { return info.window() && info.window()->isVisible(); }

    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    std::shared_ptr<platform::Window> main;
};

TEST_F(InfoWindow, FilesAndDVDsShowTheirFactsAndOtherKindsHideIt) {
    info.showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
    ASSERT_TRUE(shows());
    EXPECT_EQ(info.window()->title(), "beach.mp4");
    EXPECT_EQ(infotest::lines(info.dataSource())[1], "  Total Video Streams = 1");
    EXPECT_TRUE(main->isKeyWindow()) << "the window shows without taking the keyboard";
    // General with 4 facts, Video 1 with 5 and Audio 1 with 4 make 5 + 6 + 5 = 16 rows, all of
    // them open.
    EXPECT_EQ(info.outline_view->numberOfRows(), 16);
    EXPECT_EQ(info.outline_view->stringValueAt(0, 7), "Stream BitRate");
    EXPECT_EQ(info.outline_view->stringValueAt(1, 7), "2400 Kbps");
    // Row 7 lies under the heading "Video 1", which is at level 0.
    EXPECT_EQ(info.outline_view->levelForRow(7), 1);

    // A selection change refreshes the shown window; kinds without facts of their own hide it.
    info.onSelectionDidChangedNotification(discAt("/media/discs/HOLIDAY/"));
    // The slash at the end of the path does not leave the title empty, while the Source fact below
    // keeps the path as given.
    EXPECT_EQ(info.window()->title(), "HOLIDAY");
    EXPECT_EQ(info.dataSource().front()->children().front()->value(), "/media/discs/HOLIDAY/");

    const struct {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> node;
    } hiding[] = {
        {"slideshow", slideshow()},
        {"DVD title", dvd_testing::makeTitle(0, 10)},
        {"file group", DNFileGroupNode::fileGroupNodeWithNodes({fileAt("/a.mp4"), fileAt("/b.mp4")})},
    };
    for (const auto& c : hiding) {
        // Each round starts from a shown file, so that the hiding can be seen. The same node is
        // then shown outright, which must not bring the window back.
        info.showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
        ASSERT_TRUE(shows());
        info.onSelectionDidChangedNotification(c.node);
        EXPECT_FALSE(shows()) << c.what;
        info.showWindowWithNode(c.node);
        EXPECT_FALSE(shows()) << c.what;
    }

    // While hidden a selection change shows nothing; merged DVD titles give an empty tree and keep
    // the title.
    info.onSelectionDidChangedNotification(fileAt("/media/holiday/other.mp4"));
    EXPECT_FALSE(shows());
    info.showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
    const auto merged = mergedTitles();
    ASSERT_TRUE(merged);
    info.showWindowWithNode(merged);
    EXPECT_TRUE(shows());
    // The title is still that of the file shown just before, though its facts are gone from the
    // tree.
    EXPECT_EQ(info.window()->title(), "beach.mp4");
    EXPECT_TRUE(info.dataSource().empty());
    EXPECT_EQ(info.outline_view->numberOfRows(), 0);
    // A null node is ignored by both calls: the window neither hides nor changes.
    info.showWindowWithNode(nullptr);
    info.onSelectionDidChangedNotification(nullptr);
    EXPECT_TRUE(shows());
}

TEST_F(InfoWindow, ClosingDropsTheTreeAndTheDataSourceAnswersOnlyItsColumns) {
    info.showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
    controls::OutlineView& outline = *info.outline_view;
    // A null item stands for the root, so this is the first heading, and the root's 3 children are
    // General, Video 1 and Audio 1.
    const auto general = info.child(outline, 0, nullptr);
    EXPECT_EQ(info.numberOfChildrenOfItem(outline, nullptr), 3);
    EXPECT_EQ(info.numberOfChildrenOfItem(outline, general), 4);
    EXPECT_EQ(info.objectValue(outline, {"key", 100}, general), "General");
    EXPECT_EQ(info.objectValue(outline, {"other", 100}, general), "");
    // General has 4 children, at 0 to 3, so 4 is the first index past them. An index out of range
    // on either side gives null.
    EXPECT_EQ(info.child(outline, 4, general), nullptr);
    EXPECT_EQ(info.child(outline, -1, nullptr), nullptr);
    EXPECT_TRUE(info.window()->performClose());
    EXPECT_FALSE(shows());
    EXPECT_TRUE(info.dataSource().empty());
}

TEST(InfoWindowPlacement, BesideTheMainWindowOnItsOwnScreen) {
    const Rect one(0, 0, 1280, 800), two(1280, 0, 1920, 1080);
    const Rect window(0, 0, 280, 400);
    // The left is tried first: 300 - 280 = 20 fits the screen. From 250 it would be -30, so the
    // window goes right, to 250 + 600 = 850. With a main window 800 wide, 1050 + 280 = 1330 passes
    // the edge at 1280, which leaves the middle: (1280 - 280) / 2 = 500 and (800 - 400) / 2 = 200.
    // On the second screen the limits are 1280 and 3200, so 1300 - 280 = 1020 counts as no room
    // although the first screen lies there. The straddling window has its middle at 1500.
    const struct {
        const char* what;
        Rect main;
        std::vector<Rect> screens;
        Point origin;
    } cases[] = {
        {"room on the left", Rect(300, 100, 600, 500), {one}, {20, 100}},
        {"room only on the right", Rect(250, 100, 600, 500), {one}, {850, 100}},
        {"no room either side", Rect(250, 100, 800, 500), {one}, {500, 200}},
        {"left edge of the second screen", Rect(1300, 50, 600, 500), {one, two}, {1900, 50}},
        {"middle of the second screen", Rect(1300, 50, 1800, 500), {one, two}, {2100, 340}},
        {"left within the second screen", Rect(1700, 50, 600, 500), {one, two}, {1420, 50}},
        {"straddling: the screen holding its middle", Rect(1000, 50, 1000, 500), {one, two}, {2000, 50}},
    };
    for (const auto& c : cases) {
        const Point origin = NXFloatInfoWindowController::perfectOrigin(c.main, window, c.screens);
        EXPECT_DOUBLE_EQ(origin.x, c.origin.x) << c.what;
        EXPECT_DOUBLE_EQ(origin.y, c.origin.y) << c.what;
    }
}

TEST_F(InfoWindow, ShownWindowIsPlacedOnceBesideTheMainWindow) {
    info.showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
    ASSERT_TRUE(shows());
    std::vector<Rect> screens;
    for (const auto& screen : platform::Screen::screens()) screens.push_back(screen.frame());
    // The frame is read after showing, so the expected origin is worked out from the size the
    // window really has.
    const Point expected =
        NXFloatInfoWindowController::perfectOrigin(main->frame(), info.window()->frame(), screens);
    EXPECT_DOUBLE_EQ(info.window()->frame().minX(), expected.x);
    EXPECT_DOUBLE_EQ(info.window()->frame().minY(), expected.y);
    // While it shows, new facts do not move it.
    info.window()->setFrameOrigin({10, 10});
    // A window that is already up keeps the place it was moved to, here by hand.
    info.showWindowWithNode(fileAt("/media/holiday/other.mp4"));
    EXPECT_DOUBLE_EQ(info.window()->frame().minX(), 10);
}

class InfoWindowLayoutTest : public layout_checks::LanguageTest {};

TEST_P(InfoWindowLayoutTest, EveryKeyShowsWholeInTheLanguage) {
    const std::string language = GetParam();
    ASSERT_TRUE(useLanguage());
    auto main = kittest::showWindow(Rect(500, 200, 600, 400));
    // A window of its own: the shared one keeps the columns of the language it was built in.
    auto info = std::make_shared<NXFloatInfoWindowController>();
    info->setMainWindow(main);
    info->showWindowWithNode(fileAt("/media/holiday/beach.mp4"));
    kittest::pump();
    // Shows that the language really took hold; otherwise English keys could be measured under
    // another language's name.
    if (language == "de") {
        EXPECT_EQ(info->dataSource().front()->key(), "Allgemein");
    }
    const controls::OutlineView& outline = *info->outline_view;
    const double keyWidth = outline.tableColumns().front().width;
    const platform::Font font = platform::Font::systemFont(13);
    for (int row = 0; row < outline.numberOfRows(); ++row) {
        const std::string key = info->outline_view->stringValueAt(0, row);
        // The indentation uses up part of the column too, so it is added to the width of the text:
        // a fact at level 1 has one step less room than a heading. 8 units of the column must stay
        // free.
        EXPECT_LE(
            font.widthOfString(key) + outline.levelForRow(row) * controls::OutlineView::kIndentationPerLevel,
            keyWidth - 8)
            << key;
    }
    EXPECT_TRUE(info->window()->imageOfWindow(2).savePNG(kittest::picturesFolder() + "/media-info-" +
                                                         language + ".png"));
    // No fixture hides this controller's window, so the test does it itself before closing the
    // main window.
    info->hiddenTheWindow();
    main->close();
}

INSTANTIATE_TEST_SUITE_P(Languages, InfoWindowLayoutTest,
                         ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
