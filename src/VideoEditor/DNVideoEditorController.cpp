// The sheet's life: taking a node, opening, the preview player and its restarts, the interface
// timer, tab selection, Done and Apply to All.
#include "VideoEditor/DNVideoEditorController.h"

#include <algorithm>

#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "VideoEditor/DNVideoEditorGeometry.h"
#include "VideoEditor/NXEditMovieView.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "app/mediaInfo/NXFloatInfoWindowController.h"
#include "controls/DNProgressIndicator.h"
#include "controls/DNTabViewItem.h"
#include "controls/TabView.h"
#include "model/DNDVDNode.h"
#include "model/DNFileNode.h"
#include "model/DNNodeTagController.h"
#include "model/DNVideoEditProtocol.h"
#include "model/NXBasicMediaNode.h"
#include "model/NXQVPlayerPlaybackProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

namespace {
// All three delays are in seconds: from opening the sheet to the first start of the player, until
// Done and Apply to All are enabled even if the player reports nothing, and between a stop and the
// next attempt.
constexpr double kFirstStartDelay = 0.25;
constexpr double kButtonFallbackDelay = 10.0;
constexpr double kRestartDelay = 0.1;
constexpr const char* kPlayImage = "edit_play_video.png";
constexpr const char* kPauseImage = "edit_pause_video.png";
}  // namespace

DNVideoEditorController::DNVideoEditorController() : renderControl_(std::make_shared<NXViewRenderControl>()) {}

// The render control holds a plain pointer to this object, so it is cleared before the player is
// ended; otherwise the ending could call back into an object being destroyed.
DNVideoEditorController::~DNVideoEditorController() {
    auto& loop = platform::RunLoop::main();
    for (platform::TimerId timer :
         {edit_time_remaind_, pendingRestart_, pendingEnable_, pendingLanguageSheet_})
        if (timer) loop.cancel(timer);
    renderControl_->setVideoControl(nullptr);
    renderControl_->terminatePlayer();
}

// Null both without a node and for a node that does not implement the protocol. The pointer is
// borrowed and must not outlive mediaNode_.
DNVideoEditProtocol* DNVideoEditorController::edit() const {
    return dynamic_cast<DNVideoEditProtocol*>(mediaNode_.get());
}

// Must run once the object is owned by a shared_ptr, so not from the constructor: weak_from_this
// would be empty there and shared_from_this would throw. The tab view and the picture views must
// exist already.
void DNVideoEditorController::makeInit() {
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    if (selectionView) {
        originalView->addSubview(selectionView);
        selectionView->setDelegate(std::static_pointer_cast<DNAreaSelectorDelegate>(shared_from_this()));
    }
    if (!watermark) {
        watermark = std::make_shared<DNWatermarkView>(platform::Rect());
        effectView->addSubview(watermark);
        watermark->setHidden(true);
    }
    watermark->setDelegate(std::static_pointer_cast<DNAreaSelectorDelegate>(shared_from_this()));
    // Kept because layoutTabsForNode takes this tab out for a DVD title and needs the same item to
    // put it back for a file.
    for (const auto& item : editorTabView->tabViewItems())
        if (item->identifier() == DNVideoEditorTabWatermark) watermarkTabItemBackup_ = item;
    renderControl_->setVideoControl(this);
    renderControl_->setOriginalView(originalView);
    renderControl_->setEffectView(effectView);
    timeOfLoop_ = 0;
    // A click on a tab goes through the same method as a selection made in code, so the views
    // follow in both cases.
    editorTabView->setDidSelectTabViewItem([weak](controls::TabView&, controls::TabViewItem&) {
        if (auto self = weak.lock()) self->selectTabWithIdentifier(self->selectedTabIdentifier());
    });
    connectControls();
    showTrimLength(0);
}

// --- taking a node and opening

