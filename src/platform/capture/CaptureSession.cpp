/*
 * Runs one picture input and one sound input, and turns what they deliver into previews, levels,
 * playback and a movie. Calls on the main thread open and start the inputs; their callbacks,
 * pictureArrived and soundArrived, convert frames and write them to writer_ while it is set.
 * recordingMutex_ guards the writer and the start and stop instants that both callbacks compare
 * capture times with. Results return to the handlers through post. An input is stopped before the
 * conversion state its callback uses is dropped.
 */
#include "platform/capture/MediaCaptureSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/capture/CaptureDevices.h"
#include "platform/capture/CaptureInput.h"
#include "platform/capture/MovieWriter.h"
#include "platform/capture/SoundPlayback.h"
#include "platform/capture/X11Screen.h"
#include "platform/foundation/RunLoop.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::capture::media {

namespace {

constexpr int kSoundRate = 48000;
constexpr double kPreviewInterval = 1.0 / 15;
constexpr double kLevelInterval = 1.0 / 20;
constexpr PixelSize kPreviewBox{640, 400};
// How much longer than one frame interval a stop waits for pictures and sound still on their way.
constexpr double kStopMargin = 0.25;

// Frames in, frames of another size and form out; rebuilt when either side changes.
class Scaler {
public:
    ~Scaler() {
        sws_freeContext(context_);
        av_frame_free(&out_);
    }
    // The returned frame belongs to the scaler and is reused by the next call, so the caller must
    // not free it. Null means that the conversion could not be set up.
    AVFrame* convert(const AVFrame* in, PixelSize size, AVPixelFormat format) {
        const auto inFormat = static_cast<AVPixelFormat>(in->format);
        // Gives back the same context while sizes and formats stay the same, and otherwise frees
        // it and makes another, so the result must replace context_.
        context_ = sws_getCachedContext(context_, in->width, in->height, inFormat, size.width, size.height,
                                        format, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!context_) return nullptr;
        if (!out_ || out_->width != size.width || out_->height != size.height || out_->format != format) {
            av_frame_free(&out_);
            out_ = av_frame_alloc();
            out_->width = size.width;
            out_->height = size.height;
            out_->format = format;
            if (av_frame_get_buffer(out_, 0) < 0) return nullptr;
        }
        // The encoder may still hold the last picture: never draw over it.
        if (av_frame_make_writable(out_) < 0) return nullptr;
        sws_scale(context_, in->data, in->linesize, 0, in->height, out_->data, out_->linesize);
        return out_;
    }

private:
    SwsContext* context_ = nullptr;
    AVFrame* out_ = nullptr;
};

// The clock that recording start and stop instants are kept in, and that capture times are
// compared with.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// What the picture thread keeps between frames.
struct PictureConversion {
    // Two scalers, because the recorded and the preview picture differ in size and format: a
    // shared one would be rebuilt at each switch between them.
    Scaler recording;
    Scaler preview;
    PointerProbe pointer;
    double lastPreview = 0;
};

// What the sound thread keeps between frames.
struct SoundConversion {
    ~SoundConversion() { swr_free(&resampler); }
    SwrContext* resampler = nullptr;
    int inRate = 0, inFormat = -1;
    AVChannelLayout inLayout{};
    std::vector<float> left, right;
    double lastLevel = 0;
    // The loudest sample since the last level report, not just that of the latest frame.
    float peak = 0;
};

std::shared_ptr<CaptureSession> CaptureSession::create() {
    std::shared_ptr<CaptureSession> session(new CaptureSession());
    // self_ is weak: the session does not own itself, and work waiting in the main loop does not
    // keep it alive.
    session->self_ = session;
    return session;
}

CaptureSession::CaptureSession() = default;

// The inputs go first, then the writer is taken and finished directly instead of through
// endRecording, so that no finished handler is called for it.
CaptureSession::~CaptureSession() {
    removePictureInput();
    removeSoundInput();
    std::unique_ptr<MovieWriter> writer;
    {
        std::lock_guard lock(recordingMutex_);
        writer = std::move(writer_);
    }
    if (writer) writer->finish();
}

void CaptureSession::post(std::function<void(CaptureSession&)> work) {
    RunLoop::main().perform([weak = self_, work = std::move(work)] {
        // Work that comes up after the session is gone is dropped. While it runs, the locked
        // pointer keeps the session alive.
        if (auto session = weak.lock()) work(*session);
    });
}

bool CaptureSession::setScreenInput(const ScreenInput& input, std::string& error) {
    removePictureInput();
    if (std::string problem = screenCaptureProblem(); !problem.empty()) {
        error = problem;
        return false;
    }
    const PixelSize screen = screenPixelSize();
    ScreenArea area = input.area;
    if (area.width <= 0 || area.height <= 0) area = {0, 0, screen.width, screen.height};
    // The corner stays at least 2 pixels inside the right and bottom edges, so that on a screen of
    // 2 pixels or more the upper bounds for width and height below are never under 2, as
    // std::clamp requires. On a 1920 wide screen, x 1900 with width 100 becomes x 1900 with width
    // 20.
    area.x = std::clamp(area.x, 0, std::max(0, screen.width - 2));
    area.y = std::clamp(area.y, 0, std::max(0, screen.height - 2));
    area.width = std::clamp(area.width, 2, screen.width - area.x);
    area.height = std::clamp(area.height, 2, screen.height - area.y);
    const int rate = frameRateLimit(input.frameRateLimit);
    DeviceSource source{"x11grab",
                        screenDisplayName(),
                        {{"video_size", std::to_string(area.width) + "x" + std::to_string(area.height)},
                         {"grab_x", std::to_string(area.x)},
                         {"grab_y", std::to_string(area.y)},
                         {"framerate", std::to_string(rate)},
                         {"draw_mouse", input.cursor ? "1" : "0"}}};
    auto opened = std::make_unique<CaptureInput>(CaptureInput::Media::Picture);
    if (std::string reason; !opened->open(source, reason)) {
        error = "The screen cannot be recorded: " + reason;
        return false;
    }
    screen_ = input;
    // The area and rate really used are kept, not those asked for. pictureArrived needs the
    // clamped corner to place click marks, so this is set before the input starts.
    screen_.area = area;
    screen_.frameRateLimit = rate;
    screenPicture_ = true;
    pictureRate_ = rate;
    startPicture(std::move(opened));
    return true;
}

bool CaptureSession::setCameraInput(const std::string& uniqueId, std::string& error) {
    removePictureInput();
    const auto device = deviceWithUniqueId(uniqueId);
    const auto source = sourceForDevice(uniqueId);
    if (!device || !source || device->kind != DeviceKind::Camera) {
        error = "The camera is not connected.";
        return false;
    }
    auto opened = std::make_unique<CaptureInput>(CaptureInput::Media::Picture);
    if (std::string reason; !opened->open(*source, reason)) {
        error = "The camera \"" + device->name + "\" cannot be opened: " + reason;
        return false;
    }
    screenPicture_ = false;
    cameraId_ = uniqueId;
    // An input that reports no rate of at least 1 counts as 30 frames a second; startRecording
    // takes the movie's rate from here.
    pictureRate_ = opened->frameRate() >= 1 ? opened->frameRate() : 30;
    startPicture(std::move(opened));
    return true;
}

void CaptureSession::startPicture(std::unique_ptr<CaptureInput> opened) {
    // Must exist before start, since pictureArrived dereferences it without a check.
    pictureConversion_ = std::make_unique<PictureConversion>();
    picture_ = std::move(opened);
    // The input's address goes along with a failure, so that inputFailed can tell this input from
    // one set later.
    picture_->start(
        [this](AVFrame* frame, double captured) { pictureArrived(frame, captured); },
        [this, input = picture_.get()](const std::string& reason) { inputFailed(input, reason); });
}

void CaptureSession::removePictureInput() {
    // Stopped before the conversion state goes, because the picture callback works in it.
    if (picture_) picture_->stop();
    picture_.reset();
    pictureConversion_.reset();
    cameraId_.clear();
    screenPicture_ = false;
}

bool CaptureSession::setSoundInput(const std::string& uniqueId, std::string& error) {
    removeSoundInput();
    if (uniqueId.empty()) return true;
    const auto device = deviceWithUniqueId(uniqueId);
    const auto source = sourceForDevice(uniqueId);
    if (!device || !source || device->kind != DeviceKind::SoundInput) {
        error = "The sound input is not connected.";
        return false;
    }
    auto opened = std::make_unique<CaptureInput>(CaptureInput::Media::Sound);
    if (std::string reason; !opened->open(*source, reason)) {
        error = "The sound input \"" + device->name + "\" cannot be opened: " + reason;
        return false;
    }
    soundId_ = uniqueId;
    soundConversion_ = std::make_unique<SoundConversion>();
    // The player is made before the sound input starts, as soundArrived reads playback_ without a
    // lock. With the volume at 0 none is made until setPlaybackVolume needs it.
    if (playbackVolume_ > 0 && !playback_) playback_ = std::make_unique<SoundPlayback>(kSoundRate);
    sound_ = std::move(opened);
    sound_->start([this](AVFrame* frame, double captured) { soundArrived(frame, captured); },
                  [this, input = sound_.get()](const std::string& reason) { inputFailed(input, reason); });
    return true;
}

void CaptureSession::removeSoundInput() {
    if (sound_) sound_->stop();
    sound_.reset();
    soundConversion_.reset();
    soundId_.clear();
}

void CaptureSession::setPlaybackVolume(float volume) {
    playbackVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (playbackVolume_ > 0 && !playback_) {
        // The sound thread reads the player: make it while no sound is read.
        const std::string id = soundId_;
        // This clears soundId_, hence the copy taken first. Setting the same id again below
        // restarts the input, which then finds the new player.
        removeSoundInput();
        playback_ = std::make_unique<SoundPlayback>(kSoundRate);
        std::string ignored;
        if (!id.empty()) setSoundInput(id, ignored);
    }
    if (playback_) playback_->setVolume(playbackVolume_);
}

bool CaptureSession::playsBackSound() const {
    return playback_ && !playback_->isSilent() && playbackVolume_ > 0;
}

PixelSize CaptureSession::recordingSize() const {
    if (!picture_) return {};
    PixelSize size = recordedSize(capturePresetAt(presetIndex_), {picture_->width(), picture_->height()});
    if (!screenPicture_ && maximumSize_.width > 0 && maximumSize_.height > 0) {
        // The camera's limit is applied as a second box to the size the preset gave, so the
        // smaller of the two wins: 1920 × 1080 under High with a limit of 960 × 540 records 960 ×
        // 540. Screen recordings ignore the limit.
        const CapturePreset limit{"", false, maximumSize_};
        size = recordedSize(limit, size);
    }
    return size;
}

bool CaptureSession::startRecording(const std::string& path, std::string& error) {
    if (recording_) {
        error = "A recording is already running.";
        return false;
    }
    if (!picture_) {
        error = "There is nothing to record: no screen or camera is chosen.";
        return false;
    }
    MovieWriter::Settings settings;
    settings.path = path;
    settings.size = recordingSize();
    // Slots are counted in whole frames a second, so 29.97 becomes 30.
    settings.frameRate = std::max(1, static_cast<int>(std::lround(pictureRate_)));
    // Fixed for the whole movie: sound from an input added during a recording that began without
    // one is not written.
    settings.sound = sound_ != nullptr;
    settings.sampleRate = kSoundRate;
    // Made before the lock is taken, so that creating the file does not hold up the input threads.
    auto writer = MovieWriter::create(settings, error);
    if (!writer) return false;
    std::lock_guard lock(recordingMutex_);
    writer_ = std::move(writer);
    recordingPath_ = path;
    recordingStart_ = std::chrono::steady_clock::now();
    recordingStartSeconds_ = std::chrono::duration<double>(recordingStart_.time_since_epoch()).count();
    writeFailurePosted_ = false;
    // One before the first slot, so that the first picture can take slot 0.
    lastPictureSlot_ = -1;
    // No stop is set yet: capture times compare as earlier than infinity until endRecording puts
    // the real instant here.
    stopSeconds_ = std::numeric_limits<double>::infinity();
    recording_ = true;
    return true;
}

// Gives the frame number for a picture taken that many seconds into the recording, or -1 to drop
// it. Numbers always rise, and a picture may be pushed at most one slot ahead of its time. At rate
// 30, 0.05 s is 1.5 slots: after slot 0 it gets 1, after slot 1 it gets 2, and after slot 2 it is
// dropped, as 3 exceeds 2.5. After a pause the number jumps ahead, leaving the missed slots empty.
long long pictureSlot(double seconds, int rate, long long lastSlot) {
    // Pictures come when their slot begins or somewhat after it, never before: one taken up to
    // nine tenths of a slot late still belongs to it.
    constexpr double kLateness = 0.9;
    const double exact = seconds * rate;
    const long long slot = std::max(lastSlot + 1, static_cast<long long>(std::ceil(exact - kLateness)));
    return slot <= exact + 1 ? slot : -1;
}

void CaptureSession::stopRecording() {
    endRecording(true);
}

void CaptureSession::endRecording(bool keepInFlight) {
    std::unique_ptr<MovieWriter> writer;
    std::string path;
    {
        std::unique_lock lock(recordingMutex_);
        // A second end, such as one posted by writeFailed after a stop, finds nothing to do.
        if (!recording_) return;
        recording_ = false;
        stopSeconds_ = steadySeconds();
        if (keepInFlight) {
            // An input that stopped delivering is not waited for beyond the grace.
            picturesCaughtUp_ = picture_ == nullptr;
            soundCaughtUp_ = sound_ == nullptr || !writer_->settings().sound;
            // At 25 frames a second this is 0.04 + 0.25 = 0.29 s.
            const std::chrono::duration<double> grace(1.0 / writer_->settings().frameRate + kStopMargin);
            // The wait releases the mutex and writer_ is still set, so the input threads go on
            // writing what was taken before the stop instant. A write failure ends the wait early.
            caughtUpChanged_.wait_for(
                lock, grace, [this] { return writeFailurePosted_ || (picturesCaughtUp_ && soundCaughtUp_); });
        }
        // Once the writer is taken under the lock, the callbacks find none and write nothing more,
        // so finish can run without the lock.
        writer = std::move(writer_);
        path = recordingPath_;
    }
    std::string error = writer->finish();
    if (!error.empty() && writer->picturesKept() == 0) {
        // A movie without a single picture that plays is no recording: it goes.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        error += " Nothing was recorded.";
    } else if (!error.empty()) {
        error += " What was recorded before stays in the movie.";
    }
    // Posted even though this runs on the main thread, so that the handler is called after
    // stopRecording has returned.
    post([path, error](CaptureSession& session) {
        if (session.onFinished_) session.onFinished_(path, error);
    });
}

double CaptureSession::secondsSinceStart() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - recordingStart_).count();
}

