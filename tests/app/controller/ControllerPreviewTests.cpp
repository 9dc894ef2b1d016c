// The preview area: what the selection allows, and how the play controls, the position slider,
// the time labels and the one-second timer follow the player's notifications.
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "controls/DNButton.h"
#include "controls/NXSlider.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"
#include "platform/kit/Window.h"
#include "tableView/DNCell.h"
#include "tableView/NXMediaTableView.h"

using namespace apptest;

namespace {

// Fixture for the preview tests. Its helpers read the controller's own controls rather than a
// copy, so each call reports the state after the last selection, notification or clock step. The
// tests put values in `player` first and then post a notification or advance `clock`, because the
// controller reads the player at those moments.
class PreviewTest : public ControllerTest {
protected:
    bool playEnabled() const { return controller->playAndStop->isEnabled(); }
    bool pauseEnabled() const { return controller->pauseAndGoon->isEnabled(); }
    std::string preview() const { return controller->subWindowTrackView->image().name(); }
    std::string played() const { return controller->playedDuration->stringValue(); }
    std::string left() const { return controller->leftDuration->stringValue(); }
    // Joins the normal and the pressed picture's names with a space, so one comparison checks
    // both. A button that changed only one of them fails the test.
    static std::string images(const DNButton& button) {
        return button.image().name() + " " + button.alternateImage().name();
    }
};

}  // namespace

TEST_F(PreviewTest, OnlyOneSelectedFileThatThePlayerCanPlayEnablesPlayback) {
    auto a = plainFileNode("a.avi");
    auto b = plainFileNode("b.avi");
    addThroughList(a);
    addThroughList(b);
    // Adding rows selects none of them, so playback is still off here and the company picture is
    // showing.
    EXPECT_FALSE(playEnabled());
    EXPECT_FALSE(pauseEnabled());
    EXPECT_EQ(preview(), "our_company.png");
    EXPECT_TRUE(controller->subWindowTrackView->image().isValid());

    // The flag must be set before the row is selected, since the controls are settled when the
    // selection changes.
    player->playable = false;
    selectRow(a);
    EXPECT_FALSE(playEnabled()) << "a driver without a player never enables playback";

    player->playable = true;
    selectRow(b);
    EXPECT_TRUE(playEnabled());
    EXPECT_TRUE(pauseEnabled());
    EXPECT_EQ(preview(), "our_company.png") << "a file without a thumbnail shows the company picture";

    // The second argument keeps b selected and adds a to it, which makes two selected rows.
    selectRow(a, true);
    EXPECT_FALSE(playEnabled()) << "two selected";
    EXPECT_FALSE(pauseEnabled());

    // A selection made by a click stops what plays.
    player->begun = true;
    // `begun` is set just before this click. The count of exactly 1 therefore also shows that the
    // earlier selections, made while nothing played, did not stop the player.
    selectRow(b);
    EXPECT_EQ(player->stops, 1);
    EXPECT_TRUE(playEnabled());

    // `player->playable` is still true from above, so in this table the media type alone decides
    // the result. The file row comes last and turns the same node back into something that plays,
    // which shows that the refusals before it leave nothing behind.
    const struct {
        const char* what;
        std::int32_t type;
        bool playable;
    } types[] = {{"slideshow", NXMediaTypeGraphics, false},
                 {"disc title", NXMediaTypeDVDTitle, false},
                 {"disc title group", NXMediaTypeDVDGroupTitle, false},
                 {"file", NXMediaTypeFile, true}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.what);
        // Selecting b first makes the later selection of a a real change on each pass. The type of
        // a is set in between, while a is not selected, so the new type is in place when a is
        // chosen.
        selectRow(b);
        a->setMediaType(t.type);
        selectRow(a);
        EXPECT_EQ(playEnabled(), t.playable);
    }
}