void DNVideoEditorController::setMediaNode(const std::shared_ptr<NXBasicMediaNode>& node) {
    // Set before shownSourceSize is called below, since that method treats DVD titles differently.
    isDVDNode_ = std::dynamic_pointer_cast<DNDVDNode>(node) != nullptr;
    mediaNode_ = node;
    DNVideoEditProtocol* target = edit();
    // A node without the protocol is still kept, but displayVideoEditorPanel will refuse to open
    // for it.
    if (!target) return;
    // A first estimate from the size the node knows. updateVideoEditConfigureOnVideoStart replaces
    // it when the player starts and a final scale can be found.
    const DNVideoEditorScale scale = DNVideoEditorProvisionalScale(shownSourceSize());
    videoScale_ = scale.scale;
    videoSize_ = scale.size;
    const platform::Rect fit = DNVideoEditorAspectFit(videoSize_, originalView->bounds().size);
    selectionView->setFrame(fit);
    renderControl_->setDuration(float(target->currentVideoTrackDuration()));
}

void DNVideoEditorController::displayVideoEditorPanel(const std::shared_ptr<platform::Window>& window) {
    // A second call while the sheet is up changes nothing, so edits under way are not overwritten
    // from the node.
    if (!edit() || shown_) return;
    lastMessage_.clear();
    if (statusLabel) statusLabel->setStringValue({});
    updateVideoEditConfigureOnEnter();
    shown_ = true;
    sheetParent_ = window;
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    if (window) {
        // However the sheet ends, its handler leads to videoEditorDidEnd, where the player and
        // timers are taken down.
        window->beginSheet(panel, [weak](platform::ModalResponse) {
            if (auto self = weak.lock()) self->videoEditorDidEnd();
        });
    } else {
        panel->makeKeyAndOrderFront();
    }
    // Cleared before the delayed start is scheduled, since that start tests the flag.
    isUserWantExit_ = false;
    // The first start already counts as one attempt towards kMostPlayerStarts.
    tryPlaybackCount_ = 1;
    renderControl_->terminatePlayer();
    platform::RunLoop::main().performAfterDelay(kFirstStartDelay, [weak] {
        auto self = weak.lock();
        // The sheet may have been closed during the delay; without these tests a player would
        // start behind a closed sheet.
        if (self && self->shown_ && !self->isUserWantExit_) self->startPlayAction(nullptr);
    });
}

// Null when the tab is not shown, as with the watermark tab of a DVD title; setTabImageState then
// does nothing.
DNTabViewItem* DNVideoEditorController::tabItem(const std::string& identifier) const {
    for (const auto& item : editorTabView->tabViewItems())
        if (item->identifier() == identifier) return dynamic_cast<DNTabViewItem*>(item.get());
    return nullptr;
}

void DNVideoEditorController::setTabImageState(const char* identifier, bool on) {
    if (auto* item = tabItem(identifier)) item->setImageState(on);
}

std::string DNVideoEditorController::selectedTabIdentifier() const {
    const auto* item = editorTabView->selectedTabViewItem();
    return item ? item->identifier() : std::string();
}

std::vector<std::string> DNVideoEditorController::shownTabIdentifiers() const {
    std::vector<std::string> identifiers;
    for (const auto& item : editorTabView->tabViewItems()) identifiers.push_back(item->identifier());
    return identifiers;
}

void DNVideoEditorController::layoutTabsForNode() {
    // A DVD title has no watermark; a file (or a group of files) has, last of all.
    const bool present = tabItem(DNVideoEditorTabWatermark) != nullptr;
    if (isDVDNode_ && present) editorTabView->removeTabViewItem(watermarkTabItemBackup_);
    if (!isDVDNode_ && !present && watermarkTabItemBackup_) editorTabView->addTabViewItem(watermarkTabItemBackup_);
}

