// NXQVPlayerView: the main preview's playback view, a black view that holds the video view. Full
// screen it serves as the whole screen: space pauses or continues, Escape leaves, the left and
// right arrows lower and raise the volume, and moving the mouse brings up the control bar along
// the bottom (NXQVPlayerControlBar), which fades out after six seconds without movement and then
// hides the pointer. The view decides nothing itself: it asks its delegate, the preview driver.
// Main thread only.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/kit/View.h"

class NXQVPlayerView;
class NXQVPlayerControlBar;

class NXQVPlayerViewDelegate {
public:
    virtual ~NXQVPlayerViewDelegate() = default;
    virtual double fullScreenModeRequestVideoDuration() { return 0; }
    virtual double fullScreenModeRequestVideoVolume() { return 0; }
    virtual double fullScreenModeRequestVideoCurrentPlaybackTime() { return 0; }
    virtual bool fullScreenModeRequestIsPaused() { return false; }
    virtual void fullScreenModeRequestPauseOrContinue(NXQVPlayerView*) {}
    virtual void fullScreenModeRequestSeek(NXQVPlayerView*, double) {}
    virtual void fullScreenModeRequestLouderVolume(NXQVPlayerView*) {}
    virtual void fullScreenModeRequestLowerVolume(NXQVPlayerView*) {}
    virtual void fullScreenModeRequestSetVolume(NXQVPlayerView*, float) {}
    virtual void fullScreenModeRequestExite(NXQVPlayerView*) {}
    // The bar comes up: the picture makes room for it.
    virtual void fullScreenModeWillShowControlBar() {}
    // The bar has gone: the picture takes the whole screen again.
    virtual void fullScreenModeDidHiddenControlBar() {}
};

class NXQVPlayerView : public platform::View {
public:
    static constexpr double kControlBarHeight = 15;
    // Seconds of the bar without movement: it fades at the sixth tick and goes at the seventh.
    static constexpr float kControlBarTicks = 6;

    explicit NXQVPlayerView(const platform::Rect& frame = {});
    ~NXQVPlayerView() override;

    // Not kept: the owner clears it before it goes.
    void setDelegate(NXQVPlayerViewDelegate* delegate) { delegate_ = delegate; }
    NXQVPlayerViewDelegate* delegate() const { return delegate_; }
    float timeMark() const { return timeMark_; }
    void setTimeMark(float mark) { timeMark_ = mark; }
    // The bar while it is up; null otherwise.
    NXQVPlayerControlBar* controlBar() const { return controlBar_.get(); }

    // The position, for the bar's slider; the window's playback timer sends it every second.
    void playbackTimerStep(double seconds);
    // Removes the bar at once, showing the pointer; leaving full screen does this.
    void exitFullScreenModeAndClean();
    // Hides the pointer until the mouse moves or the view leaves full screen.
    void hideCursor();

    // The bar's controls.
    void onDurationValueChange(platform::Control* sender);
    void onVolumeValueChange(platform::Control* sender);
    void onPauseAndPlayChange(platform::Control* sender);
    void onExitFullScreen(platform::Control* sender);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    bool isOpaque() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void keyDown(const platform::Event& event) override;
    void mouseMoved(const platform::Event& event) override;
    void timerStep();

private:
    void removeControlBar(bool showingCursor);
    void setCursorShown(bool shown);

    NXQVPlayerViewDelegate* delegate_ = nullptr;
    double timeRemember_ = 0;
    float timeMark_ = 0;
    platform::TimerId timerRcorder_ = 0;
    std::shared_ptr<NXQVPlayerControlBar> controlBar_;
    bool cursorHidden_ = false;
};
