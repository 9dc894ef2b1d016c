/*
 * Each decoded picture goes in through push and comes out through pull, either untouched or by way
 * of a libavfilter graph; pack then interleaves its planes into 4:2:2 bytes. configure comes first
 * and decides between the two routes from one sample picture, and its choice, kept in the
 * pass-through flag, steers every later push and pull. A failed configure leaves no graph, so both
 * then return false until one succeeds.
 */
#include "VideoPipeline.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace qvplayer {

// The library gives the matrix's angle counterclockwise, so it is negated to get clockwise
// degrees. A reading of 90 becomes -90, is wrapped to 270 and gives quarter 3, so 270 is returned.
// Angles between quarters go to the nearest one.
int uprightRotation(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const std::int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    double degrees = -av_display_rotation_get(matrix);
    // A matrix that cannot be inverted yields NaN, which must not reach the rounding below; it
    // counts as no rotation.
    if (std::isnan(degrees)) return 0;
    // Wraps into -0.5 up to 359.5, so an angle a hair below zero stays near 0 instead of becoming
    // almost 360.
    degrees -= 360 * std::floor(degrees / 360 + 0.5 / 360);
    const int quarter = int(std::lround(degrees / 90)) % 4;
    return (quarter + 4) % 4 * 90;
}

VideoPipeline::VideoPipeline() : held_(av_frame_alloc()) {}

VideoPipeline::~VideoPipeline() {
    avfilter_graph_free(&graph_);
    av_frame_free(&held_);
}

bool VideoPipeline::configure(const AVStream& stream, const AVFrame& first, int scaleWidth, int scaleHeight,
                              bool deinterlace, std::string& error) {
    // May be called again for a new picture size: the old graph, which owns both filter contexts,
    // and any picture not yet pulled are dropped first.
    avfilter_graph_free(&graph_);
    av_frame_unref(held_);
    passThrough_ = false;
    graph_ = avfilter_graph_alloc();
    if (!graph_) {
        error = "Out of memory.";
        return false;
    }
    // The picture's own pixel aspect wins over the stream's; when neither is set, pixels count as
    // square.
    AVRational sar = first.sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = stream.sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0) sar = AVRational{1, 1};
    const int rotation = uprightRotation(stream);

    // Square pixels: the stored width times the pixel aspect, even, then turned.
    int width = scaleWidth, height = scaleHeight;
    // Unless both sides are asked for, the size comes from the picture. With 720x576 stored at
    // pixel aspect 16:15, 720 * 16 / 15 gives 768x576, or 576x768 after a quarter turn.
    if (width <= 0 || height <= 0) {
        width = int(std::lround(first.width * av_q2d(sar) / 2)) * 2;
        height = first.height;
        if (rotation == 90 || rotation == 270) std::swap(width, height);
        // After a quarter turn the width is the stored height, which may be odd; packing takes
        // pixels in pairs, so it is raised by one.
        width += width & 1;
        height = std::max(height, 2);
        width = std::max(width, 2);
    }
    shape_.width = width;
    shape_.height = height;
    shape_.aspectTimes100 = int(std::lround(100.0 * width / height));
    shape_.bt709 = first.colorspace == AVCOL_SPC_BT709 || (first.colorspace == AVCOL_SPC_UNSPECIFIED && first.height > 576);

    // Pictures that need no filter at all are packed as they come: most files are 8-bit 4:2:0
    // in limited range with square pixels, and converting them costs more than decoding.
    const auto format = AVPixelFormat(first.format);
    passThrough_ = !deinterlace && rotation == 0 && width == first.width && height == first.height &&
                   (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUV422P) &&
                   first.color_range != AVCOL_RANGE_JPEG;
    if (passThrough_) return true;

    char arguments[256];
    snprintf(arguments, sizeof(arguments), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
             first.width, first.height, first.format, stream.time_base.num, stream.time_base.den, sar.num, sar.den);
    std::string chain;
    // Deinterlacing comes before any turn, because the two fields lie in alternate rows only while
    // the picture is still as stored.
    if (deinterlace) chain += "yadif=0,";
    if (rotation == 90) chain += "transpose=clock,";
    if (rotation == 180) chain += "hflip,vflip,";
    if (rotation == 270) chain += "transpose=cclock,";
    // Rotation turns the pixel aspect too; the size above already counts it.
    // The values keep the source's matrix, which the receiver is told; only the range is made
    // limited.
    chain += "scale=" + std::to_string(width) + ":" + std::to_string(height) +
             ":flags=bicubic:out_range=tv,setsar=1,format=yuv422p";

    int status = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", arguments, nullptr, graph_);
    if (status >= 0)
        status = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_);
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (status >= 0 && outputs && inputs) {
        // The names are seen from the chain's outside: the source's open output feeds the chain's
        // input, and the sink's open input takes its result.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        status = avfilter_graph_parse_ptr(graph_, chain.c_str(), &inputs, &outputs, nullptr);
        if (status >= 0) status = avfilter_graph_config(graph_, nullptr);
    } else if (status >= 0) {
        status = AVERROR(ENOMEM);
    }
    // Parsing may leave unlinked ends in these lists, so both are freed on success and failure
    // alike.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (status < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, reason, sizeof(reason));
        error = std::string("The picture cannot be converted: ") + reason + ".";
        // Freeing also nulls the pointer, which is what push and pull test before they touch the
        // filter contexts.
        avfilter_graph_free(&graph_);
        return false;
    }
    return true;
}

