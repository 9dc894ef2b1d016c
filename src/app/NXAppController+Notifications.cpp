// What the main window does when the player, the list, the loaders and the editors report.
#include <any>

#include "Utilities/DNLogger.h"
#include "Utilities/Image/DNImage.h"
#include "Utilities/NXAction.h"
#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "app/NXAppController.h"
#include "app/NXAppControllerSteps.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "camera/NXCameraRecorderController.h"
#include "controls/DNButton.h"
#include "controls/NXSlider.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "model/DNBaseEditSetting.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/DNGraphicsNode.h"
#include "model/DNNodeInfoProtocol.h"
#include "model/DNNodeTagController.h"
#include "model/DNVideoEditProtocol.h"
#include "panels/NXProfileChooserController.h"
#include "panels/NXProfileController.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/Window.h"
#include "playerModel/NXQVPlayerControl.h"
#include "screenrecord/DNSRWindowController.h"
#include "tableView/DNCell.h"
#include "tableView/NXMediaTableView.h"
#include "youtube/views/NXYoutubeControlller.h"

namespace {

// The payload sits in a std::any, and any_cast matches the exact stored type. A sender therefore
// has to post a shared_ptr of precisely T: a shared_ptr to a class derived from T, a raw pointer
// or an empty object all come back as null, the same result as a stored null pointer.
template <class T>
std::shared_ptr<T> objectOf(const platform::Notification& notification) {
    if (const auto* held = std::any_cast<std::shared_ptr<T>>(&notification.object)) return *held;
    return nullptr;
}

}  // namespace

// The controller must already be owned by a shared_ptr when this runs. Called from the
// constructor, weak_from_this() would give an empty pointer and every handler below would silently
// do nothing. Each call appends a full set of observers, so a second call would make each event
// run its handler twice.
void NXAppController::setupAppNotifications() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<NXAppController> weak = weak_from_this();
    // The inner lambda outlives this function, so it copies the weak pointer and the handler
    // instead of referring to the locals. A strong pointer here would let the notification center
    // keep the controller alive; lock() holds it just for the length of one call.
    auto observe = [&](const char* name, void (NXAppController::*handler)()) {
        observers_.push_back(
            center.addObserver(name, nullptr, [weak, handler](const platform::Notification&) {
                if (auto controller = weak.lock()) ((*controller).*handler)();
            }));
    };
    auto observeWith = [&](const char* name,
                           void (NXAppController::*handler)(const platform::Notification&)) {
        observers_.push_back(
            center.addObserver(name, nullptr, [weak, handler](const platform::Notification& n) {
                if (auto controller = weak.lock()) ((*controller).*handler)(n);
            }));
    };
    observe(NXQVPlayerControlPlaybackStatusChanged, &NXAppController::qvplayerDidChangeStateNotification);
    observe(NXQVPlayerControlWillExitFullScreenMode, &NXAppController::qvplayerExitFullScreenMode);
    observe(NXQVPlayerControlPlaybackWillStart, &NXAppController::qvplayerWillStartNotification);
    observe(NXQVPlayerControlPlaybackDidStart, &NXAppController::qvplayerDidStartNotification);
    observe(NXQVPlayerControlPlaybackDidEnd, &NXAppController::qvplayerEndedNotification);
    observe(NXQVPlayerControlPlaybackDurationAvailable,
            &NXAppController::qvplayerDurationAvailableNotification);
    observe(NXQVPlayerControlDidVolumeChanged, &NXAppController::qvplayerDurationVolumeChangeNotification);
    observe(NXMediaTableViewDidClearViewNotification, &NXAppController::onCellWasClear);
    // The menus that a running batch disabled come back.
    observe(NXProgressDidEndNotification, &NXAppController::validateActions);
    observe(DNScreenRecorderWillDisappear, &NXAppController::onDNScreenRecorderWillDisappear);
    observe(NXCameraRecorderWindowWillCloseNotification, &NXAppController::onCameraRecorderWindowWillClose);
    observe(NXYoutubeWindowWillCloseNotification, &NXAppController::onYoutubeWindowWillClose);
    observeWith(NXMediaFileLoadFinished, &NXAppController::onLoadMediaFinishedNotification);
    observeWith(DNNotificationApplytoAllNodeInfo, &NXAppController::onDNNotificationApplytoAllNodeInfo);
    observeWith(DNNotificationApplytoAllEditSetting, &NXAppController::onDNNotificationApplytoAllEditSetting);
    observeWith(DNNotificationApplytoAllProfileSetting,
                &NXAppController::onDNNotificationApplytoAllProfileSetting);
    // Brings the buttons, info window and picture in line with the present selection before any
    // event arrives; false leaves a running preview alone.
    selectionDidChangeNotification(false);
}