TEST_F(PreviewTest, ThePlayerNotificationsDriveTheControlsAndTheTimer) {
    // With a duration of 65 and a time of 5, the first tick has to show 5 seconds played and 65 -
    // 5 = 60 left, which reads 00:01:00.
    player->setVideoDuration(65);
    player->time = 5;
    controller->fullScreen->setEnabled(false);  // as the window starts
    player->post(NXQVPlayerControlPlaybackWillStart);
    EXPECT_FALSE(controller->fullScreen->isEnabled())
        << "full screen has nothing to show before the first picture";
    EXPECT_TRUE(controller->durationSlider->isEnabled());
    EXPECT_EQ(images(*controller->playAndStop), "right_stop.png right_stop_down.png");
    EXPECT_TRUE(controller->capureSnap->isEnabled());
    EXPECT_TRUE(controller->openFile->isEnabled());
    // An id of 0 means no timer is running. The clock steps below would prove nothing without one,
    // so the test stops here if it is missing.
    ASSERT_NE(controller->playbackTimerId(), 0u);
    EXPECT_EQ(played(), "");
    // The two steps add up to 1.01 seconds. The first stops just short of the tick and the second
    // crosses it, so the labels stay empty until then.
    clock->advance(0.99);
    EXPECT_EQ(played(), "") << "the timer ticks once a second";
    clock->advance(0.02);
    EXPECT_EQ(played(), "00:00:05");
    EXPECT_EQ(left(), "00:01:00");
    EXPECT_EQ(controller->durationSlider->value(), 5);

    player->post(NXQVPlayerControlPlaybackDidStart);
    EXPECT_TRUE(controller->fullScreen->isEnabled());
    EXPECT_FALSE(player->playbackView()->isHidden());
    EXPECT_EQ(player->playbackView()->superview(), window->contentView().get());

    // The clock does not move here, so the new values come from the notification and not from a
    // tick. The label shows the whole 65 seconds, although the player's time is still 5, and the
    // slider's range is set to match.
    player->post(NXQVPlayerControlPlaybackDurationAvailable);
    EXPECT_EQ(left(), "00:01:05");
    EXPECT_EQ(controller->durationSlider->maxValue(), 65);

    // The notification carries no state of its own here: the button picture follows the player's
    // `paused` flag, which has to be set before posting.
    player->paused = true;
    player->post(NXQVPlayerControlPlaybackStatusChanged);
    EXPECT_EQ(images(*controller->pauseAndGoon), "right_continue.png right_continue_down.png");
    player->paused = false;
    player->post(NXQVPlayerControlPlaybackStatusChanged);
    EXPECT_EQ(images(*controller->pauseAndGoon), "right_pause.png right_pause_down.png");

    player->setVideoVolume(0.25);
    player->post(NXQVPlayerControlDidVolumeChanged);
    EXPECT_EQ(controller->volumeSlider->value(), 0.25);
    // A volume changed without a volume notification still reaches the slider, because leaving
    // full screen reads it from the player again.
    player->setVideoVolume(0.75);
    player->post(NXQVPlayerControlWillExitFullScreenMode);
    EXPECT_EQ(controller->volumeSlider->value(), 0.75);

    player->post(NXQVPlayerControlPlaybackDidEnd);
    EXPECT_EQ(played(), "00:00:00");
    EXPECT_EQ(left(), "00:00:00");
    EXPECT_EQ(controller->durationSlider->value(), 0);
    EXPECT_FALSE(controller->durationSlider->isEnabled());
    EXPECT_FALSE(controller->capureSnap->isEnabled());
    EXPECT_FALSE(controller->fullScreen->isEnabled());
    EXPECT_EQ(images(*controller->playAndStop), "right_playback.png right_playback_down.png");
    EXPECT_TRUE(player->playbackView()->isHidden());
    EXPECT_EQ(controller->playbackTimerId(), 0u);
    // A timer still running would write 00:00:09 within these three seconds, so the unchanged
    // label proves that it ended.
    player->time = 9;
    clock->advance(3);
    EXPECT_EQ(played(), "00:00:00") << "the timer is gone";
}

TEST_F(PreviewTest, PauseSwapsTheImageAndStopsTheTimerUntilPlaybackGoesOn) {
    player->setVideoDuration(60);
    // `pausePlayback` acts only once the player has started; the last part of this test clears the
    // flag to show the other case.
    player->started = true;
    player->post(NXQVPlayerControlPlaybackWillStart);
    const platform::TimerId running = controller->playbackTimerId();
    ASSERT_NE(running, 0u);

    controller->pausePlayback(nullptr);
    EXPECT_TRUE(player->paused);
    EXPECT_EQ(images(*controller->pauseAndGoon), "right_continue.png right_continue_down.png");
    EXPECT_EQ(controller->playbackTimerId(), 0u);
    // The label is still empty because no tick came before the pause. A timer left running would
    // have written 00:00:07 here.
    player->time = 7;
    clock->advance(2);
    EXPECT_EQ(played(), "");
    // A seek while paused: the labels and the slider show the place sought at once.
    controller->durationSlider->setDoubleValue(42);
    // Setting the slider's value does not stand in for the user's drag, so the handler is called
    // by hand. With 60 seconds in all and 42 sought, 60 - 42 = 18 are left. The timer stays off,
    // so the labels are written by the seek itself.
    controller->durationValueChanged(controller->durationSlider.get());
    EXPECT_EQ(played(), "00:00:42");
    EXPECT_EQ(left(), "00:00:18");
    EXPECT_EQ(controller->durationSlider->value(), 42);
    EXPECT_EQ(controller->playbackTimerId(), 0u);
    // Puts the player at a time other than the 42 just shown, so the label after resuming can only
    // come from a tick that reads the player.
    player->time = 7;

    // The same call toggles: on a paused player it resumes, swaps the picture back and starts a
    // timer again, whose first tick comes a second later.
    controller->pausePlayback(nullptr);
    EXPECT_FALSE(player->paused);
    EXPECT_EQ(images(*controller->pauseAndGoon), "right_pause.png right_pause_down.png");
    EXPECT_NE(controller->playbackTimerId(), 0u);
    clock->advance(1);
    EXPECT_EQ(played(), "00:00:07");

    // Before the player has begun playing there is nothing to pause.
    player->started = false;
    // The timer started by the resume above is still running, and a call that does nothing must
    // leave it so.
    controller->pausePlayback(nullptr);
    EXPECT_FALSE(player->paused);
    EXPECT_NE(controller->playbackTimerId(), 0u);
}

