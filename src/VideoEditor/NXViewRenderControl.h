// NXViewRenderControl: the video editor's preview player. It plays the edited node with the player
// program scaled down to the editor's preview size, looping from the trim start, and hands every
// frame to the editor's two preview views: the unedited one and the one with the edits. It follows
// the player's output lines, sends it text commands and tells its listener (the editor sheet) what
// happened. Each playback has a player process and a frame receiver of its own; the driver ends
// only the process it started, by its process id.
// Main thread only: the player's output, its end and the receiver's news reach it there, in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "playerModel/QVPlayerVideoRenderer.h"

class NXBasicMediaNode;
class NXEditMovieView;
class NXViewRenderControl;
class QVPlayerProcess;
namespace platform {
class VideoView;
}  // namespace platform

// What the editor hears of its preview player, on the main thread.
class NXViewRenderControlListener {
public:
    virtual ~NXViewRenderControlListener() = default;
    // A playback announced its frame size.
    virtual void videoWillStartAction(NXViewRenderControl* control) = 0;
    // The player printed that playback started.
    virtual void videoStarted() {}
    // The player process ended.
    virtual void videoStopped() = 0;
    virtual void videoPaused() {}
    virtual void videoContinus() {}
};

class NXViewRenderControl : public QVPlayerVideoRendererTarget,
                            public std::enable_shared_from_this<NXViewRenderControl> {
public:
    NXViewRenderControl();
    ~NXViewRenderControl() override;
    NXViewRenderControl(const NXViewRenderControl&) = delete;
    NXViewRenderControl& operator=(const NXViewRenderControl&) = delete;

    // The player program (the bundle's Contents/fws/QVPlayer).
    virtual std::string playerPath() const;

    void setVideoControl(NXViewRenderControlListener* listener) { videoControl_ = listener; }
    void setOriginalView(std::shared_ptr<NXEditMovieView> view) { originalView_ = std::move(view); }
    void setEffectView(std::shared_ptr<NXEditMovieView> view) { effectView_ = std::move(view); }
    const std::shared_ptr<NXEditMovieView>& originalView() const { return originalView_; }
    const std::shared_ptr<NXEditMovieView>& effectView() const { return effectView_; }

    // The frame size asked of the player, and source size / that size.
    void setScaleVideoSize(platform::Size size) { scaleSize_ = size; }
    void setScaleVideoSizeFactor(float factor) { scaleSizeFactor_ = factor; }
    float scaleVideoSizeFactor() const { return scaleSizeFactor_; }
    // Readies a frame receiver for the node's next playback.
    void auto_detect_video_format_with_node(const std::shared_ptr<NXBasicMediaNode>& node);
    // Starts the player with these leading arguments (the node's); a running one is ended first,
    // without its end being reported.
    void playVideoWidthParams(const std::vector<std::string>& parameters);
    // The arguments of the last start, and how many starts there were.
    const std::vector<std::string>& lastArguments() const { return lastArguments_; }
    int startCount() const { return startCount_; }
    bool isRunning() const;

    // The trim window in seconds; the left limit is where the next playback starts. While trimming
    // is on (setEnableCropVideo), playback stays within it, going back to its start.
    void setLimitedLeftTime(float seconds) { leftLimitedTime_ = seconds; }
    void setLimitedRightTime(float seconds) { rightLimitedTime_ = seconds; }
    void setLimitedLeftTime_LimitedRight(float left, float right);
    float leftLimitedTime() const { return leftLimitedTime_; }
    float rightLimitedTime() const { return rightLimitedTime_; }
    void setEnableCropVideo(bool enable) { enableCrop_ = enable; }
    bool enableCropVideo() const { return enableCrop_; }

    void setDuration(float seconds) { duration_ = seconds; }
    float duration() const { return duration_; }
    float currentPlaybackTime() const { return currentPlaybackTime_; }
    float currentLeftTime() const { return duration_ - currentPlaybackTime_; }
    // Position over duration times 100; 0 while the duration is unknown.
    float currentPlaybackPercent() const;
    // Seconds over the duration, 0 while it is unknown; a fraction times the duration.
    float convertTimeToPercent(float seconds) const;
    float convertPercentToTime(float fraction) const { return fraction * duration_; }
    bool isPaused() const { return isPaused_; }
    bool isStarted() const { return isStarted_; }

    // The frames' size (the picture as shown, scaled down by the factor); 0 before the first.
    int videoWidth() const { return videoWidth_; }
    int videoHeight() const { return videoHeight_; }
    // The source's size as the player reported it (the frame as stored).
    int originalVideoWidth() const { return originalWidth_; }
    int originalVideoHeight() const { return originalHeight_; }

    float playerVolume() const { return volumes_; }
    void setPlayerVolume(float volume);
    void seekToDuration(double seconds);
    // Percent 0 to 100 of the duration; values outside are held to it.
    void seekToDurationInPercent(float percent);
    void skipSeconds(double seconds);
    void pauseOrContinue();
    void stopPlay();
    // Ends the running player at once, without its end being reported.
    void terminatePlayer();
    void sendToQVPlayersInput(const std::string& command);

    // Reading one chunk of the player's output (public for the parser's tests).
    void readOutputC(const std::string& chunk);

    void qvplayerWillStart(QVPlayerVideoRenderer* renderer) override;
    void qvplayerDidShowFrame(QVPlayerVideoRenderer* renderer) override;
    void qvplayerDidEnded(QVPlayerVideoRenderer*) override {}
    // A player that broke the hand-over is ended; its end is reported as any player's.
    void qvplayerDidFail(QVPlayerVideoRenderer* renderer, const std::string& reason) override;

private:
    void qvplayerTerminated(const QVPlayerProcess* task);
    void setViewsStopped(bool stopped);
    void keepWithinTrimWindow();

    NXViewRenderControlListener* videoControl_ = nullptr;
    std::shared_ptr<NXEditMovieView> originalView_;
    std::shared_ptr<NXEditMovieView> effectView_;
    std::shared_ptr<QVPlayerVideoRenderer> videoEditRender_;
    std::shared_ptr<platform::VideoView> frameSink_;
    std::unique_ptr<QVPlayerProcess> myEditQVPlayerTask_;
    std::vector<std::string> lastArguments_;
    int startCount_ = 0;

    bool isStarted_ = false;
    bool isPaused_ = false;
    bool enableCrop_ = false;
    bool windowSeekPending_ = false;
    float currentPlaybackTime_ = 0;
    float duration_ = 0;
    float volumes_ = 50;
    int videoHeight_ = 0, videoWidth_ = 0;
    int originalHeight_ = 0, originalWidth_ = 0;
    float leftLimitedTime_ = 0;
    float rightLimitedTime_ = 3600000.0f;
    platform::Size scaleSize_;
    float scaleSizeFactor_ = 1;
};