// --- the player

void NXAppController::qvplayerDidChangeStateNotification() {
    if (!pauseAndGoon) return;
    // The button shows what a click would do next, so a paused player gets the continue picture
    // and a running one the pause picture.
    if (qvplayerControl->isPlayerPuased()) {
        setPreviewButtonImages(*pauseAndGoon, "right_continue.png", "right_continue_down.png");
    } else {
        setPreviewButtonImages(*pauseAndGoon, "right_pause.png", "right_pause_down.png");
    }
}

// Reads the volume back from the player instead of from the event, which lets the volume change
// handler reuse it as it is.
void NXAppController::qvplayerExitFullScreenMode() {
    if (volumeSlider) volumeSlider->setValue(qvplayerControl->currentQVPlayerVolume());
}

void NXAppController::qvplayerDurationVolumeChangeNotification() {
    qvplayerExitFullScreenMode();
}

void NXAppController::qvplayerWillStartNotification() {
    if (durationSlider) durationSlider->setEnabled(true);
    if (playAndStop) setPreviewButtonImages(*playAndStop, "right_stop.png", "right_stop_down.png");
    if (capureSnap) capureSnap->setEnabled(true);
    if (openFile) openFile->setEnabled(true);
    // Zero means that no timer is scheduled. A second start without an end in between keeps the
    // existing timer, so playbackTimer is not driven twice per interval.
    if (!time_recoder_) {
        std::weak_ptr<NXAppController> weak = weak_from_this();
        time_recoder_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [weak] {
            if (auto controller = weak.lock()) controller->playbackTimer();
        });
    }
}

void NXAppController::qvplayerDidStartNotification() {
    if (fullScreen) fullScreen->setEnabled(true);
    // Showing the view is handed over as a callback, so announceVideoLoading decides when it
    // appears. The end handler hides the view itself and passes an empty callback.
    announceVideoLoading([this] {
        if (qvplayerControl->playbackView()) qvplayerControl->playbackView()->setHidden(false);
    });
}

// Undoes what the two start handlers switched on and puts the slider and both time labels back to
// zero. It serves a failed playback as well as a normal end; the player's error message tells them
// apart.
void NXAppController::qvplayerEndedNotification() {
    if (durationSlider) durationSlider->setEnabled(false);
    if (playAndStop) setPreviewButtonImages(*playAndStop, "right_playback.png", "right_playback_down.png");
    // A preview that ends while paused would otherwise leave the continue picture on the button
    // for the next playback.
    if (pauseAndGoon) setPreviewButtonImages(*pauseAndGoon, "right_pause.png", "right_pause_down.png");
    if (capureSnap) capureSnap->setEnabled(false);
    if (openFile) openFile->setEnabled(false);
    if (fullScreen) fullScreen->setEnabled(false);
    if (time_recoder_) platform::RunLoop::main().cancel(time_recoder_);
    // Without the reset, the next start would take the cancelled timer for a live one and schedule
    // none.
    time_recoder_ = 0;
    if (qvplayerControl->playbackView()) qvplayerControl->playbackView()->setHidden(true);
    if (durationSlider) durationSlider->setValue(0);
    if (leftDuration) leftDuration->setStringValue("00:00:00");
    if (playedDuration) playedDuration->setStringValue("00:00:00");
    announceVideoLoading({});
    // Asked for last, so the controls are already reset when the alert comes up. An empty message
    // means there is nothing to report.
    const std::string failure = qvplayerControl->lastErrorMessage();
    if (!failure.empty()) showAlertSheet("The source cannot be played.", failure, false);
}

