// What a user does with a file row: the requests its controls send to the list (and when), the
// hover with its timing and tips, the context menu, and a row that leaves the list or is freed
// while something is still on its way to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWindow>

#include <filesystem>
#include <functional>

#include "DVDRowTestSupport.h"
#include "FileRowTestSupport.h"
#include "KitTestSupport.h"
#include "controls/BundleImage.h"
#include "fakes/FakeMenuPresenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

using namespace platform;
using namespace medialisttest;

namespace {

using Strings = std::vector<std::string>;
using Nodes = NXMediaTableView::NodeArray;

// Sets the type alone; a test that needs more, such as a click count, fills it in on the returned
// event.
Event pointerEvent(EventType type) {
    Event event;
    event.type = type;
    return event;
}

// What the hover shows, as far as a person can tell.
struct HoverLook {
    // The first field stands for the up, down and remove buttons together and is true when all
    // three show. The cases fill the fields by position.
    bool buttons, toolbarHover, playButton, focused;
    bool operator==(const HoverLook&) const = default;
};

HoverLook lookOf(const DNRootCell& row) {
    // The toolbar's state is read from its picture: the PNG data must equal that of the
    // highlighted image in the bundle.
    const bool toolbarHover =
        row.toolBarInfo()->image().pngData() == controls::bundleImageNamed("toolbar_info_on").pngData();
    // A row may have no play icon at all, which counts as not shown.
    const auto& play = row.thumbnailView()->playIcon();
    return {!row.up()->isHidden() && !row.down()->isHidden() && !row.remove()->isHidden(), toolbarHover,
            play && !play->isHidden(), row.isFocused()};
}

constexpr HoverLook Hovered{true, true, true, true};
// Differs from Hovered in the play button alone, so a playing row must still show its other
// buttons, the toolbar highlight and the focus.
constexpr HoverLook HoveredWhilePlaying{true, true, false, true};
constexpr HoverLook Idle{false, false, false, false};

}  // namespace