double CaptureSession::recordedSeconds() const {
    std::lock_guard lock(recordingMutex_);
    return recording_ ? secondsSinceStart() : 0;
}

void CaptureSession::writeFailed() {
    // The exchange lets the first failure through alone, so that a run of failing frames posts one
    // end.
    if (writeFailurePosted_.exchange(true)) return;
    caughtUpChanged_.notify_all();
    // The callbacks call this with recordingMutex_ held, and endRecording locks it too: a direct
    // call would deadlock.
    post([](CaptureSession& session) { session.endRecording(false); });
}

// Called with recordingMutex_ held, which guards the flags that endRecording waits on.
void CaptureSession::inputCaughtUp(bool& caughtUp) {
    if (caughtUp) return;
    caughtUp = true;
    caughtUpChanged_.notify_all();
}

void CaptureSession::inputFailed(const CaptureInput* input, const std::string& reason) {
    post([input, reason](CaptureSession& session) {
        // A failure of an input replaced since then is old news.
        const bool picture = input == session.picture_.get();
        if (!picture && input != session.sound_.get()) return;
        const std::string what =
            picture ? (session.screenPicture_ ? "The screen" : "The camera") : "The sound input";
        if (picture) {
            // Ended without waiting, as no more pictures will come. When the sound input fails
            // instead, the recording goes on with pictures.
            session.endRecording(false);
            session.removePictureInput();
        } else {
            session.removeSoundInput();
        }
        if (session.onInputFailed_) session.onInputFailed_(what + " stopped: " + reason);
    });
}

