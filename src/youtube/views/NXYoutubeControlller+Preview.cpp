// The downloader's preview: the selected job's video played from the web through the online
// preview driver, its buttons, its position and volume sliders and its time fields.
#include <cmath>

#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "Utilities/Utilities.h"
#include "controls/DNButton.h"
#include "controls/NXSlider.h"
#include "platform/graphics/Image.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TextField.h"
#include "platform/kit/VideoView.h"
#include "platform/system/Workspace.h"
#include "playerModel/NXPreloadSlider.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/NXYoutubeControlller.h"

namespace {

constexpr double kRefreshInterval = 1.0;

void setImages(DNButton& button, const std::string& image, const std::string& pressed) {
    button.setImage(platform::Image::imageNamed(image));
    button.setAlternateImage(platform::Image::imageNamed(pressed));
}

}  // namespace

// Puts the video view in the logo's place, with the same frame and resizing mask, hidden at first.
// From then on the two take turns: startPreview shows the video and playbackDidEnded brings the
// logo back. The player gets this controller as a plain pointer, which the destructor has to
// clear.
void NXYoutubeControlller::setUpPreview() {
    ovPlaybackControl_ = std::make_shared<NXOVPlayerControl>();
    ovPlaybackControl_->setDelegate(this);
    const auto& video = ovPlaybackControl_->openglView();
    video->setFrame(logoView->frame());
    video->setAutoresizingMask(logoView->autoresizingMask());
    video->setHidden(true);
    window_->contentView()->addSubview(video);
    // The stored volume goes to both the player and the slider, so that they agree before the user
    // touches either.
    const float volume = DNSetting::shareSetting()->downloadSetting()->volume();
    ovPlaybackControl_->setPlayerVolume(volume);
    ytVolumeControl->setValue(volume);
    ytDurationControl->setValue(0, 0);
    ytDurationControl->setEnabled(false);
    updatePlaybackControls();
}

bool NXYoutubeControlller::isCanPlayback() const {
    return youtubeTable->selelectedNode() != nullptr;
}

void NXYoutubeControlller::updatePlaybackControls() {
    // Stays enabled while a preview runs even if no row is selected; otherwise it could not be
    // stopped from here.
    ytPlayStop->setEnabled(isCanPlayback() || isPlayerStarted_);
    ytPauseGoon->setEnabled(isPlayBackReady());
    snapshotButton->setEnabled(isPlayBackReady());
}

void NXYoutubeControlller::playAndStopYTVideo(platform::Control*) {
    if (isPlayerStarted_) {
        ovPlaybackControl_->stopPlay();
        return;  // the rest follows when the player has gone (playbackDidEnded)
    }
    startPreview(youtubeTable->selelectedNode());
}

void NXYoutubeControlller::startPreview(const DNYoutubeNodePtr& job) {
    // Without a job, a chosen segment or an address nothing changes, and a preview already running
    // goes on.
    const auto segment = job ? job->selectedSgmt() : nullptr;
    if (!segment || segment->videoURLs().empty()) return;
    previewMessageField->setHidden(true);
    logoView->setHidden(true);
    ovPlaybackControl_->openglView()->setHidden(false);
    ovPlaybackControl_->setCacheBufferSizeInMB(job->bestCacheSizeForVideo());
    ovPlaybackControl_->setVideoSizeInMB(job->videoSize());
    // Only the first of the segment's addresses is played.
    ovPlaybackControl_->playOnlineVideoWidthAddress(segment->videoURLs().front());
    setImages(*ytPlayStop, "right_stop.png", "right_stop_down.png");
    // playYoutubeNode can come here while another job's preview runs, without stopping it first,
    // so the playing mark is moved from the old job to the new one.
    if (playingJob_) playingJob_->setIsPlaying(false);
    playingJob_ = job;
    job->setIsPlaying(true);
    // Set when play is asked for, not when playbackDidStarted arrives, so the button can already
    // stop a video that is still loading. The position slider does wait for that call.
    isPlayerStarted_ = true;
    updatePlaybackControls();
}

void NXYoutubeControlller::pauseAndGoonYTVideo(platform::Control*) {
    // A pause is ignored while the player waits for its cache.
    if (!isPlayerStarted_ || ovPlaybackControl_->status() == NXOVPlayerControl::WaitingForCache) return;
    ovPlaybackControl_->pauseOrContinue();
}

void NXYoutubeControlller::changeVideoVolume(platform::Control*) {
    const float volume = float(ytVolumeControl->doubleValue());
    // Stored as well as applied, so that setUpPreview finds this volume next time.
    DNSetting::shareSetting()->downloadSetting()->setVolume(volume);
    ovPlaybackControl_->setPlayerVolume(volume);
}