TEST_F(PreviewTest, TheTimerLeavesTheWindowAloneDuringFullScreenPlayback) {
    player->setVideoDuration(60);
    player->post(NXQVPlayerControlPlaybackWillStart);
    player->time = 3;
    clock->advance(1);
    ASSERT_EQ(played(), "00:00:03");

    // A mode other than 0 stands for full screen here. The labels and the slider keep the values
    // of the last tick, 3 played and 60 - 3 = 57 left, though the player has moved on to 30.
    player->mode = 1;
    player->time = 30;
    clock->advance(2);
    EXPECT_EQ(played(), "00:00:03");
    EXPECT_EQ(left(), "00:00:57");
    EXPECT_EQ(controller->durationSlider->value(), 3);

    // No notification is posted on the way back. The next tick alone brings the label up to the
    // player's time, so the timer has to survive full screen.
    player->mode = 0;
    clock->advance(1);
    EXPECT_EQ(played(), "00:00:30");
}

TEST_F(PreviewTest, ASelectedSlideshowShowsItsThumbnailAndOpensInItsEditorSheet) {
    // The editor's nib is registered before `editSelected` is called, as the sheet is built from
    // it.
    DNRegisterImageEditorNib();
    auto show = std::make_shared<DNGraphicsNode>();
    show->setMediaType(NXMediaTypeGraphics);
    // The picture is drawn in memory, so the preview is checked with `isSameImage` and not by a
    // file name as for the company picture.
    const platform::Image picture = platform::Image::drawn({40, 30}, [](platform::GraphicsContext& context) {
        context.fillRect(platform::Rect(0, 0, 40, 30), platform::Color::rgb(0, 0.5, 1));
    });
    show->setThumbnail(std::make_shared<DNImage>(picture, platform::Size{40, 30}));
    auto file = plainFileNode("a.avi");
    addThroughList(file);
    addThroughList(show);

    selectRow(show);
    EXPECT_TRUE(controller->subWindowTrackView->image().isSameImage(*show->thumbnail()));
    controller->editSelected();
    ASSERT_NE(controller->imageEditor, nullptr);
    EXPECT_TRUE(controller->imageEditor->isShown());
    EXPECT_EQ(controller->imageEditor->graphicsNode(), show);
    // Closing the sheet hides the editor but the controller keeps the object, which is why it can
    // still be asked whether it is shown.
    controller->imageEditor->onDone(nullptr);
    EXPECT_FALSE(controller->imageEditor->isShown());
    // Its photos reordered, the slideshow gets a new thumbnail: the preview follows while it stays
    // selected, and only then.
    const platform::Image green = platform::Image::drawn({40, 30}, [](platform::GraphicsContext& context) {
        context.fillRect(platform::Rect(0, 0, 40, 30), platform::Color::rgb(0, 0.8, 0));
    });
    // The row is not selected again: setting the thumbnail is enough to change the preview.
    show->setThumbnail(std::make_shared<DNImage>(green, platform::Size{40, 30}));
    EXPECT_TRUE(controller->subWindowTrackView->image().isSameImage(*show->thumbnail()));

    // A file opens in the video editor instead; the preview shows the company picture again.
    selectRow(file);
    EXPECT_EQ(preview(), "our_company.png");
    // The slideshow is no longer selected, so its new thumbnail must not replace the picture shown
    // for the file.
    show->setThumbnail(std::make_shared<DNImage>(picture, platform::Size{40, 30}));
    EXPECT_EQ(preview(), "our_company.png");
    DNRegisterVideoEditorNib();
    controller->editSelected();
    EXPECT_FALSE(controller->imageEditor->isShown());
    ASSERT_NE(controller->videoEditorController, nullptr);
    EXPECT_TRUE(controller->videoEditorController->isShown());
    controller->videoEditorController->onEditorDone(nullptr);
}