void CaptureSession::pictureArrived(AVFrame* frame, double captured) {
    PictureConversion& conversion = *pictureConversion_;
    if (screenPicture_ && screen_.clickMarks && frame->format == AV_PIX_FMT_BGR0) {
        PointerProbe::State pointer;
        // The frame's buffer may be shared, so it is made writable before the ring is drawn into
        // it.
        if (conversion.pointer.query(pointer) && pointer.buttonDown && av_frame_make_writable(frame) >= 0) {
            // The pointer is in screen coordinates and the frame starts at the area's corner: x
            // 500 with an area at 400 lands at 100.
            drawClickMark(frame->data[0], frame->linesize[0], frame->width, frame->height,
                          pointer.x - screen_.area.x, pointer.y - screen_.area.y);
        }
    }
    {
        std::lock_guard lock(recordingMutex_);
        // Frames taken before the start belong to no recording.
        if (writer_ && !writeFailurePosted_ && captured >= recordingStartSeconds_ - 0.02) {
            const int rate = writer_->settings().frameRate;
            // With a stop 2 s in at rate 30 the limit below is slot 60, so 59 is the last one
            // written.
            long long pts = captured < stopSeconds_
                                ? pictureSlot(captured - recordingStartSeconds_, rate, lastPictureSlot_)
                                : -1;
            // The movie ends at the stop instant: a slot beginning there or later is not in it,
            // and pictures come in order, so none that follows is either.
            if (captured >= stopSeconds_ || pts >= (stopSeconds_ - recordingStartSeconds_) * rate) {
                pts = -1;
                inputCaughtUp(picturesCaughtUp_);
            }
            if (pts >= 0) {
                lastPictureSlot_ = pts;
                AVFrame* picture =
                    conversion.recording.convert(frame, writer_->settings().size, AV_PIX_FMT_YUV420P);
                if (!picture || !writer_->writePicture(picture, pts)) writeFailed();
            }
        }
    }
    const double now = steadySeconds();
    // At most 15 previews a second; the frames between them have already been offered to the
    // recording above.
    if (!onPreview_ || now - conversion.lastPreview < kPreviewInterval) return;
    conversion.lastPreview = now;
    const PixelSize size = recordedSize({"", false, kPreviewBox}, {frame->width, frame->height});
    AVFrame* rgba = conversion.preview.convert(frame, size, AV_PIX_FMT_RGBA);
    if (!rgba) return;
    PixelImage image(size.width, size.height);
    const bool mirrored = mirrored_;
    for (int y = 0; y < size.height; ++y) {
        const std::uint8_t* from = rgba->data[0] + y * rgba->linesize[0];
        // Rows are stored bottom first: of 360 rows, row 0 goes to row 359.
        std::uint8_t* to = image.bytes() + static_cast<std::size_t>(size.height - 1 - y) * size.width * 4;
        if (!mirrored) {
            std::memcpy(to, from, static_cast<std::size_t>(size.width) * 4);
            // The image is made opaque whatever alpha the conversion left.
            for (int x = 0; x < size.width; ++x) to[x * 4 + 3] = 255;
            continue;
        }
        for (int x = 0; x < size.width; ++x) {
            // Pixels are taken from the right end of the row, three colour bytes each; alpha is
            // set apart.
            std::memcpy(to + x * 4, from + (size.width - 1 - x) * 4, 3);
            to[x * 4 + 3] = 255;
        }
    }
    post([image = std::move(image)](CaptureSession& session) {
        // The input may have been removed while this waited, and its last picture must not show up
        // afterwards.
        if (session.onPreview_ && session.picture_) session.onPreview_(image);
    });
}