bool VideoPipeline::push(AVFrame* decoded) {
    if (passThrough_) {
        if (!decoded) return true;
        // The frames handed over have a fixed size here, so a picture of another size is refused
        // rather than passed on.
        if (decoded->width != shape_.width || decoded->height != shape_.height) return false;
        // There is one slot: a picture not pulled before the next push is lost.
        av_frame_unref(held_);
        return av_frame_ref(held_, decoded) >= 0;
    }
    if (!graph_) return false;
    // The flag makes the source take its own reference, so the caller still owns the picture. Null
    // marks the end of the stream.
    return av_buffersrc_add_frame_flags(source_, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

bool VideoPipeline::pull(AVFrame* out) {
    if (passThrough_) {
        // A held picture without a buffer means the slot is empty. The move below empties it
        // again, so each push gives one pull. It overwrites `out` without releasing it, so `out`
        // must come in empty.
        if (!held_->buf[0]) return false;
        av_frame_move_ref(out, held_);
        return true;
    }
    if (!graph_) return false;
    // False covers a graph that needs more input, one that is drained and one that failed.
    return av_buffersink_get_frame(sink_, out) >= 0;
}

// The target needs width * height * 2 bytes, with rows following one another without padding,
// while source rows are found by their own line sizes. The width must be even.
void VideoPipeline::pack(const AVFrame& picture, std::uint8_t* target, bool cbFirst) {
    const int pairs = picture.width / 2;
    // 4:2:0 shares each chroma row between two picture rows.
    const int chromaShift = picture.format == AV_PIX_FMT_YUV420P ? 1 : 0;
    for (int row = 0; row < picture.height; ++row) {
        // In 4:2:0, rows 4 and 5 both read chroma row 2; in 4:2:2, row 5 reads chroma row 5.
        const int chromaRow = row >> chromaShift;
        const std::uint8_t* y = picture.data[0] + std::ptrdiff_t(row) * picture.linesize[0];
        const std::uint8_t* cb = picture.data[1] + std::ptrdiff_t(chromaRow) * picture.linesize[1];
        const std::uint8_t* cr = picture.data[2] + std::ptrdiff_t(chromaRow) * picture.linesize[2];
        auto* out = reinterpret_cast<std::uint32_t*>(target + std::ptrdiff_t(row) * picture.width * 2);
        // One 32-bit store a pixel pair (the frame is little-endian in memory).
        if (cbFirst) {
            // With Y0=10, Cb=80, Y1=20 and Cr=90 in hex, the word is 20901080, stored as 80 10 90
            // 20; the other branch stores 10 80 20 90.
            for (int i = 0; i < pairs; ++i)
                out[i] = std::uint32_t(cb[i]) | std::uint32_t(y[2 * i]) << 8 | std::uint32_t(cr[i]) << 16 |
                         std::uint32_t(y[2 * i + 1]) << 24;
        } else {
            for (int i = 0; i < pairs; ++i)
                out[i] = std::uint32_t(y[2 * i]) | std::uint32_t(cb[i]) << 8 | std::uint32_t(y[2 * i + 1]) << 16 |
                         std::uint32_t(cr[i]) << 24;
        }
    }
}

}  // namespace qvplayer