// Loads the node's settings into the views before the player runs. The caller must have checked
// edit(), as the result is used untested. Crop and rotation go in before the watermark, because
// updateWatermarkFrame derives its frame from them.
void DNVideoEditorController::updateVideoEditConfigureOnEnter() {
    DNVideoEditProtocol* target = edit();
    // Makes the next videoWillStartAction count as the first of this opening.
    timeOfLoop_ = 0;
    skipFlagCount_ = 0;
    layoutTabsForNode();
    setTabImageState(DNVideoEditorTabGeneral, target->isEnableGeneral());
    setTabImageState(DNVideoEditorTabCrop, target->isEnableCrop());
    setTabImageState(DNVideoEditorTabTrimming, target->isEnableTrimming());
    setTabImageState(DNVideoEditorTabSubtitle, target->isEnableSubtitleEdit());
    setTabImageState(DNVideoEditorTabWatermark, target->isEnableWatermark());
    editDurationSlider->setValue(0);

    selectionView->setSelectionArea(selectionOfNodeCrop());
    selectionView->setSelectedAspect(int(target->indexOfCropAspect()));
    effectView->setCropRectPercent(selectionView->selectionAreaPercentage());
    effectView->setRotateDegress(target->rotationAngle(), target->isMirror());
    effectView->setEnableCropEffect(target->isEnableCrop());
    effectView->setEnableColorEffect(enableVideoEffect());

    watermark->setHidden(!target->isEnableWatermark());
    watermark->setTransparency(float(target->watermarkTransparency()));
    // The frame must be set before the stored rectangle is converted, since the pixels per point
    // come from it. At 4 per point, a stored x of 400 lands at 100.
    updateWatermarkFrame();
    const DNRect mark = target->watermarkRect();
    const platform::Size perPoint = watermarkPixelsPerPoint();
    // An all-zero rectangle means that no placement is stored, so the view keeps the box it has.
    if (!mark.isZero() && perPoint.width > 0 && perPoint.height > 0)
        watermark->setSelectionArea(platform::Rect(mark.x / perPoint.width, mark.y / perPoint.height,
                                                   mark.width / perPoint.width, mark.height / perPoint.height));
    if (auto colour = target->textWatermarkColor())
        watermark->setTextColor(platform::Color::rgb(colour->red, colour->green, colour->blue, colour->alpha));
    // An empty family name stands for the system font in the stored size.
    if (auto font = target->textWatermarkFont())
        watermark->setTextFont(font->family.empty() ? platform::Font::systemFont(font->pointSize)
                                                    : platform::Font(font->family, font->pointSize));
    selectionView->setHidden(true);

    // The remembered index may lie past the end once the watermark tab has been removed, so it is
    // brought back to the last tab.
    editorTabView->selectTabViewItemAtIndex(std::clamp(tabViewItemIndex_, 0, editorTabView->numberOfTabViewItems() - 1));
    // Called outright, so the slider and overlays are set even if the selection above changed
    // nothing.
    selectTabWithIdentifier(selectedTabIdentifier());

    renderControl_->setEnableCropVideo(target->isEnableTrimming());
    renderControl_->setLimitedLeftTime_LimitedRight(float(target->trimStartTime()), float(target->trimEndTime()));
    // The stored limits were loaded just above; with trimming off, playback must still begin at
    // the start.
    if (!target->isEnableTrimming()) renderControl_->setLimitedLeftTime(0);
    indexOfSubtitleMode_ = int(target->indexOfSubtitleType());
    indexOfInnerSubtitle_ = int(target->indexOfInnerSubtitle());
    // Done and Apply to All wait for the player to start or stop, or for the fallback timer below.
    enableButtons(false);
    refreshControls();
    // Brings the stored text or picture into the view; the steps above set only its place and
    // look. It also writes the type back to the node, limited to 0 or 1.
    setWatermarkTypeIndex(int(target->typeOfWatermark()));

    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    // A timer left from an earlier opening would enable the buttons too early for this one.
    if (pendingEnable_) platform::RunLoop::main().cancel(pendingEnable_);
    pendingEnable_ = platform::RunLoop::main().performAfterDelay(kButtonFallbackDelay, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->pendingEnable_ = 0;
        if (self->shown_) self->enableButtons(true);
    });
}

void DNVideoEditorController::enableButtons(bool enable) {
    doneButton->setEnabled(enable);
    apply2AllButton->setEnabled(enable);
}

void DNVideoEditorController::selectTabWithIdentifier(const std::string& identifier) {
    // The index test ends the loop between this method and the tab view's handler: the handler
    // passes the tab already selected, so nothing is selected again.
    for (int i = 0; i < editorTabView->numberOfTabViewItems(); ++i)
        if (editorTabView->tabViewItems()[std::size_t(i)]->identifier() == identifier &&
            editorTabView->indexOfSelectedItem() != i)
            editorTabView->selectTabViewItemAtIndex(i);
    DNVideoEditProtocol* target = edit();
    // The crop frame shows on its own tab and only with cropping on. The watermark stays visible
    // on other tabs but can be edited only on its own.
    selectionView->setHidden(!(identifier == DNVideoEditorTabCrop && target && target->isEnableCrop()));
    editDurationSlider->setEditable(identifier == DNVideoEditorTabTrimming);
    watermark->setEditabled(identifier == DNVideoEditorTabWatermark);
}

