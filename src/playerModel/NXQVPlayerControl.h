// NXQVPlayerControl: the preview player driver the main window plays the selected source with.
// The window follows it through the notifications below (posted with the driver as object, on
// the main thread) and places its view over the preview area.
//
// This class is the driver without a player: it never begins a playback and says so through
// canPlay(), so the window keeps its play controls disabled. NXQVPlayerProcessControl plays with
// the player program.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace platform {
class View;
}
class NXBasicMediaNode;

inline constexpr const char* NXQVPlayerControlPlaybackWillStart = "NXQVPlayerControlPlaybackWillStart ~_~";
inline constexpr const char* NXQVPlayerControlPlaybackDidStart = "NXQVPlayerControlPlaybackDidStart ~_~";
inline constexpr const char* NXQVPlayerControlPlaybackStatusChanged =
    "NXQVPlayerControlPlaybackStatusChanged #_#";
inline constexpr const char* NXQVPlayerControlPlaybackDurationAvailable =
    "NXQVPlayerControlPlaybackDurationAvailable >_<";
inline constexpr const char* NXQVPlayerControlDidVolumeChanged = "NXQVPlayerControlDidVolumeChanged @_@";
inline constexpr const char* NXQVPlayerControlWillExitFullScreenMode =
    "NXQVPlayerControlWillExitFullScreenMode =_=";
inline constexpr const char* NXQVPlayerControlPlaybackDidEnd = "NXQVPlayerControlPlaybackDidEnd ^_^";

class NXQVPlayerControl {
public:
    NXQVPlayerControl();
    virtual ~NXQVPlayerControl();
    NXQVPlayerControl(const NXQVPlayerControl&) = delete;
    NXQVPlayerControl& operator=(const NXQVPlayerControl&) = delete;

    // Whether this driver can play at all.
    virtual bool canPlay() const { return false; }

    virtual bool isPlayerBegin() const { return false; }
    virtual bool isPlayerStartedPlaying() const { return false; }
    virtual bool isPlayerPuased() const { return false; }
    // 1 while playing full screen.
    virtual int playbackMode() const { return 0; }

    // The view that shows the video; the window places it and shows it when playback starts.
    const std::shared_ptr<platform::View>& playbackView() const { return playbackView_; }
    // Moves and resizes the view unless the rectangle is the last one given.
    virtual void adjust(const platform::Rect& rect);

    virtual double currentPlaybackTime() const { return 0; }
    double videoDuration() const { return videoDuration_; }
    void setVideoDuration(double seconds) { videoDuration_ = seconds; }

    virtual void startPlaybackWithNode(const std::shared_ptr<NXBasicMediaNode>&) {}
    virtual void appendPlaybackItem(const std::shared_ptr<NXBasicMediaNode>&) {}
    virtual void stopPlay() {}
    virtual void pauseOrContinue() {}
    virtual void seekToDuration(double) {}
    // Negative volumes become 0.
    virtual void setVideoVolume(double volume);
    double currentQVPlayerVolume() const { return volume_; }
    virtual void getSnapshotAtCurrentTime() {}
    // The snapshot folder of the running player; empty when none runs.
    virtual std::string snapshotSavePath() const { return {}; }
    virtual void playbackVideoInFullScreenMode() {}
    virtual void exitFullScreenMode() {}
    // Ends every player process this driver started, waiting for them.
    virtual void terminatePlayers() {}
    // Why the last playback failed (the player missing, the source unreadable); empty when it
    // did not.
    virtual std::string lastErrorMessage() const { return {}; }

protected:
    std::shared_ptr<platform::View> playbackView_;
    double videoDuration_ = 0;
    double volume_ = 1.0;
    std::optional<platform::Rect> lastAdjust_;
};