void CaptureSession::soundArrived(AVFrame* frame, double captured) {
    SoundConversion& c = *soundConversion_;
    // Made on the first frame and again whenever the input changes its rate, sample format or
    // channel layout.
    if (!c.resampler || c.inRate != frame->sample_rate || c.inFormat != frame->format ||
        av_channel_layout_compare(&c.inLayout, &frame->ch_layout) != 0) {
        swr_free(&c.resampler);
        AVChannelLayout stereo{};
        av_channel_layout_default(&stereo, 2);
        if (swr_alloc_set_opts2(&c.resampler, &stereo, AV_SAMPLE_FMT_FLTP, kSoundRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(c.resampler) < 0) {
            // Leaves the resampler null, so this frame is dropped and the next one tries again.
            swr_free(&c.resampler);
            return;
        }
        c.inRate = frame->sample_rate;
        c.inFormat = frame->format;
        av_channel_layout_uninit(&c.inLayout);
        av_channel_layout_copy(&c.inLayout, &frame->ch_layout);
    }
    // An upper bound that includes samples held back inside the resampler; swr_convert returns the
    // real count, which the rest of the method uses.
    const int room = swr_get_out_samples(c.resampler, frame->nb_samples);
    if (room <= 0) return;
    c.left.resize(room);
    c.right.resize(room);
    std::uint8_t* planes[2] = {reinterpret_cast<std::uint8_t*>(c.left.data()),
                               reinterpret_cast<std::uint8_t*>(c.right.data())};
    const int count = swr_convert(c.resampler, planes, room,
                                  const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) c.peak = std::max({c.peak, std::fabs(c.left[i]), std::fabs(c.right[i])});
    // Outside the lock and the recording check: sound is played back whether or not a movie is
    // being written.
    if (playback_) playback_->play(c.left.data(), c.right.data(), count);
    {
        std::lock_guard lock(recordingMutex_);
        if (writer_ && writer_->settings().sound && !writeFailurePosted_) {
            // Only the samples taken between the start and the stop instant go in, in step with
            // the pictures.
            const auto sampleAt = [&](double seconds) {
                // captured is the time of the block's first sample. A start 10 ms later gives
                // index 480, one before the block gives 0, and one after its end gives count.
                return static_cast<int>(
                    std::clamp(std::lround((seconds - captured) * kSoundRate), 0L, static_cast<long>(count)));
            };
            const int first = sampleAt(recordingStartSeconds_);
            int end = count;
            // Also keeps sampleAt away from the infinite stop time of a running recording, which
            // could not be rounded to a sample.
            if (captured + static_cast<double>(count) / kSoundRate >= stopSeconds_) {
                end = sampleAt(stopSeconds_);
                inputCaughtUp(soundCaughtUp_);
            }
            // A block taken wholly before the start has first equal to count, so nothing is
            // written.
            if (end > first &&
                !writer_->writeSound(c.left.data() + first, c.right.data() + first, end - first))
                writeFailed();
        }
    }
    const double now = steadySeconds();
    if (now - c.lastLevel < kLevelInterval) return;
    c.lastLevel = now;
    // Samples may exceed full scale, so the reported level is capped at 1.
    const float peak = std::min(1.0f, c.peak);
    c.peak = 0;
    post([peak](CaptureSession& session) {
        if (session.onLevel_ && session.sound_) session.onLevel_(peak);
    });
}

}  // namespace platform::capture::media