// --- the preview player

void DNVideoEditorController::startPlayAction(platform::Control*) {
    // Serves the first start, the automatic restarts and the Play button alike. Clearing
    // isUserStopped_ lets playbackCountChecker try again after a stop.
    if (!mediaNode_) return;
    isUserStopped_ = false;
    for (const auto& spinner : {progressIndicatorONE, progressIndicatorTWO}) {
        spinner->setHidden(false);
        spinner->startAnimation();
    }
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    editDurationSlider->setAction(shared_from_this(), [weak](platform::Control* sender) {
        if (auto self = weak.lock()) self->taggeDurationSlider(sender);
    });
    // The slider works in percent, the unit of currentPlaybackPercent, and not in seconds.
    editDurationSlider->setMaxValue(100);
    editDurationSlider->setMinValue(0);
    editDurationSlider->setValue(0);
    // Handed over at each start, so that a restart uses the final scale found after the first one.
    renderControl_->setScaleVideoSize(videoSize_);
    renderControl_->setScaleVideoSizeFactor(videoScale_);
    renderControl_->auto_detect_video_format_with_node(mediaNode_);
    auto playable = std::dynamic_pointer_cast<NXQVPlayerPlaybackProtocol>(mediaNode_);
    // A node that offers no playback parameters is played with an empty list.
    renderControl_->playVideoWidthParams(playable ? playable->NXQVPlayerPlaybackParameters() : std::vector<std::string>());
    // Not what the last entry's playback left there until the first tick.
    showPlaybackPosition();
    refreshPlayButton();
    // Restarts share one timer. It is made again only after videoEditorDidEnd has cancelled it and
    // set its id to 0.
    if (!edit_time_remaind_) {
        edit_time_remaind_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [weak] {
            if (auto self = weak.lock()) self->update_UI_timer_callback();
        });
    }
}

void DNVideoEditorController::stopPlayAction(platform::Control*) {
    // Set before stopPlay, because videoStopped schedules a restart and playbackCountChecker gives
    // it up only if this flag is set.
    isUserStopped_ = true;
    if (pendingRestart_) platform::RunLoop::main().cancel(pendingRestart_);
    pendingRestart_ = 0;
    renderControl_->stopPlay();
    refreshPlayButton();
}

void DNVideoEditorController::pauseAndContinesEditVideo(platform::Control*) {
    // After a stop there is nothing to resume, so the player starts afresh with a full set of
    // attempts. A running player is toggled instead, and the button follows through videoPaused
    // and videoContinus.
    if (isUserStopped_ || !renderControl_->isRunning()) {
        tryPlaybackCount_ = 1;
        startPlayAction(nullptr);
    } else {
        renderControl_->pauseOrContinue();
    }
}

std::string DNVideoEditorController::playButtonStateImage() const {
    const bool resting = isUserStopped_ || !renderControl_->isRunning() || renderControl_->isPaused();
    return resting ? kPlayImage : kPauseImage;
}

void DNVideoEditorController::refreshPlayButton() {
    const bool resting = playButtonStateImage() == kPlayImage;
    playButton->setImage(platform::Image::imageNamed(playButtonStateImage()));
    playButton->setToolTip(platform::localizedString(resting ? "Play" : "Pause"));
}

// Adding 270 instead of taking off 90 keeps the angle from going negative: 0 becomes 270 and 90
// becomes 0. The watermark frame is fitted afterwards because it reads the new angle. The node
// gets the angle only when the settings are saved.
void DNVideoEditorController::rotateLeftAction(platform::Control*) {
    // A quarter turn to the left: the stored angle counts clockwise, as the converter turns.
    effectView->setRotateDegress((effectView->rotationDegress() + 270) % 360, effectView->isFlippedHorizontal());
    updateWatermarkFrame();
    effectView->setNeedsDisplay(true);
}

void DNVideoEditorController::mirrorAction(platform::Control*) {
    effectView->flipHorizontal();
    updateWatermarkFrame();
    effectView->setNeedsDisplay(true);
}

