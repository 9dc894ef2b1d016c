/*
 * Opens a device through libavformat, decodes its best picture or sound stream and passes the
 * frames on with steady-clock times. The order is open, start, stop: open fills format_, decoder_
 * and stream_, and the reading thread then uses them until stop has joined it. The atomic
 * stopping_ links the two threads, ending both the read loop and a libav call that is blocked.
 */
#include "platform/capture/CaptureInput.h"

#include <chrono>

#include "platform/capture/DeviceFormats.h"
#include "platform/capture/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/time.h>
}

namespace platform::capture {

namespace {

// A non-zero result makes libav abandon a blocking call, so stop() need not wait for a silent
// device to send something.
int interruptWhenStopping(void* flag) {
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

CaptureInput::CaptureInput(Media media) : media_(media) {}

CaptureInput::~CaptureInput() {
    // The thread must be gone before the decoder and the format context it reads from are freed.
    stop();
    avcodec_free_context(&decoder_);
    if (format_) avformat_close_input(&format_);
}

bool CaptureInput::open(const DeviceSource& source, std::string& error) {
    registerDeviceFormats();
    const AVInputFormat* input = av_find_input_format(source.format.c_str());
    if (!input) {
        error = "The capture input \"" + source.format + "\" is not available.";
        return false;
    }
    format_ = avformat_alloc_context();
    // libav keeps the address of stopping_, which stays valid because the object can be neither
    // copied nor moved.
    format_->interrupt_callback = AVIOInterruptCB{&interruptWhenStopping, &stopping_};
    AVDictionary* options = nullptr;
    for (const auto& [key, value] : source.options) av_dict_set(&options, key.c_str(), value.c_str(), 0);
    int result = avformat_open_input(&format_, source.url.c_str(), input, &options);
    av_dict_free(&options);
    // A failed avformat_open_input frees the context and sets format_ to null. After the later
    // failures the destructor does the freeing.
    if (result < 0) {
        error = libavErrorText(result);
        return false;
    }
    format_->max_analyze_duration = 0;
    if ((result = avformat_find_stream_info(format_, nullptr)) < 0) {
        error = libavErrorText(result);
        return false;
    }
    const AVMediaType type = media_ == Media::Picture ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, type, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) {
        error = media_ == Media::Picture ? "The device gives no picture." : "The device gives no sound.";
        return false;
    }
    decoder_ = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar);
    if ((result = avcodec_open2(decoder_, codec, nullptr)) < 0) {
        error = libavErrorText(result);
        return false;
    }
    return true;
}

void CaptureInput::start(FrameHandler onFrame, FailureHandler onFailure) {
    // The handlers are stored before the thread exists, so run() sees them without a lock. An
    // earlier thread must have been joined by stop() first, as assigning over a running
    // std::thread ends the program.
    onFrame_ = std::move(onFrame);
    onFailure_ = std::move(onFailure);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void CaptureInput::stop() {
    stopping_ = true;
    // Handlers run on the thread being joined, so they must not call stop() themselves.
    if (thread_.joinable()) thread_.join();
}

int CaptureInput::width() const {
    return decoder_ ? decoder_->width : 0;
}
int CaptureInput::height() const {
    return decoder_ ? decoder_->height : 0;
}
int CaptureInput::sampleRate() const {
    return decoder_ ? decoder_->sample_rate : 0;
}

double CaptureInput::frameRate() const {
    if (!format_ || stream_ < 0) return 0;
    // An unknown rate such as 0/0 gives 0, avoiding a division by zero; 30000/1001 gives about
    // 29.97.
    const AVRational rate = format_->streams[stream_]->avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
}

double CaptureInput::capturedAt(const AVFrame* frame) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const long long stamp = frame->best_effort_timestamp;
    if (stamp == AV_NOPTS_VALUE) return now;
    const double seconds = stamp * av_q2d(format_->streams[stream_]->time_base);
    // A source whose clock jumps (or runs ahead of ours) is taken up again from now.
    if (!hasClockOffset_ || seconds + clockOffset_ > now || now - (seconds + clockOffset_) > 2.0) {
        clockOffset_ = now - seconds;
        hasClockOffset_ = true;
    }
    return seconds + clockOffset_;
}

void CaptureInput::run() {
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::string failure;
    while (!stopping_) {
        const int result = av_read_frame(format_, packet);
        if (result == AVERROR(EAGAIN)) {
            // Waits 2 ms when the device has nothing ready, so the loop does not spin.
            av_usleep(2000);
            continue;
        }
        if (result < 0) {
            // A read interrupted by stop() also returns an error, which must not be reported as a
            // device failure.
            if (!stopping_)
                failure = result == AVERROR_EOF ? "The device stopped sending." : libavErrorText(result);
            break;
        }
        if (packet->stream_index == stream_ && avcodec_send_packet(decoder_, packet) >= 0) {
            // One packet may yield no frame or several, so the decoder is drained before the next
            // read. A packet it rejects is dropped and reading goes on.
            while (avcodec_receive_frame(decoder_, frame) >= 0) {
                onFrame_(frame, capturedAt(frame));
                // The frame's data is released as soon as the handler returns; a handler that
                // needs it longer must take its own reference.
                av_frame_unref(frame);
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (!failure.empty() && onFailure_) onFailure_(failure);
}

}  // namespace platform::capture