void NXYoutubeControlller::changeVideoDrution(platform::Control*) {
    // The slider's value goes to the player unconverted, just as updateAndRefeshInfo sets it from
    // the player's percentage.
    if (isPlayerStarted_) ovPlaybackControl_->seekToDurationInPercent(float(ytDurationControl->doubleValue()));
}

void NXYoutubeControlller::userWantGetSnapshot(platform::Control*) {
    if (isPlayBackReady()) ovPlaybackControl_->saveSnapshot();
}

void NXYoutubeControlller::userWantOpenSnapshotDir(platform::Control*) {
    platform::Workspace::shared().openFile(ovPlaybackControl_->snapshotDirectory());
}

void NXYoutubeControlller::startRefreshTimer() {
    // Cancelling first keeps a start followed by a continue from leaving two timers running.
    stopRefreshTimer();
    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    refeshUpdateTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(kRefreshInterval, [weak] {
        if (auto self = weak.lock()) self->updateAndRefeshInfo();
    });
}

void NXYoutubeControlller::stopRefreshTimer() {
    if (refeshUpdateTimer_) platform::RunLoop::main().cancel(refeshUpdateTimer_);
    // 0 stands for no timer, so stopping twice cancels nothing the second time.
    refeshUpdateTimer_ = 0;
}

void NXYoutubeControlller::updateAndRefeshInfo() {
    playedTimeField->setStringValue(DNTimeStringFromSeconds(int(std::lround(ovPlaybackControl_->currentPlaybackTime()))));
    // The time left is kept from going below 0 before it is rounded to whole seconds.
    leftTimeField->setStringValue(DNTimeStringFromSeconds(int(std::lround(std::max(0.0f, ovPlaybackControl_->currentLeftTime())))));
    // The loaded share is multiplied by 100, 0.4 becoming 40, while the position is passed as the
    // player returns it.
    ytDurationControl->setValue(ovPlaybackControl_->currentPlaybackPercent(),
                                ovPlaybackControl_->currentLoadingPercent() * 100);
}

void NXYoutubeControlller::playbackDidStarted(NXOVPlayerControl*) {
    ytDurationControl->setEnabled(true);
    setImages(*ytPauseGoon, "right_pause.png", "right_pause_down.png");
    startRefreshTimer();
    // Called at once, so the fields do not wait a whole interval for the timer's first tick.
    updateAndRefeshInfo();
}

void NXYoutubeControlller::playbackDidPaused(NXOVPlayerControl*) {
    // With the timer stopped, the slider and the time fields keep their last values during the
    // pause.
    stopRefreshTimer();
    setImages(*ytPauseGoon, "right_continue.png", "right_continue_down.png");
}

void NXYoutubeControlller::playbackDidContinued(NXOVPlayerControl*) {
    setImages(*ytPauseGoon, "right_pause.png", "right_pause_down.png");
    startRefreshTimer();
}

// Undoes what startPreview and playbackDidStarted set up. playAndStopYTVideo leaves all of this to
// it, so the buttons, fields and playing mark are put back in one place.
void NXYoutubeControlller::playbackDidEnded(NXOVPlayerControl* player) {
    stopRefreshTimer();
    ovPlaybackControl_->openglView()->setHidden(true);
    logoView->setHidden(false);
    setImages(*ytPlayStop, "right_playback.png", "right_playback_down.png");
    setImages(*ytPauseGoon, "right_pause.png", "right_pause_down.png");
    playedTimeField->setStringValue("00:00:00");
    leftTimeField->setStringValue("00:00:00");
    ytDurationControl->setValue(0, 0);
    ytDurationControl->setEnabled(false);
    if (playingJob_) playingJob_->setIsPlaying(false);
    playingJob_.reset();
    isPlayerStarted_ = false;
    // A video that could not be played says why under the preview.
    const std::string failure = player ? player->lastErrorMessage() : std::string();
    // A null player counts as no error. An empty text clears the message of an earlier failure and
    // keeps the field hidden.
    previewMessageField->setStringValue(failure);
    previewMessageField->setToolTip(failure);
    previewMessageField->setHidden(failure.empty());
    // Has to come after isPlayerStarted_ is cleared, because the play button's state depends on
    // that flag.
    updatePlaybackControls();
}

void NXYoutubeControlller::stopPreviewIfPlaying() {
    if (isPlayerStarted_) ovPlaybackControl_->stopPlay();
    // Also runs when nothing was playing: callers have just changed the list, and the selected row
    // may be gone.
    updatePlaybackControls();
}

void NXYoutubeControlller::playYoutubeNode(const DNYoutubeNodePtr& job) {
    // The row's play control stops its own job's preview, and plays it in place of another's.
    if (isPlayerStarted_ && playingJob_ == job) {
        ovPlaybackControl_->stopPlay();
        return;
    }
    startPreview(job);
}

void NXYoutubeControlller::windowDidResize(platform::Window&) {
    ovPlaybackControl_->forceRedraw();
}
