// NXOVPlayerControl: the online-video preview driver of the downloader window. It plays one web
// address through the player program (Contents/fws/QVPlayer) with a read-ahead cache, shows the
// frames in its video view, and tells its delegate when playback starts, pauses, continues and
// ends, and when the cache runs dry or fills again. One player process and one receiver, under a
// name of its own, per playback; it ends only the players it started, by their process id.
// Snapshots land in the user's Pictures folder, the player's working folder.
// Main thread only: the player's output, its end and the receiver's news reach it there, in order,
// and so do the delegate's calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playerModel/QVPlayerVideoRenderer.h"

namespace platform {
class VideoView;
}
class NXOVPlayerControl;
class QVPlayerProcess;

class NXOVPlayerControlDelegate {
public:
    virtual ~NXOVPlayerControlDelegate() = default;
    // The first frame shows.
    virtual void playbackDidStarted(NXOVPlayerControl*) {}
    // The player has gone: at the end of the video, after stopPlay(), or when it could not play
    // (lastErrorMessage() says why). Not told for a player that a new start replaced.
    virtual void playbackDidEnded(NXOVPlayerControl*) {}
    virtual void playbackDidPaused(NXOVPlayerControl*) {}
    virtual void playbackDidContinued(NXOVPlayerControl*) {}
    // The cache runs dry (and at every start): status() is 2 until it fills again.
    virtual void playbackCacheUnavilabled(NXOVPlayerControl*) {}
    virtual void playbackCacheAvilabled(NXOVPlayerControl*) {}
};

class NXOVPlayerControl : public QVPlayerVideoRendererTarget,
                          public std::enable_shared_from_this<NXOVPlayerControl> {
public:
    enum Status { Idle = 0, Playing = 1, WaitingForCache = 2, Paused = 3 };

    NXOVPlayerControl();
    ~NXOVPlayerControl() override;
    NXOVPlayerControl(const NXOVPlayerControl&) = delete;
    NXOVPlayerControl& operator=(const NXOVPlayerControl&) = delete;

    // The view the frames show in; the window places it. After a move or resize, forceRedraw().
    const std::shared_ptr<platform::VideoView>& openglView() const { return openGLView_; }
    // Not kept: the owner clears it before it goes.
    void setDelegate(NXOVPlayerControlDelegate* delegate) { delegate_ = delegate; }
    NXOVPlayerControlDelegate* delegate() const { return delegate_; }

    // The player program (the bundle's Contents/fws/QVPlayer).
    virtual std::string playerPath() const;

    // Taken at the next start. A cache of 0 or less plays without one (the default).
    void setCacheBufferSizeInMB(float megabytes) { cacheBufferSizeInMB_ = megabytes; }
    float cacheBufferSizeInMB() const { return cacheBufferSizeInMB_; }
    // The whole video's size, for currentLoadingPercent(); 0 when unknown.
    void setVideoSizeInMB(float megabytes) { videoSizeInMB_ = megabytes; }

    // Plays the address; a player still running is ended first, without playbackDidEnded.
    void playOnlineVideoWidthAddress(const std::string& address);
    // The same with these trailing arguments (the address last).
    void startPlaybackWithParams(const std::vector<std::string>& parameters);

    Status status() const;
    // Seconds; both keep their last values after the end.
    float duration() const { return duration_; }
    float currentPlaybackTime() const { return currentPlaybackTime_; }
    float currentLeftTime() const { return duration_ - currentPlaybackTime_; }
    // Position / length x 100; 0 while the length is unknown.
    float currentPlaybackPercent() const;
    // How much of the video is loaded, as a fraction from 0 to 1: the position's share plus the
    // cache's fill as a share of the video's size (none while that size is unknown); 0 while the
    // length is unknown.
    float currentLoadingPercent() const;

    // 0 to 100 (0 until set); sent to a running player, which stays paused when it was, and taken
    // by the next start.
    void setPlayerVolume(float volume);
    float volumes() const { return volumes_; }
    // A seek continues a paused player (and tells the delegate so).
    void seekToDuration(double seconds);
    void skipSeconds(double seconds);
    void seekToDurationInPercent(float percent);
    void pauseOrContinue();
    // Asks the player to quit; playbackDidEnded follows once it has gone.
    void stopPlay();
    // Fits the picture into the view again and redraws it.
    void forceRedraw();
    // The current picture into snapshotDirectory().
    void saveSnapshot();
    std::string snapshotDirectory() const;
    // Ends the running player and waits for it (quitting, a conversion starting); playbackDidEnded
    // follows on the main thread.
    void terminatePlayers();

    // Why the last playback failed (the player missing, the address unreadable); empty when not.
    const std::string& lastErrorMessage() const { return lastError_; }
    // The running player's process id; 0 when none.
    int playerProcessIdentifier() const;
    const std::shared_ptr<QVPlayerVideoRenderer>& renderer() const { return OVRender_; }

    // What the player prints: any number of whole lines.
    void readOutputC(const std::string& text);

    void qvplayerDidStart(QVPlayerVideoRenderer* renderer) override;

private:
    void sendToQVPlayersInput(const std::string& command);
    void continuedBySeek();
    void qvplayerTerminated(int status, bool exited);

    NXOVPlayerControlDelegate* delegate_ = nullptr;
    std::shared_ptr<platform::VideoView> openGLView_;
    std::shared_ptr<QVPlayerVideoRenderer> OVRender_;
    std::unique_ptr<QVPlayerProcess> myYTTask_;

    bool isStarted_ = false;
    bool isPaused_ = false;
    bool isWaitingCache_ = false;
    float currentPlaybackTime_ = 0;
    float duration_ = 0;
    int cacheFill_ = 0;  // percent, from the last status line
    float volumes_ = 0;
    float cacheBufferSizeInMB_ = -1;
    float videoSizeInMB_ = 0;
    std::string failure_;  // what the running player said of its failure
    std::string lastError_;
};