void DNVideoEditorController::videoWillStartAction(NXViewRenderControl* control) {
    // Only the first start of an opening gets past this line. A restart merely raises the count;
    // loading the node again would undo crop and placement changes not yet saved.
    if (++timeOfLoop_ != 1 || !edit()) return;
    DNVideoEditProtocol* target = edit();
    // The player reports the stored frame, before any turn or stretch; the node gives its size as
    // shown (a file) or as stored (a DVD title), so the report only fills in a size it lacks.
    const DNSize known = target->resolutionOfSelectedVideoTrack();
    if (!(known.width > 0 && known.height > 0) && control->originalVideoWidth() > 0 &&
        control->originalVideoHeight() > 0)
        target->setResolutionOfSelectedVideoTrack(
            DNSize{float(control->originalVideoWidth()), float(control->originalVideoHeight())});
    // A report under one second is ignored and the node's own duration stays. Otherwise the
    // fraction is dropped, so 61.8 is stored as 61.
    if (control->duration() >= 1) target->setCurrentVideoTrackDuration(int(control->duration()));
    updateVideoEditConfigureOnVideoStart();
}

// Repeats the size-dependent part of the setup now that the player has reported its video. It
// needs a node with the protocol, which videoWillStartAction has checked.
void DNVideoEditorController::updateVideoEditConfigureOnVideoStart() {
    DNVideoEditProtocol* target = edit();
    const float duration = renderControl_->duration();
    startTrimTime->setMaxTimeValue(int(duration));
    endTrimTime->setMaxTimeValue(int(duration));
    const platform::Size source = shownSourceSize();
    selectionView->setFrame(DNVideoEditorAspectFit(source, originalView->bounds().size));
    if (target->isEnableTrimming()) {
        renderControl_->setEnableCropVideo(true);
        editDurationSlider->setEnableSegments(true);
        const int s = int(target->trimStartTime()), e = int(target->trimEndTime());
        // The small addition puts the position just inside the trimmed part and not on its left
        // edge.
        editDurationSlider->setPercentValue(renderControl_->convertTimeToPercent(float(s)) + 0.0001f);
        editDurationSlider->setSegmentLeftProportionValue_RightProportionValue(renderControl_->convertTimeToPercent(float(s)),
                                                                               renderControl_->convertTimeToPercent(float(e)));
        storeAndShowTrim(s, e);
    }
    DNVideoEditorScale scale;
    // If no final scale can be found, the provisional one from setMediaNode stays in use.
    if (DNVideoEditorFinalScale(source, &scale)) {
        videoScale_ = scale.scale;
        videoSize_ = scale.size;
    }
    // Must come after the scale is settled, because selectionOfNodeCrop divides by it. An all-zero
    // crop means none is stored, and the whole picture is selected.
    if (!target->cropRect().isZero())
        selectionView->setSelectionArea(selectionOfNodeCrop());
    else
        selectionView->setSelectionArea(platform::Rect(0, 0, selectionView->frame().width(), selectionView->frame().height()));
    effectView->setCropRectPercent(selectionView->selectionAreaPercentage());
    updateWatermarkFrame();
    refreshControls();
}

// For a file the stored size is already the shown one. A DVD title keeps its display aspect apart
// from the frame size, so the two are combined here.
platform::Size DNVideoEditorController::shownSourceSize() const {
    DNVideoEditProtocol* target = edit();
    if (!target) return {};
    const DNSize stored = target->resolutionOfSelectedVideoTrack();
    if (!isDVDNode_) return {stored.width, stored.height};
    const DNSize aspect = target->aspectOfSelectedVideoTrack();
    return DNVideoEditorShownSize({stored.width, stored.height}, {aspect.width, aspect.height});
}

// Takes a sideways stretch into account: with scale 2, a stored width of 720 shown as 1024 gives 2
// * 720 / 1024, about 1.41. Where both widths agree, the result is videoScale_ itself, which also
// serves for the vertical.
double DNVideoEditorController::horizontalPixelsPerPoint() const {
    const DNSize stored = edit() ? edit()->resolutionOfSelectedVideoTrack() : DNSize{};
    const platform::Size shown = shownSourceSize();
    return shown.width > 0 && stored.width > 0 ? videoScale_ * stored.width / shown.width : videoScale_;
}

