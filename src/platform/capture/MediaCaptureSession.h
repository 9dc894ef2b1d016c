// platform::capture::media::CaptureSession: the capture session that the capture library makes
// (platform::capture::CaptureSession tells what it does), and the rule by which it fills the
// movie's frame slots.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/capture/CaptureSession.h"

struct AVFrame;

namespace platform::capture {

class CaptureInput;
class MovieWriter;
class SoundPlayback;

}  // namespace platform::capture

namespace platform::capture::media {

struct PictureConversion;
struct SoundConversion;

// The frame slot of a movie at `rate` frames a second that a picture taken `seconds` into the
// recording fills, after the slot `lastSlot` (-1 before the first): the slot it was taken in,
// even when it came late, else the next free one while that lies at most one slot ahead of its
// time (pictures that come bunched after a stall). -1 when the picture is left out.
long long pictureSlot(double seconds, int rate, long long lastSlot);

class CaptureSession final : public capture::CaptureSession,
                             public std::enable_shared_from_this<CaptureSession> {
public:
    // A session made here, in the library: what its entry point hands to capture::CaptureSession::create().
    static std::shared_ptr<CaptureSession> create();
    ~CaptureSession() override;
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    bool setScreenInput(const ScreenInput& input, std::string& error) override;
    bool setCameraInput(const std::string& uniqueId, std::string& error) override;
    void removePictureInput() override;
    bool setSoundInput(const std::string& uniqueId, std::string& error) override;
    void removeSoundInput() override;
    bool hasPictureInput() const override { return picture_ != nullptr; }
    bool hasSoundInput() const override { return sound_ != nullptr; }
    const std::string& cameraId() const override { return cameraId_; }
    const std::string& soundInputId() const override { return soundId_; }
    const ScreenInput& screenInput() const override { return screen_; }

    void setPresetIndex(std::size_t index) override { presetIndex_ = index; }
    std::size_t presetIndex() const override { return presetIndex_; }
    void setMaximumSize(PixelSize size) override { maximumSize_ = size; }
    PixelSize maximumSize() const override { return maximumSize_; }
    void setPreviewMirrored(bool mirrored) override { mirrored_ = mirrored; }
    void setPlaybackVolume(float volume) override;
    bool playsBackSound() const override;
    PixelSize recordingSize() const override;

    void setPreviewHandler(PreviewHandler handler) override { onPreview_ = std::move(handler); }
    void setLevelHandler(LevelHandler handler) override { onLevel_ = std::move(handler); }
    void setInputFailedHandler(MessageHandler handler) override { onInputFailed_ = std::move(handler); }
    void setFinishedHandler(FinishedHandler handler) override { onFinished_ = std::move(handler); }

    bool startRecording(const std::string& path, std::string& error) override;
    void stopRecording() override;
    bool isRecording() const override { return recording_; }
    double recordedSeconds() const override;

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

}  // namespace platform::capture::media