// Every way into the editor opens it on its own tab: a file row's Edit, volume, subtitle, trim and
// crop requests and the menu's Edit; a DVD title row's the same, on its DVD with that title chosen.
TEST_F(PreviewTest, EveryEditRequestOpensTheVideoEditorOnItsTab) {
    DNRegisterVideoEditorNib();
    auto file = plainFileNode("a.avi");
    auto dvd = discNode(3);
    addThroughList(file);
    addThroughList(dvd);
    // A title row gets its cell only when its disc's group is opened, and the requests below are
    // sent to cells. The check on `cellOfNode` stops the test if the title has none.
    controller->tableView->cellShowGroupChild(DNCell::cellOfNode(dvd.get()));
    const auto title = dvd->titleAtIndex(2);
    ASSERT_NE(DNCell::cellOfNode(title.get()), nullptr);

    using Request = void (NXMediaTableView::*)(const std::shared_ptr<DNCell>&);
    // Each entry pairs a table view method with the tab it should open. Member pointers let one
    // loop send them all, to the file row and then to the title row.
    const struct {
        const char* what;
        Request request;
        const char* tab;
    } requests[] = {
        {"Edit", &NXMediaTableView::cellEdit, DNVideoEditorTabGeneral},
        {"Audio Volume", &NXMediaTableView::cellEditChangeVolume, DNVideoEditorTabGeneral},
        {"Subtitle, Load Subtitle...", &NXMediaTableView::cellEditLoadExtSubtitle, DNVideoEditorTabSubtitle},
        {"Trim", &NXMediaTableView::cellEditTrim, DNVideoEditorTabTrimming},
        {"Crop & Expand", &NXMediaTableView::cellEditCropExpand, DNVideoEditorTabCrop},
        {"the menu's Edit", &NXMediaTableView::onEditCell, DNVideoEditorTabGeneral},
    };
    // Both pointers are converted to the common base type, because a braced list in a range loop
    // needs elements of one type.
    for (const auto& row :
         {std::shared_ptr<NXBasicMediaNode>(file), std::shared_ptr<NXBasicMediaNode>(title)}) {
        for (const auto& entry : requests) {
            SCOPED_TRACE(std::string(entry.what) + (row == file ? " of the file" : " of the title"));
            // The disc goes back to title 0 before each request, so finding 2 afterwards shows
            // that this pass chose the title and not an earlier one.
            dvd->setTitleSelected(0);
            selectRow(row);
            (controller->tableView.get()->*entry.request)(DNCell::cellOfNode(row.get()));
            const auto& editor = controller->videoEditorController;
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(editor->isShown());
            EXPECT_EQ(editor->selectedTabIdentifier(), entry.tab);
            if (row == file) {
                EXPECT_EQ(editor->mediaNode(), file);
            } else {
                // The editor is given the disc and not the title; the row's title is passed on
                // through the disc's selected index.
                EXPECT_EQ(editor->mediaNode(), dvd);
                EXPECT_EQ(dvd->titleSelected(), 2);
            }
            // The sheet is closed at the end of each pass, so `isShown` on the next one reports
            // that request and not a sheet left open.
            editor->onEditorDone(nullptr);
            EXPECT_FALSE(editor->isShown());
        }
    }
}

// Apply to All gives every entry the edited one's edits, each as a copy of its own: a later change
// to one entry leaves the others alone.
TEST_F(PreviewTest, ApplyToAllGivesEveryEntryItsOwnCopyOfTheEdits) {
    DNRegisterVideoEditorNib();
    auto first = plainFileNode("a.avi");
    auto second = plainFileNode("b.avi");
    auto dvd = discNode(2);
    // The disc is included so that the edits have to cross from a file to another kind of entry.
    for (const auto& node : std::vector<std::shared_ptr<NXBasicMediaNode>>{first, second, dvd})
        addThroughList(node);
    selectRow(first);
    controller->editSelected();
    const auto& editor = controller->videoEditorController;
    ASSERT_NE(editor, nullptr);
    // The volume is changed through the editor and not on the node, so `onApplytoAll` has an edit
    // to hand out. 70 then has to turn up on the second file and on the disc.
    editor->setEditVideoVolume(70);
    editor->onApplytoAll(nullptr);
    editor->onEditorDone(nullptr);
    EXPECT_EQ(second->generalVolume(), 70u);
    EXPECT_EQ(dvd->generalVolume(), 70u);

    // The two entries get different values on purpose. If the settings were shared, the disc's 40,
    // written last, would show up in the first and second file instead of 70 and 30.
    second->setGeneralVolume(30);
    dvd->setGeneralVolume(40);
    EXPECT_EQ(first->generalVolume(), 70u);
    EXPECT_EQ(second->generalVolume(), 30u);
    EXPECT_NE(first->editSetting(), second->editSetting());
}