void NXAppController::qvplayerDurationAvailableNotification() {
    const double duration = qvplayerControl->videoDuration();
    // The cast drops the fraction, so 125.9 is shown as 125 seconds, while the slider's maximum
    // keeps the exact value.
    if (leftDuration) leftDuration->setStringValue(DNTimeStringFromSeconds(static_cast<int>(duration)));
    if (durationSlider) durationSlider->setMaxValue(duration);
}

// --- the list and the loaders

void NXAppController::onCellWasClear() {
    qvplayerControl->stopPlay();
}

void NXAppController::onLoadMediaFinishedNotification(const platform::Notification& notification) {
    // While a replacement runs, the notification is put aside instead of handled. There is one
    // slot, so a later load overwrites an earlier one.
    if (replacement_.running) {
        replacement_.loadFinished = notification;
        return;
    }
    // A load that leaves the list empty returns before the flag is cleared, so the question is
    // still open for the next load.
    if (mediaFiles_->empty() || !private_flag.isNeedPreSelect) return;
    // One chooser per first load: later loads into the now filled list do not ask again.
    private_flag.isNeedPreSelect = false;
    if (!mainWindow || !loadProfileController()) return;
    DNLog("-->Need to show profile list to let user choose.");
    auto target = std::make_shared<NXAppControllerObjectStep<DNProfile>>(weak_from_this(),
                                                                         &NXAppController::makeApply2All);
    profileController->setChooserDoneAction(
        NXAction::actionWithTarget(target, &NXAppControllerObjectStep<DNProfile>::run));
    // Stays 1 when the key is missing or holds another type. any_cast does not convert between
    // integer widths, so both are tried and at most one matches.
    std::int64_t loadType = 1;
    if (auto found = notification.userInfo.find(DNFileLoader::kMediaLoadTypeKey);
        found != notification.userInfo.end()) {
        if (const auto* number = std::any_cast<std::int32_t>(&found->second)) loadType = *number;
        if (const auto* number = std::any_cast<int64_t>(&found->second)) loadType = *number;
    }
    // The choice goes to every source: an entry left from an earlier profile edit must neither
    // decide the profile type shown nor take the choice.
    profileController->setMediaNode(nullptr);
    profileController->setCancelButtonHidden(true);
    // Load type 1, which is also the default, gives show type 2; every other load type gives 1.
    profileController->setChooserShowType(loadType == 1 ? 2 : 1);
    profileController->presentProfileChooseAttectToWindow(*mainWindow);
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

// The last selected cell supplies the node for the info window and the picture, while the play
// buttons need exactly one selected cell. With three cells selected, the third one's picture is
// shown and both buttons are disabled.
void NXAppController::selectionDidChangeNotification(bool stopsPreview) {
    if (stopsPreview && qvplayerControl->isPlayerBegin()) qvplayerControl->stopPlay();
    const auto selected = tableView ? tableView->viewSelectedCell() : std::vector<std::shared_ptr<DNCell>>{};
    const std::shared_ptr<DNCell> last = selected.empty() ? nullptr : selected.back();
    const NodePtr node = last ? last->data() : nullptr;
    NXFloatInfoWindowController& info = NXFloatInfoWindowController::shareInstance();
    info.onSelectionDidChangedNotification(node);
    if (selected.empty()) info.hiddenTheWindow();

    bool canPlay = false;
    if (selected.size() == 1 && node) {
        const std::int32_t type = node->mediaType();
        // Media types 1, 3 and 4 get no preview, whatever the player answers.
        canPlay = type != 1 && type != 3 && type != 4 && qvplayerControl->canPlay();
    }
    if (playAndStop) playAndStop->setEnabled(canPlay);
    if (pauseAndGoon) pauseAndGoon->setEnabled(canPlay);

    // Leaves before the picture and the observer are touched, so both stay with the node shown
    // earlier.
    if (node && node->mediaType() == 3) return;
    showPreviewPictureOf(node);
    // The picture follows the node's thumbnail while the node stays the one shown: a slideshow's
    // is made anew when its photos are reordered.
    stopFollowingPreviewNode();
    if (!node || !subWindowTrackView) return;
    previewNode_ = node;
    std::weak_ptr<NXAppController> weak = weak_from_this();
    // The callback is registered on the node itself, so a strong pointer inside it would form a
    // cycle and keep the node alive.
    std::weak_ptr<NXBasicMediaNode> shown = node;
    previewNodeObserver_ = node->addObserver("thumbnail", [weak, shown](const std::string&) {
        auto controller = weak.lock();
        auto node = shown.lock();
        // Guards against a late call: if A was shown and B is now, a thumbnail change in A must
        // not replace B's picture.
        if (controller && node && controller->previewNode_.lock() == node)
            controller->showPreviewPictureOf(node);
    });
}

// The observer id is meaningful just together with the node that issued it, so this has to run
// before previewNode_ is given a new node. If the node is already gone, there is nothing to remove
// and the fields are simply cleared, which also makes a repeated call harmless.
void NXAppController::stopFollowingPreviewNode() {
    if (auto node = previewNode_.lock()) node->removeObserver(previewNodeObserver_);
    previewNode_.reset();
    previewNodeObserver_ = 0;
}

// A null node fails all three casts and ends at the stock picture, as does a node of another class
// or one whose thumbnail is missing or invalid.
void NXAppController::showPreviewPictureOf(const NodePtr& node) {
    if (!subWindowTrackView) return;
    std::shared_ptr<DNImage> thumbnail;
    if (auto file = std::dynamic_pointer_cast<DNFileNode>(node)) thumbnail = file->thumbnail();
    if (auto dvd = std::dynamic_pointer_cast<DNDVDNode>(node)) thumbnail = dvd->thumbnail();
    if (auto show = std::dynamic_pointer_cast<DNGraphicsNode>(node)) thumbnail = show->thumbnail();
    if (thumbnail && thumbnail->isValid()) {
        subWindowTrackView->setImage(*thumbnail);
    } else {
        subWindowTrackView->setImage(platform::Image::imageNamed("our_company.png"));
    }
}

// --- apply to all: every top-level source takes the value

void NXAppController::onDNNotificationApplytoAllNodeInfo(const platform::Notification& notification) {
    // Null if the payload has another type, and the loop passes that null on to the targets. Nodes
    // that do not implement the protocol are skipped.
    const auto info = objectOf<DNNodeInfo>(notification);
    for (const NodePtr& node : *mediaFiles_) {
        if (auto target = std::dynamic_pointer_cast<DNNodeInfoProtocol>(node))
            target->setNodeInfoOfSelectTrack(info);
    }
}

void NXAppController::onDNNotificationApplytoAllEditSetting(const platform::Notification& notification) {
    const auto setting = objectOf<DNBaseEditSetting>(notification);
    for (const NodePtr& node : *mediaFiles_) {
        // Type 1 is left out by its number, even if such a node implements the edit protocol.
        if (node->mediaType() == 1) continue;
        if (auto target = std::dynamic_pointer_cast<DNVideoEditProtocol>(node))
            target->setEditSetting(setting);
    }
}

// Hands the profile to the shared routine for all entries; a payload of another type arrives there
// as null.
void NXAppController::onDNNotificationApplytoAllProfileSetting(const platform::Notification& notification) {
    giveProfileToEveryEntry(objectOf<DNProfile>(notification));
}
