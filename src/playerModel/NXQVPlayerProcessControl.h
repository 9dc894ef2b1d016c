// NXQVPlayerProcessControl: the preview driver that plays with the player program. For each
// playback it starts one player process (Contents/fws/QVPlayer) with the node's arguments, shows
// its frames through a receiver of its own start (QVPlayerVideoRenderer) in a video view inside
// the playback view, follows the player's output lines and sends it text commands. It keeps a
// queue of nodes to play next and announces every change by the notifications of
// NXQVPlayerControl. It ends only the processes it started, by their process id.
// Main thread only: the player's output, its end and the receiver's news reach it there, in order.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "playerModel/NXQVPlayerControl.h"
#include "playerModel/NXQVPlayerView.h"
#include "playerModel/QVPlayerOutputLine.h"
#include "playerModel/QVPlayerVideoRenderer.h"

namespace platform {
class VideoView;
}  // namespace platform
class QVPlayerProcess;

class NXQVPlayerProcessControl : public NXQVPlayerControl,
                                 public QVPlayerVideoRendererTarget,
                                 public NXQVPlayerViewDelegate,
                                 public std::enable_shared_from_this<NXQVPlayerProcessControl> {
public:
    NXQVPlayerProcessControl();
    ~NXQVPlayerProcessControl() override;

    // The player program (the bundle's Contents/fws/QVPlayer); it must be there for canPlay().
    virtual std::string playerPath() const;

    bool canPlay() const override;
    bool isPlayerBegin() const override { return isBegined_; }
    bool isPlayerStartedPlaying() const override { return isStarted_; }
    bool isPlayerPuased() const override { return isPaused_; }
    // 0 not begun, 1 playing, 2 paused.
    unsigned status() const { return !isBegined_ ? 0 : isPaused_ ? 2 : 1; }
    double currentPlaybackTime() const override { return currentPlaybackTime_; }
    std::string lastErrorMessage() const override { return lastError_; }

    // A file plays with the length its row shows as videoDuration().
    void startPlaybackWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override;
    void appendPlaybackItem(const std::shared_ptr<NXBasicMediaNode>& node) override;
    // Starts the player with these leading arguments; while one runs, only ends that one.
    void startPlaybackWithParams(const std::vector<std::string>& parameters);
    void sendToQVPlayersInput(const std::string& command);

    void stopPlay() override;
    void pauseOrContinue() override;
    void seekToDuration(double seconds) override;
    void skipSeconds(double seconds);
    void setMute(bool mute);
    bool isMute() const { return isMute_; }
    void setVideoVolume(double volume) override;
    void louderSpeaker();
    void lowerSpeaker();
    void getSnapshotAtCurrentTime() override;
    std::string snapshotSavePath() const override;
    void terminatePlayers() override;

    void setVideoAspect(float width, float height) { videoAspect_ = {width, height}; }
    void adjust(const platform::Rect& rect) override;
    // Fits the picture into the video view: 0 over the whole playback view, 1 above the
    // full-screen control bar.
    void adjustResolution(unsigned mode);

    // Full screen on the main screen, playback going on; left by Escape, the bar's control,
    // exitFullScreenMode() and the end of the run.
    int playbackMode() const override { return isFullScreen_ ? 1 : 0; }
    void playbackVideoInFullScreenMode() override;
    void exitFullScreenMode() override;
    NXQVPlayerView* qvplayerView() const { return static_cast<NXQVPlayerView*>(playbackView_.get()); }

    double fullScreenModeRequestVideoDuration() override { return videoDuration_; }
    double fullScreenModeRequestVideoVolume() override { return volume_; }
    double fullScreenModeRequestVideoCurrentPlaybackTime() override { return currentPlaybackTime_; }
    bool fullScreenModeRequestIsPaused() override { return isPaused_; }
    void fullScreenModeRequestPauseOrContinue(NXQVPlayerView*) override { pauseOrContinue(); }
    void fullScreenModeRequestSeek(NXQVPlayerView*, double seconds) override { seekToDuration(seconds); }
    void fullScreenModeRequestLouderVolume(NXQVPlayerView*) override { louderSpeaker(); }
    void fullScreenModeRequestLowerVolume(NXQVPlayerView*) override { lowerSpeaker(); }
    void fullScreenModeRequestSetVolume(NXQVPlayerView*, float volume) override { setVideoVolume(volume); }
    void fullScreenModeRequestExite(NXQVPlayerView*) override { exitFullScreenMode(); }
    void fullScreenModeWillShowControlBar() override;
    void fullScreenModeDidHiddenControlBar() override;

    const std::shared_ptr<platform::VideoView>& videoView() const { return videoView_; }
    const std::shared_ptr<QVPlayerVideoRenderer>& renderer() const { return render_; }
    // The process id of the running player; 0 when none.
    int playerProcessIdentifier() const;

    void qvplayerWillStart(QVPlayerVideoRenderer* renderer) override;
    void qvplayerDidStart(QVPlayerVideoRenderer*) override {}
    void qvplayerDidEnded(QVPlayerVideoRenderer* renderer) override;
    // A player that broke the hand-over ends its playback with the receiver's reason.
    void qvplayerDidFail(QVPlayerVideoRenderer* renderer, const std::string& reason) override;

private:
    void readOutputLine(const std::string& chunk);
    void qvplayerTerminated(int status, bool exited);
    void endRun();
    void sendVolume();
    void post(const char* name);

    std::shared_ptr<QVPlayerVideoRenderer> render_;
    std::unique_ptr<QVPlayerProcess> myTask_;
    std::string workingFolder_;
    std::shared_ptr<platform::VideoView> videoView_;
    std::deque<std::shared_ptr<NXBasicMediaNode>> queue_;
    std::shared_ptr<NXBasicMediaNode> currentPBNode_;

    bool isPaused_ = false;
    bool isStarted_ = false;
    bool isBegined_ = false;
    bool isMute_ = false;
    bool isFullScreen_ = false;
    platform::Rect previousPlaybackRect_;
    bool runEnded_ = true;
    double currentPlaybackTime_ = 0;
    float videoWidth_ = -1;
    float videoHeight_ = -1;
    struct {
        float width = -1, height = -1;
    } videoAspect_;
    std::string failure_;     // what the running player said of its failure
    std::string lastError_;   // why the last playback failed; empty when it did not
};
