/*
 * Converts a decoded picture to RGB, encodes it as PNG and writes it under a free name. The
 * conversion keeps the picture's size, so no scaling takes place. Each step that is tested returns
 * an empty name with its reason on failure, and the encoder, frame and packet are released by
 * their owners on every path.
 */
#include "Screenshot.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace qvplayer {

namespace {

// The FFmpeg free functions take the address of a pointer and null it; here that is the
// parameter's own copy, which suits unique_ptr.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

}  // namespace

std::string saveScreenshot(const AVFrame& picture, std::string& error) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    std::unique_ptr<AVCodecContext, CodecDeleter> encoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    std::unique_ptr<AVFrame, FrameDeleter> rgb(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!encoder || !rgb || !packet) {
        error = "no PNG encoder";
        return {};
    }
    encoder->width = picture.width;
    encoder->height = picture.height;
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    // An encoder needs a time base to open, although a single still has no timing.
    encoder->time_base = AVRational{1, 25};
    rgb->width = picture.width;
    rgb->height = picture.height;
    rgb->format = AV_PIX_FMT_RGB24;
    // The frame's buffer is laid out from the size and format set above, so those come first.
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0 || av_frame_get_buffer(rgb.get(), 0) < 0) {
        error = "the PNG encoder cannot start";
        return {};
    }
    SwsContext* scaler = sws_getContext(picture.width, picture.height, AVPixelFormat(picture.format), picture.width,
                                        picture.height, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) {
        error = "the picture cannot be converted";
        return {};
    }
    sws_scale(scaler, picture.data, picture.linesize, 0, picture.height, rgb->data, rgb->linesize);
    sws_freeContext(scaler);
    if (avcodec_send_frame(encoder.get(), rgb.get()) < 0 || avcodec_receive_packet(encoder.get(), packet.get()) < 0) {
        error = "the picture cannot be encoded";
        return {};
    }
    // O_EXCL makes the test for a free name and the creation one step, so an existing file is
    // never overwritten. If shot0001.png exists, number 2 is tried; any other error ends the
    // search.
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        std::snprintf(name, sizeof(name), "shot%04d.png", number);
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            error = std::string("cannot write ") + name;
            return {};
        }
        // A short write counts as a failure, and the partial file is removed.
        const bool written = ::write(fd, packet->data, std::size_t(packet->size)) == packet->size;
        ::close(fd);
        if (!written) {
            ::unlink(name);
            error = std::string("cannot write ") + name;
            return {};
        }
        return name;
    }
    error = "no free screenshot name";
    return {};
}

}  // namespace qvplayer
