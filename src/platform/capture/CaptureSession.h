// platform::capture::CaptureSession: takes pictures from the screen or a camera and sound from a
// sound input, shows them (preview frames, peak levels, the sound played back) and records them
// into a QuickTime movie. Inputs run from the moment they are set until they are replaced or
// removed; recordings start and stop within that, any number of times.
//
// Every operation and every handler runs on the main thread (the inputs read on threads of their
// own and hand over through the main run loop). A recording that ends, asked to or because
// writing failed, is reported once through the finished handler with its path and, on failure,
// the reason; a movie cut short stays playable up to the failure.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/CapturePresets.h"
#include "platform/graphics/PixelImage.h"

struct AVFrame;

namespace platform::capture {

class CaptureInput;
class MovieWriter;
class SoundPlayback;
struct PictureConversion;
struct SoundConversion;

// A part of the screen in pixels from its top-left corner.
struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

struct ScreenInput {
    ScreenArea area;
    double frameRateLimit = 24;  // below 1 counts as 1
    bool cursor = true;
    bool clickMarks = false;  // a ring at the pointer while a mouse button is down
};

// The frame slot of a movie at `rate` frames a second that a picture taken `seconds` into the
// recording fills, after the slot `lastSlot` (-1 before the first): the slot it was taken in,
// even when it came late, else the next free one while that lies at most one slot ahead of its
// time (pictures that come bunched after a stall). -1 when the picture is left out.
long long pictureSlot(double seconds, int rate, long long lastSlot);

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    using PreviewHandler = std::function<void(const PixelImage& frame)>;
    using LevelHandler = std::function<void(float peak)>;
    using MessageHandler = std::function<void(const std::string& message)>;
    using FinishedHandler = std::function<void(const std::string& path, const std::string& error)>;

    static std::shared_ptr<CaptureSession> create();
    // Stops the inputs; a running recording is finished and reported no more.
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    // --- inputs: one picture input (screen or camera) and one sound input at a time
    // False with the reason when it cannot start (no X display, Wayland, busy or missing device);
    // the previous picture input is gone either way.
    bool setScreenInput(const ScreenInput& input, std::string& error);
    bool setCameraInput(const std::string& uniqueId, std::string& error);
    void removePictureInput();
    // An empty id removes the sound input.
    bool setSoundInput(const std::string& uniqueId, std::string& error);
    void removeSoundInput();
    bool hasPictureInput() const { return picture_ != nullptr; }
    bool hasSoundInput() const { return sound_ != nullptr; }
    const std::string& cameraId() const { return cameraId_; }
    const std::string& soundInputId() const { return soundId_; }
    const ScreenInput& screenInput() const { return screen_; }

    // --- how pictures are recorded and shown
    void setPresetIndex(std::size_t index) { presetIndex_ = index; }
    std::size_t presetIndex() const { return presetIndex_; }
    // A camera's largest recorded size; zero for none. Applies from the next recording.
    void setMaximumSize(PixelSize size) { maximumSize_ = size; }
    PixelSize maximumSize() const { return maximumSize_; }
    void setPreviewMirrored(bool mirrored) { mirrored_ = mirrored; }
    // Sound played back at this volume (0 silences it); no output device keeps it silent.
    void setPlaybackVolume(float volume);
    bool playsBackSound() const;
    // The size a recording starting now would have; zero without a picture input.
    PixelSize recordingSize() const;

    void setPreviewHandler(PreviewHandler handler) { onPreview_ = std::move(handler); }
    void setLevelHandler(LevelHandler handler) { onLevel_ = std::move(handler); }
    // An input that stopped (a camera unplugged): the input is gone when this is called.
    void setInputFailedHandler(MessageHandler handler) { onInputFailed_ = std::move(handler); }
    void setFinishedHandler(FinishedHandler handler) { onFinished_ = std::move(handler); }

    // --- recording
    // False with the reason (no picture input, the file cannot be made).
    bool startRecording(const std::string& path, std::string& error);
    // Ends the recording at this instant and finishes the movie; the finished handler is told
    // from the main loop. Pictures and sound taken before this instant that are still on their
    // way from the inputs are waited for, at most one frame interval and a quarter of a second;
    // anything taken after it stays out. Nothing when idle.
    void stopRecording();
    bool isRecording() const { return recording_; }
    double recordedSeconds() const;

private:
    CaptureSession();
    // The opened screen or camera becomes the picture input, its frames going to the preview and
    // the movie.
    void startPicture(std::unique_ptr<CaptureInput> opened);
    void pictureArrived(AVFrame* frame, double captured);
    void soundArrived(AVFrame* frame, double captured);
    // Stops at this instant; with `keepInFlight`, first waits for what the inputs took before it.
    void endRecording(bool keepInFlight);
    // Called with recordingMutex_ held by an input that has handed over everything it took
    // before the stop instant.
    void inputCaughtUp(bool& caughtUp);
    void inputFailed(const CaptureInput* input, const std::string& reason);
    void writeFailed();
    void post(std::function<void(CaptureSession&)> work);
    double secondsSinceStart() const;

    std::weak_ptr<CaptureSession> self_;
    std::unique_ptr<CaptureInput> picture_;
    std::unique_ptr<CaptureInput> sound_;
    std::unique_ptr<PictureConversion> pictureConversion_;
    std::unique_ptr<SoundConversion> soundConversion_;
    std::unique_ptr<SoundPlayback> playback_;
    float playbackVolume_ = 0;
    bool screenPicture_ = false;
    ScreenInput screen_;
    std::string cameraId_;
    std::string soundId_;
    double pictureRate_ = 0;
    std::atomic<std::size_t> presetIndex_{2};
    std::atomic<bool> mirrored_{false};
    PixelSize maximumSize_;

    PreviewHandler onPreview_;
    LevelHandler onLevel_;
    MessageHandler onInputFailed_;
    FinishedHandler onFinished_;

    // The writer is shared with the input threads under this lock.
    mutable std::mutex recordingMutex_;
    std::unique_ptr<MovieWriter> writer_;
    std::string recordingPath_;
    std::chrono::steady_clock::time_point recordingStart_;
    double recordingStartSeconds_ = 0;  // the same on the steady clock's seconds
    long long lastPictureSlot_ = -1;
    // The stop instant on the steady clock's seconds (infinite while recording), and whether
    // each input has delivered everything taken before it.
    double stopSeconds_ = 0;
    bool picturesCaughtUp_ = false;
    bool soundCaughtUp_ = false;
    std::condition_variable caughtUpChanged_;
    std::atomic<bool> recording_{false};
    std::atomic<bool> writeFailurePosted_{false};
};

}  // namespace platform::capture
