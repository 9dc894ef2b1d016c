// The information window as the main window opens it: a file row's Info button shows the facts of
// that row, a selection change refreshes the shown window and an empty selection hides it; a DVD
// read from the tiny disc fixture lists the facts ffprobe reads from its first title set.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ControllerTestSupport.h"
#include "DVDTestSupport.h"
#include "InfoTreeSupport.h"
#include "app/dvdScanner/NXDVDScanerPanel.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/DNTVideo.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/foundation/Task.h"
#include "platform/kit/Window.h"
#include "tableView/DNRootCell.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;

namespace {

// Drives the information window through the main window's controller, with file rows made by
// fileNamed and with the tiny disc. Both tests act on the one shared NXFloatInfoWindowController,
// so TearDown hides its window before the base fixture is taken down. The first test goes from a
// row's Info button to a selection change and then to an empty selection. The second lets the disc
// be added, cancels the profile sheet and compares the tree with what ffprobe reads from the VOB
// files.
class InfoFromTheList : public ControllerTest {
protected:
    void SetUp() override {
        // Both registrations come before the base SetUp, so that the nibs are known to whatever it
        // builds.
        NXRegisterFloatInfoNib();
        NXRegisterDVDScanerNib();
        ControllerTest::SetUp();
    }
    void TearDown() override {
        info.hiddenTheWindow();
        ControllerTest::TearDown();
    }
    bool shows() const { return info.window() && info.window()->isVisible(); }
    std::shared_ptr<DNFileNode> fileNamed(const std::string& name, int width) {
        auto node = plainFileNode(name);
        auto video = std::make_shared<DNTVideo>();
        video->setWidth(width);
        video->setHeight(480);
        node->setVideoTracks({video});
        addThroughList(node);
        return node;
    }

    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
};

TEST_F(InfoFromTheList, TheRowsInfoButtonShowsItsFactsAndTheSelectionFollows) {
    const auto first = fileNamed("first.mp4", 640);
    const auto second = fileNamed("second.mp4", 720);
    std::dynamic_pointer_cast<DNRootCell>(DNCell::cellOfNode(second.get()))->showInfoOfRootCell();
    ASSERT_TRUE(shows());
    EXPECT_EQ(info.window()->title(), "second.mp4");
    // General takes index 0, its three counts and the duration 1 to 4, Video 1 index 5, then come
    // codec, bit rate and, at 8, the frame size.
    EXPECT_EQ(infotest::lines(info.dataSource())[8], "  Frame Size = 720x480 pixels");

    selectRow(first);
    EXPECT_EQ(info.window()->title(), "first.mp4");
    // The row is unselected first, so that the notification, called by hand, finds nothing
    // selected.
    controller->tableView->unselectMovieViewCell();
    controller->selectionDidChangeNotification(true);
    EXPECT_FALSE(shows());
}

// "key=value" lines of ffprobe for the streams of one type.
std::vector<std::string> probe(const std::string& path, const std::string& select,
                               const std::string& entries) {
    std::string output;
    // The options nw=1 and nk=1 drop section marks and keys, so bare values come back, one a line:
    // "width,height" gives two lines, the width first.
    EXPECT_EQ(platform::Task::run("/usr/bin/ffprobe",
                                  {"-v", "error", "-select_streams", select, "-show_entries",
                                   "stream=" + entries, "-of", "default=nw=1:nk=1", path},
                                  &output),
              0);
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(InfoFromTheList, ADVDFromTheDiscListsWhatFfprobeReads) {
    controller->movieViewDragedFilesEntered_ofType({dvd_testing::fixtureFolder()}, 2);
    ASSERT_TRUE(runUntil([&] { return list().size() == 1; }));
    // Looks the chooser up anew on each call and gives null until the profile controller exists,
    // so the waits can poll it.
    auto chooser = [&] {
        return controller->profileController ? controller->profileController->profileChooseController().get()
                                             : nullptr;
    };
    ASSERT_TRUE(
        runUntil([&] { return chooser() && window->attachedSheet() == chooser()->choosePanel.get(); }));
    chooser()->cancelClick(nullptr);
    ASSERT_TRUE(runUntil([&] { return window->attachedSheet() == nullptr; }));

    auto dvd = std::dynamic_pointer_cast<DNDVDNode>(list().front());
    ASSERT_TRUE(dvd);
    // Only chosen titles are listed after the general facts. The index counts from 0 while the
    // heading counts from 1, so index 0 reads as "Title 1".
    for (const auto& title : dvd->titles()) title->setIsSelected(title->index() == 0);
    info.setMainWindow(window);
    info.showWindowWithNode(dvd);
    ASSERT_TRUE(shows());
    EXPECT_EQ(info.window()->title(), "TINYDVD");
    const auto lines = infotest::lines(info.dataSource());
    ASSERT_GE(lines.size(), 8u);
    // Counts every title of the disc, although only one is chosen.
    EXPECT_EQ(lines[2], "  Titles = 3");
    EXPECT_EQ(lines[4], "Title 1");

    const std::string vob = dvd_testing::fixtureFolder() + "/VIDEO_TS/VTS_01_1.VOB";
    const auto size = probe(vob, "v:0", "width,height");
    ASSERT_EQ(size.size(), 2u);
    EXPECT_EQ(lines[6], "  Resolution = " + size[0] + "x" + size[1]);
    const auto channels = probe(vob, "a", "channels");
    int audio = 0;
    for (const auto& line : lines) {
        // Stream headings have two blanks and their facts four, so this prefix counts headings
        // alone.
        if (line.rfind("  Audio ", 0) == 0) ++audio;
    }
    EXPECT_EQ(audio, static_cast<int>(channels.size()));
    for (std::size_t n = 0; n < channels.size(); ++n) {
        const std::string heading = "  Audio " + std::to_string(n + 1);
        const auto at = std::find(lines.begin(), lines.end(), heading);
        ASSERT_NE(at, lines.end()) << heading;
        // The search starts at the heading, so the count of an earlier stream cannot satisfy it.
        EXPECT_NE(std::find(at, lines.end(), "    Channels = " + channels[n]), lines.end()) << heading;
    }

    // The third title, in a title set of its own, at its own smaller picture size.
    for (const auto& title : dvd->titles()) title->setIsSelected(title->index() == 2);
    // Showing the same node again builds the tree from the new choice, which puts "Title 3" where
    // "Title 1" was.
    info.showWindowWithNode(dvd);
    const auto third = infotest::lines(info.dataSource());
    ASSERT_GE(third.size(), 7u);
    EXPECT_EQ(third[4], "Title 3");
    const auto small = probe(dvd_testing::fixtureFolder() + "/VIDEO_TS/VTS_02_1.VOB", "v:0", "width,height");
    ASSERT_EQ(small.size(), 2u);
    EXPECT_EQ(small[0] + "x" + small[1], "352x288");
    EXPECT_EQ(third[6], "  Resolution = 352x288");
}

}  // namespace