platform::Rect DNVideoEditorController::selectionOfNodeCrop() const {
    const DNRect crop = edit() ? edit()->cropRect() : DNRect{};
    const double across = horizontalPixelsPerPoint();
    // Without a usable scale the selection is empty, which avoids dividing by zero; the negated
    // tests also refuse an undefined value.
    if (!(across > 0) || !(videoScale_ > 0)) return {};
    return {crop.x / across, crop.y / videoScale_, crop.width / across, crop.height / videoScale_};
}

void DNVideoEditorController::stopSpinners() {
    for (const auto& spinner : {progressIndicatorONE, progressIndicatorTWO}) {
        spinner->stopAnimation();
        spinner->setHidden(true);
    }
}

void DNVideoEditorController::videoStarted() {
    // The fallback timer is not cancelled here; when it fires it just enables the buttons once
    // more.
    enableButtons(true);
    stopSpinners();
}

void DNVideoEditorController::videoStopped() {
    enableButtons(true);
    stopSpinners();
    refreshPlayButton();
    std::weak_ptr<DNVideoEditorController> weak = weak_from_this();
    // Replacing a pending restart keeps to one at a time, so two stops in quick succession use up
    // one attempt. Whether to restart at all is decided after the delay, when the user's stop or
    // exit is known.
    if (pendingRestart_) platform::RunLoop::main().cancel(pendingRestart_);
    pendingRestart_ = platform::RunLoop::main().performAfterDelay(kRestartDelay, [weak] {
        if (auto self = weak.lock()) {
            self->pendingRestart_ = 0;
            self->playbackCountChecker();
        }
    });
}

void DNVideoEditorController::playbackCountChecker() {
    if (isUserWantExit_ || isUserStopped_ || !shown_) return;
    // The count began at 1 with the first start, so a limit of 3 would allow two restarts. After
    // that the message appears only if the render control does not report itself as started.
    if (tryPlaybackCount_ < kMostPlayerStarts) {
        ++tryPlaybackCount_;
        startPlayAction(nullptr);
    } else if (!renderControl_->isStarted()) {
        showMessage(MessageTopic::Preview, platform::localizedString("The preview cannot be played. Your edits are still kept."));
    }
}

void DNVideoEditorController::videoPaused() { refreshPlayButton(); }

void DNVideoEditorController::videoContinus() { refreshPlayButton(); }

void DNVideoEditorController::update_UI_timer_callback() {
    // Each skipped tick lowers the count by one, so a count of 2 holds the shown position still
    // for about two seconds.
    if (skipFlagCount_ > 0) {
        --skipFlagCount_;
        return;
    }
    showPlaybackPosition();
}

void DNVideoEditorController::showPlaybackPosition() {
    editPlayTime->setStringValue(DNTimeStringFromSeconds(int(renderControl_->currentPlaybackTime())));
    // A minus sign is always put in front, so a remainder slightly below zero is shown as zero and
    // not with a second sign.
    editLeftTime->setStringValue("-" + DNTimeStringFromSeconds(int(std::max(0.0f, renderControl_->currentLeftTime()))));
    editDurationSlider->setValue(renderControl_->currentPlaybackPercent());
}

// Only the latest message is kept, together with its topic. It is logged and remembered even when
// there is no status label.
void DNVideoEditorController::showMessage(MessageTopic topic, const std::string& message) {
    lastMessage_ = message;
    messageTopic_ = topic;
    DNLog("-->video editor: %s", message.c_str());
    if (statusLabel) statusLabel->setStringValue(message);
}

void DNVideoEditorController::withdrawMessage(MessageTopic topic) {
    // The topic must match, so that choosing a good picture, for instance, does not wipe out a
    // message about the preview.
    if (lastMessage_.empty() || messageTopic_ != topic) return;
    lastMessage_.clear();
    if (statusLabel) statusLabel->setStringValue({});
}

// --- Done, the sheet's end and Apply to All

void DNVideoEditorController::onEditorDone(platform::Control*) {
    // Ignores a further press once the sheet has ended. The order matters: the player is stopped
    // and its restart called off, then the settings are read from the views, and only then does
    // the sheet close.
    if (!shown_) return;
    renderControl_->stopPlay();
    isUserWantExit_ = true;
    if (pendingRestart_) platform::RunLoop::main().cancel(pendingRestart_);
    pendingRestart_ = 0;
    renderControl_->terminatePlayer();
    updateVideoEditConfigureOnExit();
    // With a parent window the end comes back through the handler given to beginSheet. If there is
    // none, or it is gone, the same method is called directly.
    if (auto parent = sheetParent_.lock())
        parent->endSheet(panel.get());
    else
        videoEditorDidEnd();
}

