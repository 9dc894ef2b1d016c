// DNScreenRecorder: the capture engine of the screen recorder. It holds one capture session that
// takes the main screen (or a region of it, at a frame-rate limit, with the pointer and with
// click marks) and at most one sound input, shows the live picture in a preview view and records
// into QuickTime movies. The screen recorder window makes one when its window has come in, is its
// delegate and drives it; the engine knows nothing of settings, file names or windows.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/capture/CaptureSession.h"
#include "platform/graphics/Geometry.h"

class DNCapturePreviewView;
class DNScreenRecorder;

class DNScreenRecorderDelegate {
public:
    virtual ~DNScreenRecorderDelegate() = default;
    // A recording ended: `error` is empty when the movie is complete, else why it is not.
    virtual void screenRecorder_didFinishRecordingToOutputFile(DNScreenRecorder* recorder,
                                                               const std::string& path,
                                                               const std::string& error) = 0;
    // An input stopped by itself (the display went away, a sound input was unplugged).
    virtual void screenRecorder_inputDidFail(DNScreenRecorder* recorder, const std::string& message) {
        (void)recorder;
        (void)message;
    }
};

class DNScreenRecorder : public std::enable_shared_from_this<DNScreenRecorder> {
public:
    // Builds the session on the whole main screen; null with the reason when the screen cannot be
    // captured here (no X display, a Wayland session).
    static std::shared_ptr<DNScreenRecorder> create(std::string& error);
    ~DNScreenRecorder();

    void setDelegate(std::weak_ptr<DNScreenRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
    void addCaptureVideoPreview(const std::shared_ptr<DNCapturePreviewView>& view);
    void setSessionPreset(std::size_t presetIndex);
    // Below 1 counts as 1; whole frames a second.
    void setMaxScreenInputFramerate(double framesPerSecond);
    void setCaptureMouseClicks(bool marks);
    // The region in points of the main screen, from its own lower-left corner (as the area
    // selector over it gives it); a zero rectangle means the whole screen. False with the reason
    // when the screen cannot be taken.
    bool addDislayInputTocaptureSession_cropRect(const platform::Rect& cropRect, std::string& error);
    // An empty id removes the sound input: the next recording has no sound.
    bool setAudioDevice(const std::string& uniqueId, std::string& error);

    bool startRecord(const std::string& path, std::string& error);
    void stopRecord();
    bool isRecording() const;

    // The screen input as it runs: the area in pixels from the screen's top-left corner.
    const platform::capture::ScreenInput& screenInput() const;
    platform::capture::CaptureSession& session() { return *captureSession_; }
    // The pixels of the X screen (from the root window's top-left, y down) that show `region`
    // (points from the lower-left corner of a screen placed at `desktopFrame`, y up), cut to that
    // screen; an empty region, or one wholly off the screen, is the whole screen.
    static platform::capture::ScreenArea screenAreaForRegion(const platform::Rect& region,
                                                             const platform::Rect& desktopFrame,
                                                             double scale);
    static platform::capture::ScreenArea mainScreenArea(const platform::Rect& region);

private:
    DNScreenRecorder() = default;
    bool restartScreenInput(std::string& error);

    std::shared_ptr<platform::capture::CaptureSession> captureSession_;
    std::weak_ptr<DNScreenRecorderDelegate> delegate_;
    std::weak_ptr<DNCapturePreviewView> preview_;
    platform::capture::ScreenInput wanted_;
};
