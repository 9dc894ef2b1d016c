// Turns decoded pictures into the frames that are handed over: deinterlaced when asked, turned
// upright by the stream's display matrix, scaled to square pixels (or to the asked size, its
// width made even), in limited-range 4:2:2 of the source's colour matrix (BT.709 for HD pictures
// that say so or say nothing, else BT.601), and packed in the order the receiver asked for.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;
struct AVStream;
struct AVCodecContext;

namespace qvplayer {

struct PictureShape {
    int width = 0;   // the frames' size after the pipeline
    int height = 0;
    int aspectTimes100 = 0;  // their display aspect
    bool bt709 = false;      // their values are in the BT.709 matrix, else BT.601
};

class VideoPipeline {
public:
    VideoPipeline();
    ~VideoPipeline();
    VideoPipeline(const VideoPipeline&) = delete;
    VideoPipeline& operator=(const VideoPipeline&) = delete;

    // Builds the filters for the pictures of `first` (a decoded picture of the stream).
    bool configure(const AVStream& stream, const AVFrame& first, int scaleWidth, int scaleHeight, bool deinterlace,
                   std::string& error);
    const PictureShape& shape() const { return shape_; }

    // Feeds a decoded picture (null at the end, to drain the filters).
    bool push(AVFrame* decoded);
    // The next filtered picture into `out` (planar 4:2:2, or 4:2:0 as decoded when it needs no
    // filter); false when none is ready.
    bool pull(AVFrame* out);

    // Writes a planar 4:2:2 or 4:2:0 picture into `target` packed 4:2:2: Y0 Cb Y1 Cr, or
    // Cb Y0 Cr Y1 when `cbFirst`.
    static void pack(const AVFrame& picture, std::uint8_t* target, bool cbFirst);

private:
    AVFilterGraph* graph_ = nullptr;
    AVFilterContext* source_ = nullptr;
    AVFilterContext* sink_ = nullptr;
    PictureShape shape_;
    bool passThrough_ = false;
    AVFrame* held_ = nullptr;  // the picture waiting to be pulled when nothing is filtered
};

// The rotation in degrees (0, 90, 180, 270, clockwise) that shows the stream upright.
int uprightRotation(const AVStream& stream);

}  // namespace qvplayer