TEST(FileRowInteraction, ControlsSelectTheRowAloneThenAskTheList) {
    RowFixture r;
    fakes::ScopedMenuPresenter menus;
    const auto first = clipNode();
    const auto second = clipNode();
    r.f.s.add({first, second});
    const auto row = r.row(second);

    // Each log is compared whole and in order. The selection entry has to come before the request,
    // because requests such as "edit selected" act on whatever the list has selected at that
    // moment.
    struct Case {
        const char* what;
        std::function<void()> act;
        Strings log;
    };
    const Case cases[] = {
        {"toolbar Info", [&] { r.click(*row->toolBarInfo()); }, {"selection YES", "info of selected"}},
        {"toolbar Edit", [&] { r.click(*row->toolBarEdit()); }, {"selection YES", "edit selected"}},
        {"toolbar Rename", [&] { r.click(*row->toolBarRename()); }, {"selection YES", "tag 1,-1"}},
        {"profile picture",
         [&] { r.click(*row->profileView()->leftButton()); },
         {"selection YES", "current profile 1,-1"}},
        {"profile settings",
         [&] { r.click(*row->profileView()->rightButton()); },
         {"selection YES", "profile 1,-1"}},
        {"menu Edit",
         [&] {
             // The separator counts as an item, so Edit, after "Show in File Manager" and the
             // separator, is at index 2.
             menus->choices = {2};
             r.click(*row->trackName_original(), {}, Qt::RightButton);
         },
         {"selection YES", "edit selected"}},
        // The list selects the row itself for a play request.
        {"play button", [&] { row->thumbnailView()->playIcon()->performClick(); }, {"selection NO", "play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first call selects one row and the second adds the other to it, so both are selected
        // before the control is used. Without that, the check that the row ends up selected alone
        // would prove nothing.
        r.f.s.list->cellSelected(r.row(first), false);
        r.f.s.list->cellSelected(row, true);
        // Drops what the preparation above logged, leaving the entries of the action itself.
        r.f.log.clear();
        c.act();
        EXPECT_EQ(r.f.log, c.log);
        EXPECT_EQ(r.f.s.list->viewSelectedNodes(), Nodes{second});
    }
}

TEST(FileRowInteraction, ADoubleClickEditsATopLevelRowButNotAGroupMember) {
    RowFixture r;
    const auto file = clipNode();
    const auto group = DNFileGroupNode::fileGroupNodeWithNodes({clipNode(), clipNode()});
    r.f.s.add({file, group});

    r.doubleClick(*r.row(file)->trackName_original());
    // Reading the last entry of an empty log would be undefined, so an empty log stops the test
    // here.
    ASSERT_FALSE(r.f.log.empty());
    EXPECT_EQ(r.f.log.back(), "edit selected");

    const auto member = r.row(group->children().front());
    ASSERT_EQ(member->type(), 1);
    r.f.log.clear();
    // The event goes straight to the member's row. It must leave no trace in the log at all,
    // neither a request to edit nor a change of selection.
    Event doubleClick = pointerEvent(EventType::LeftMouseDown);
    doubleClick.clickCount = 2;
    member->mouseDown(doubleClick);
    EXPECT_TRUE(r.f.log.empty());
}

TEST(FileRowInteraction, MovesActOnTheNextPassAndRemovalATenthOfASecondLater) {
    struct Case {
        const char* what;
        std::function<void(DNRootCell&)> press;
        double delay;
        // Works out the expected order from the original one. The middle row, n[1], is the one
        // acted on, so "up" gives n[1], n[0], n[2].
        std::function<Nodes(const Nodes&)> after;
    };
    const Case cases[] = {
        {"up", [](DNRootCell& row) { row.up()->performClick(); }, 0,
         [](const Nodes& n) {
             return Nodes{n[1], n[0], n[2]};
         }},
        {"down", [](DNRootCell& row) { row.down()->performClick(); }, 0,
         [](const Nodes& n) {
             return Nodes{n[0], n[2], n[1]};
         }},
        {"remove", [](DNRootCell& row) { row.remove()->performClick(); }, 0.1,
         [](const Nodes& n) {
             return Nodes{n[0], n[2]};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RowFixture r;
        // With three rows the middle one has a neighbour on both sides, so either move can change
        // the order.
        const Nodes nodes{clipNode(), clipNode(), clipNode()};
        r.f.s.add({nodes[0], nodes[1], nodes[2]});
        c.press(*r.row(nodes[1]));
        // Handles the waiting Qt events but leaves the virtual clock alone, so a request scheduled
        // on that clock is still due afterwards.
        kittest::pump();
        EXPECT_EQ(r.f.listed(), nodes) << "the request waits for the run loop";
        if (c.delay > 0) {
            // Stops a millisecond short: at 0.099 seconds the removed row must still be listed,
            // and the next step of 0.001 completes the 0.1. For the moves, advancing by 0 is
            // enough to run what is already due.
            r.f.clock.advance(c.delay - 0.001);
            EXPECT_EQ(r.f.listed(), nodes);
        }
        r.f.clock.advance(c.delay > 0 ? 0.001 : 0);
        EXPECT_EQ(r.f.listed(), c.after(nodes));
        // Lets anything the request still has scheduled run while the fixture exists.
        r.f.clock.advance(1);
    }
}

TEST(FileRowInteraction, OpeningATrackPopUpSelectsItsRowAlone) {
    RowFixture r;
    fakes::ScopedMenuPresenter menus;
    const auto first = clipNode({audioTrack("English")});
    const auto second = clipNode();
    r.f.s.add({first, second});
    const auto row = r.row(first);
    for (const auto& popUp : {row->videoTracks(), row->audioTracks(), row->subtitleTracks()}) {
        // Selects both rows again for each pop-up, since the click in the previous round left one
        // selected. The assertion confirms this starting point.
        r.f.s.list->cellSelected(row, false);
        r.f.s.list->cellSelected(r.row(second), true);
        ASSERT_EQ(r.f.s.list->viewSelectedNodes().size(), 2u);
        // The presenter keeps the menus of earlier rounds, so the check looks for one more than
        // before the click.
        const std::size_t menusBefore = menus->shown.size();
        r.click(*popUp);
        EXPECT_EQ(menus->shown.size(), menusBefore + 1) << "the pop-up opened";
        EXPECT_EQ(r.f.s.list->viewSelectedNodes(), Nodes{first});
    }
}

TEST(FileRowInteraction, TheContextMenuShowsEditsAndRemovesWithEditForTopLevelRowsOnly) {
    RowFixture r;
    fakes::ScopedMenuPresenter menus;
    RecordingWorkspace workspace;
    // The space in the name has to be escaped in a file URL, so the launch check below would
    // notice a path that was passed on unescaped.
    const std::string path =
        vantrel::testing::writeFile(vantrel::testing::makeTempFolder("row-menu") + "/clip one.avi", "x");
    const auto file = clipNode();
    file->setPath(path);
    const auto group = DNFileGroupNode::fileGroupNodeWithNodes({clipNode(), clipNode()});
    r.f.s.add({file, group});
    const auto row = r.row(file);
    const auto member = r.row(group->children().front());
    // Sets the answer first, because the menu asks for it while the right click is handled.
    const auto openMenuOf = [&](DNRootCell& shown, int choice) {
        menus->choices = {choice};
        shown.rightMouseDown(pointerEvent(EventType::RightMouseDown));
    };

    // The click lands on a label inside the row, which must open the row's own menu instead of
    // swallowing the click.
    r.click(*row->duration_output(), {}, Qt::RightButton);
    ASSERT_EQ(menus->shown.size(), 1u);
    EXPECT_EQ(menus->shown[0].titles, (Strings{"Show in File Manager", "-", "Edit", "Remove"}));
    const auto menu = row->backgroundView()->menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isItemEnabled(*menu->itemAtIndex(2)));

    // Picks Edit although it is disabled on the member: the choice must have no effect, besides
    // the item being shown as disabled.
    openMenuOf(*member, 2);
    const auto memberMenu = member->backgroundView()->menu();
    EXPECT_FALSE(memberMenu->isItemEnabled(*memberMenu->itemWithTag(DNRootCellMenuTagEdit)));
    EXPECT_TRUE(r.f.log.empty()) << "Edit is disabled on a group member";

    openMenuOf(*row, 0);
    ASSERT_EQ(workspace.launched.size(), 1u);
    const Strings& argv = workspace.launched[0];
    // The file is handed over as a URL in an array argument, so the whole argument is compared,
    // prefix included.
    EXPECT_NE(std::find(argv.begin(), argv.end(), "array:string:" + fileURLForPath(path)), argv.end());

    openMenuOf(*row, 3);
    // Remove in the menu waits a tenth of a second, as the row's button does. The group stays,
    // which shows that the request went to the row whose menu was opened.
    r.f.clock.advance(0.1);
    EXPECT_EQ(r.f.listed(), (Nodes{group}));
    r.f.clock.advance(1);
}

TEST(FileRowInteraction, ShowingAFileThatIsGoneStartsNothingAndSaysWhy) {
    RowFixture r;
    RecordingWorkspace workspace;
    const std::string path =
        vantrel::testing::writeFile(vantrel::testing::makeTempFolder("row-gone") + "/gone.avi", "x");
    const auto file = clipNode();
    file->setPath(path);
    r.f.s.add({file});
    const auto row = r.row(file);

    // Deleted after the row was made, so the row has to notice the loss when it is asked to show
    // the file.
    std::filesystem::remove(path);
    // Set before the call, so that the text read below is what was logged from here on.
    const LogMark log;
    row->showRootCellDataInFinder();
    EXPECT_TRUE(workspace.launched.empty());
    EXPECT_NE(log.added().find(path + " no longer exists"), std::string::npos) << log.added();

    // The row goes on showing and editing the source.
    row->updateCellContent();
    EXPECT_EQ(row->trackName_original()->stringValue(), "gone.avi");
    // Renaming concerns the output and does not need the source, so it works and still adds the
    // suffix.
    r.typeOutputName(*row, "kept");
    EXPECT_EQ(file->nodeInfo()->outputName(), "kept.mp4");
}

// The profile's title is longer than the row's column has room for, in English as in French: the
// pointer resting on the cut line shows it whole.
TEST(FileRowInteraction, TheTargetFormatCutShortShowsWholeInTheTipOfTheLine) {
    const struct {
        const char* language;
        const char* whole;
    } cases[] = {{"en", "Target format: MP4 Video (H.264)"}, {"fr", "Format de sortie : Vidéo MP4 (H.264)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language is set in two places, and both have to be set before the profile is loaded
        // and the rows are made, since the expected line joins a translated label with the
        // profile's title.
        LocalizedStrings::setPreferredLanguages({c.language});
        // Profile titles follow the language chosen in the program's settings.
        UserDefaults::standard().setObject(Array{std::string(c.language)}, "AppleLanguages");
        RowFixture r;
        const auto file = clipNode();
        const auto slideshow = slideshowNode({photoFolder("/p/Summer", {1024})});
        file->setProfile(dvdrowtest::shippedVideoProfile("MP4_H264_profile"));
        slideshow->setProfile(file->profile());
        r.f.s.add({file, slideshow});
        // A file row and a slideshow row share the profile, so both kinds must give the same line
        // and the same tip.
        for (const auto& row : {r.row(file), r.row(slideshow)}) {
            ASSERT_NE(row, nullptr);
            const TextField& line = *row->profileName();
            EXPECT_EQ(line.stringValue(), c.whole);
            // A label made for the same text serves as the measure of its full width. If it were
            // no wider than the line, nothing would be cut and the case would not test what it is
            // meant to.
            EXPECT_GT(DNCellLabel(line.stringValue())->frame().width(), line.frame().width())
                << "the line has room for the whole title";
            EXPECT_EQ(line.toolTip(), c.whole);
            // What a person sees: the tip of the view under the resting pointer.
            QWindow* window = kittest::qtWindow(*r.f.s.window);
            // The middle of the line is taken to window coordinates, which is what a null target
            // view stands for, and from there to the screen, where Qt looks up the widget under
            // that point.
            const Point middle = line.convertPointToView(Point(line.bounds().midX(), line.bounds().midY()), nullptr);
            const QPoint global = window->mapToGlobal(kittest::qtPoint(*r.f.s.window, middle));
            QWidget* under = QApplication::widgetAt(global);
            ASSERT_NE(under, nullptr);
            // Sending the help event directly stands in for the pointer resting there, so the test
            // need not wait for the tip's delay.
            QHelpEvent hover(QEvent::ToolTip, under->mapFromGlobal(global), global);
            QApplication::sendEvent(under, &hover);
            EXPECT_EQ(QToolTip::text().toStdString(), c.whole);
            // Clears the tip, so that the next round cannot pass on the text left by this one.
            QToolTip::hideText();
        }
    }
    // Both settings outlive the fixture; left in place, they would make later tests run in French.
    LocalizedStrings::setPreferredLanguages({});
    UserDefaults::standard().removeObjectForKey("AppleLanguages");
}

TEST(FileRowHover, WideRowsIgnoreAnEntryWithinHalfASecondOfTheLastOneTaken) {
    struct Case {
        double width;
        double reentryAfter;  // seconds after the first entry
        bool reentryTaken;
    };
    // At 800 wide a new entry is taken at once; from 801 on it has to come at least half a second
    // after the last one taken. Exactly 0.5 seconds is enough.
    const Case cases[] = {
        {800, 0.49, true},
        {801, 0.49, false},
        {801, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, again after " + std::to_string(c.reentryAfter));
        VirtualClock clock;
        const auto row = DNRootCell::cellWithFrame(Rect(0, 0, c.width, 115));
        const auto node = clipNode();
        row->setData(node);
        row->mouseEntered(pointerEvent(EventType::MouseEntered));
        EXPECT_EQ(lookOf(*row), Hovered);
        // The time is split around the exit to show that it runs from the entry: with 0.5 the
        // pointer leaves at 0.25 and returns a quarter of a second later, yet the entry is taken.
        clock.advance(c.reentryAfter / 2);
        row->mouseExited(pointerEvent(EventType::MouseExited));
        EXPECT_EQ(lookOf(*row), Idle);
        clock.advance(c.reentryAfter / 2);
        row->mouseEntered(pointerEvent(EventType::MouseEntered));
        EXPECT_EQ(lookOf(*row), c.reentryTaken ? Hovered : Idle);
        // The exit has brought the counter back to 0, so an accepted entry makes it 1 and an
        // ignored one leaves it at 0.
        EXPECT_EQ(row->hoverGate().mouseEnterCounter(), c.reentryTaken ? 1 : 0);
        // The exit of an ignored entry is ignored too: the row was never shown hovered.
        row->mouseExited(pointerEvent(EventType::MouseExited));
        EXPECT_EQ(lookOf(*row), Idle);
    }
}

TEST(FileRowHover, APlayingNodeShowsNoPlayButtonUntilItStops) {
    VirtualClock clock;
    const auto row = DNRootCell::cellNormal();
    const auto node = clipNode();
    row->setData(node);
    node->setIsPlaying(true);

    row->mouseEntered(pointerEvent(EventType::MouseEntered));
    EXPECT_EQ(lookOf(*row), HoveredWhilePlaying);
    // No pointer event comes between these changes, so the row has to follow the node's play state
    // by itself while it is hovered.
    node->setIsPlaying(false);
    EXPECT_EQ(lookOf(*row), Hovered);
    node->setIsPlaying(true);
    EXPECT_EQ(lookOf(*row), HoveredWhilePlaying);

    row->mouseExited(pointerEvent(EventType::MouseExited));
    // Stopping would bring the play button back on a hovered row; here the pointer has left, and
    // it must stay hidden.
    node->setIsPlaying(false);
    EXPECT_EQ(lookOf(*row), Idle) << "the play state only shows while the pointer is over the row";
}

TEST(FileRowLifecycle, ARowThatLeftTheListNoLongerFollowsItsNode) {
    RowFixture r;
    const auto node = clipNode();
    r.f.s.add({node});
    const auto row = r.row(node);
    const auto picture = [](Color colour) {
        return std::make_shared<DNImage>(
            Image::drawn(Size(40, 30),
                         [colour](GraphicsContext& g) { g.fillRect(Rect(0, 0, 40, 30), colour); }),
            Size(40, 30));
    };
    // Set after the row was made, so the picture arrives through the row's following of its node,
    // the link that removal is expected to cut.
    node->setThumbnail(picture(Color::rgb(1, 0, 0)));
    const Image shown = row->thumbnailView()->imageView()->image();
    // Makes sure a picture did arrive; otherwise the final comparison could pass on two empty
    // images.
    ASSERT_TRUE(shown.isValid());

    row->removeFromSuperview();
    row->removeFromSuperview();  // a second removal is harmless
    // A different colour, so that a row still following the node would end up with another image
    // than the one kept above.
    node->setThumbnail(picture(Color::rgb(0, 0, 1)));
    EXPECT_TRUE(row->thumbnailView()->imageView()->image().isSameImage(shown));
}

TEST(FileRowLifecycle, AFreedRowDropsTheRequestsItHadOnTheirWay) {
    RowFixture r;
    const auto playing = clipNode();
    const Nodes nodes{clipNode(), playing};
    r.f.s.add({nodes[0], nodes[1]});
    std::weak_ptr<DNRootCell> freed;
    {
        // The strong pointer lives in this block alone. Clearing the node's view and taking the
        // row out of its parent give up the other owners, so the row is freed at the closing
        // brace.
        auto row = r.row(nodes[1]);
        row->remove()->performClick();
        row->up()->performClick();
        nodes[1]->setDataView(nullptr);
        row->removeFromSuperview();
        freed = row;
    }
    // Fails if a waiting request keeps the row alive, in which case the rest would not test a
    // freed row.
    ASSERT_TRUE(freed.expired());
    // Well past the next pass, when the move was due, and the 0.1 seconds of the removal. An
    // unchanged list shows that neither was carried out.
    r.f.clock.advance(0.5);
    EXPECT_EQ(r.f.listed(), nodes);
    // Its node goes on changing without a row to tell.
    playing->setIsPlaying(true);
    playing->setThumbnail(nullptr);
}