void DNVideoEditorController::videoEditorDidEnd() {
    // Lets the teardown run once per opening. Nothing is saved here: crop, turn and watermark
    // placement reach the node through onEditorDone, or all but the placement through Apply to
    // All.
    if (!shown_) return;
    shown_ = false;
    renderControl_->stopPlay();
    renderControl_->terminatePlayer();
    auto& loop = platform::RunLoop::main();
    // Pointers are used so that the ids can be set to 0 as well. A stale edit_time_remaind_ would
    // keep startPlayAction from making a new timer, and the next opening would show no progress.
    for (platform::TimerId* timer :
         {&edit_time_remaind_, &pendingRestart_, &pendingEnable_, &pendingLanguageSheet_}) {
        if (*timer) loop.cancel(*timer);
        *timer = 0;
    }
    tryPlaybackCount_ = 0;
    stopSpinners();
    panel->orderOut();
}

// Writes into the node what until now lived only in the views. Both rectangles are in source
// pixels, measured from the bottom left, as the setup on entry expects them.
void DNVideoEditorController::saveMediaNodeInfomation(bool withWatermark) {
    DNVideoEditProtocol* target = edit();
    const DNRect crop{videoCropOriginLeft(), videoCropOriginBottom(), videoCropWidth(), videoCropHeight()};
    target->setCropRect(crop);
    // A negative index, meaning no selection, is stored as 0 because the node takes an unsigned
    // value. The inner subtitle index below is treated alike.
    target->setIndexOfCropAspect(std::uint32_t(std::max(0, selectionView->selectedAspect())));
    target->setMirror(effectView->isFlippedHorizontal());
    target->setRotationAngle(effectView->rotationDegress() % 360);
    if (withWatermark)
        target->setWatermarkRect(DNRect{watermarkOriginLeft(), watermarkOriginBottom(), watermarkWidth(), watermarkHeight()});
    // Any mode other than 0 selects the extra subtitle, always at index 0. Mode 0 selects the
    // inner one at the remembered index.
    if (indexOfSubtitleMode_ != 0)
        target->selectSubtitleAtIndex_extraSubtitle(0, true);
    else
        target->selectSubtitleAtIndex_extraSubtitle(std::uint32_t(std::max(0, indexOfInnerSubtitle_)), false);
}

void DNVideoEditorController::updateVideoEditConfigureOnExit() {
    update_UI_timer_callback();
    // Must come before the resets below: the crop and rotation are read from the views, and
    // resetGeometry would clear them first.
    saveMediaNodeInfomation(true);
    startTrimTime->setIntValue(0);
    endTrimTime->setIntValue(0);
    showTrimLength(0);
    renderControl_->setEnableCropVideo(false);
    editDurationSlider->setEnableSegments(false);
    for (const auto& view : {originalView, effectView}) {
        view->setCurrentVideoFrame(nullptr);
        view->resetColorAdjust();
        view->resetGeometry();
    }
    // The next opening begins on the first tab.
    tabViewItemIndex_ = 0;
    // Posted after the save, so that observers reading the node find the new values.
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}

bool DNVideoEditorController::enableVideoEffect() const { return edit() && edit()->isEnableEffect(); }

void DNVideoEditorController::infoButtonClicked(platform::Control*) {
    NXFloatInfoWindowController::shareInstance().showWindowWithNode(mediaNode_);
}

void DNVideoEditorController::onApplytoAll(platform::Control*) {
    if (!edit()) return;
    // The views are saved first so that editSetting carries what the user sees now. The watermark
    // placement is left out, so the node keeps the one it had, and the sheet stays open.
    saveMediaNodeInfomation(false);
    // The settings travel inside a std::any, so a receiver has to cast to exactly the type that
    // editSetting returns.
    platform::NotificationCenter::defaultCenter().post(DNNotificationApplytoAllEditSetting, this,
                                                       std::any(edit()->editSetting()));
    platform::NotificationCenter::defaultCenter().post(NXMediaTableViewRefreshAllCells);
}
