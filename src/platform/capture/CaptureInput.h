// platform::capture::CaptureInput: one opened device (screen, camera, sound input or test source)
// read on a thread of its own. Each decoded frame goes to the frame handler on that thread; when
// the device stops answering (unplugged, the server gone) the failure handler gets the reason
// once, on that thread, and reading ends. Opening happens in open(), on the caller's thread, so
// a device that cannot be opened (missing, busy, refused) is reported there. stop() ends the
// thread and waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/capture/CaptureDevices.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;

namespace platform::capture {

class CaptureInput {
public:
    enum class Media { Picture, Sound };
    // `captured`: when the device took the frame, in seconds of the steady clock, read from the
    // frame's own timestamp so that a late reader does not move it.
    using FrameHandler = std::function<void(AVFrame* frame, double captured)>;
    using FailureHandler = std::function<void(const std::string& reason)>;

    explicit CaptureInput(Media media);
    ~CaptureInput();
    CaptureInput(const CaptureInput&) = delete;
    CaptureInput& operator=(const CaptureInput&) = delete;

    // Opens the source and its decoder; false with the reason in `error`.
    bool open(const DeviceSource& source, std::string& error);
    // Starts reading; the handlers stay in use until stop() returns.
    void start(FrameHandler onFrame, FailureHandler onFailure);
    void stop();

    // After open: the picture's size and frame rate (0 when the source does not say), or the
    // sound's sample rate.
    int width() const;
    int height() const;
    double frameRate() const;
    int sampleRate() const;

private:
    void run();
    double capturedAt(const AVFrame* frame);

    Media media_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
    double clockOffset_ = 0;  // steady seconds minus the source's timestamp seconds
    bool hasClockOffset_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    FrameHandler onFrame_;
    FailureHandler onFailure_;
};

}  // namespace platform::capture
