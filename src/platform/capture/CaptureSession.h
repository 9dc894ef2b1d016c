// platform::capture::CaptureSession: takes pictures from the screen or a camera and sound from a
// sound input, shows them (preview frames, peak levels, the sound played back) and records them
// into a QuickTime movie. Inputs run from the moment they are set until they are replaced or
// removed; recordings start and stop within that, any number of times.
//
// Every operation and every handler runs on the main thread (the inputs read on threads of their
// own and hand over through the main run loop). A recording that ends, asked to or because
// writing failed, is reported once through the finished handler with its path and, on failure,
// the reason; a movie cut short stays playable up to the failure.
//
// The session is made and runs in the capture library (CaptureLibrary.h), which create() loads:
// the program reaches it through this interface only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/capture/CapturePresets.h"
#include "platform/graphics/PixelImage.h"

namespace platform::capture {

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

class CaptureSession {
public:
    using PreviewHandler = std::function<void(const PixelImage& frame)>;
    using LevelHandler = std::function<void(float peak)>;
    using MessageHandler = std::function<void(const std::string& message)>;
    using FinishedHandler = std::function<void(const std::string& path, const std::string& error)>;

    // Loads the capture library on the first call; throws std::runtime_error with the reason when
    // it cannot be loaded (a broken installation).
    static std::shared_ptr<CaptureSession> create();
    // Stops the inputs; a running recording is finished and reported no more.
    virtual ~CaptureSession() = default;

    // --- inputs: one picture input (screen or camera) and one sound input at a time
    // False with the reason when it cannot start (no X display, Wayland, busy or missing device);
    // the previous picture input is gone either way.
    virtual bool setScreenInput(const ScreenInput& input, std::string& error) = 0;
    virtual bool setCameraInput(const std::string& uniqueId, std::string& error) = 0;
    virtual void removePictureInput() = 0;
    // An empty id removes the sound input.
    virtual bool setSoundInput(const std::string& uniqueId, std::string& error) = 0;
    virtual void removeSoundInput() = 0;
    virtual bool hasPictureInput() const = 0;
    virtual bool hasSoundInput() const = 0;
    virtual const std::string& cameraId() const = 0;
    virtual const std::string& soundInputId() const = 0;
    virtual const ScreenInput& screenInput() const = 0;

    // --- how pictures are recorded and shown
    virtual void setPresetIndex(std::size_t index) = 0;
    virtual std::size_t presetIndex() const = 0;
    // A camera's largest recorded size; zero for none. Applies from the next recording.
    virtual void setMaximumSize(PixelSize size) = 0;
    virtual PixelSize maximumSize() const = 0;
    virtual void setPreviewMirrored(bool mirrored) = 0;
    // Sound played back at this volume (0 silences it); no output device keeps it silent.
    virtual void setPlaybackVolume(float volume) = 0;
    virtual bool playsBackSound() const = 0;
    // The size a recording starting now would have; zero without a picture input.
    virtual PixelSize recordingSize() const = 0;

    virtual void setPreviewHandler(PreviewHandler handler) = 0;
    virtual void setLevelHandler(LevelHandler handler) = 0;
    // An input that stopped (a camera unplugged): the input is gone when this is called.
    virtual void setInputFailedHandler(MessageHandler handler) = 0;
    virtual void setFinishedHandler(FinishedHandler handler) = 0;

    // --- recording
    // False with the reason (no picture input, the file cannot be made).
    virtual bool startRecording(const std::string& path, std::string& error) = 0;
    // Ends the recording at this instant and finishes the movie; the finished handler is told
    // from the main loop. Pictures and sound taken before this instant that are still on their
    // way from the inputs are waited for, at most one frame interval and a quarter of a second;
    // anything taken after it stays out. Nothing when idle.
    virtual void stopRecording() = 0;
    virtual bool isRecording() const = 0;
    virtual double recordedSeconds() const = 0;
};

}  // namespace platform::capture
