// platform::VideoView: a black view that shows video frames as they arrive. Frames are packed
// 8-bit 4:2:2 Y'CbCr (BT.601 or BT.709, limited range) in either byte order; each is converted to RGB once
// and drawn, scaled, into the picture rectangle. The picture rectangle is in the viewport's
// coordinates with the origin at the viewport's top left; the viewport is a rectangle of the
// view's bounds (lower-left origin). Until a picture rectangle is set, a frame is drawn at its
// own size at the viewport's top left. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/Image.h"
#include "platform/kit/View.h"

namespace platform {

class VideoView : public View {
public:
    // Y0 Cb Y1 Cr, or Cb Y0 Cr Y1.
    enum class ByteOrder { LumaFirst, ChromaFirst };
    // The matrix the Y'CbCr values were made with.
    enum class Matrix { BT601, BT709 };

    explicit VideoView(const Rect& frame = {});

    // Converts and shows a frame of `width` x `height` pixels (width even) from `size` bytes;
    // false, showing nothing new, when the bytes do not hold such a frame.
    bool showFrame(const std::uint8_t* bytes, std::size_t size, int width, int height, ByteOrder order,
                   Matrix matrix = Matrix::BT601);
    // The RGB picture of such a frame; invalid when the bytes do not hold one. Any thread: a
    // receiver converts frames where they arrive, without copying them first.
    static Image pictureOfFrame(const std::uint8_t* bytes, std::size_t size, int width, int height, ByteOrder order,
                                Matrix matrix = Matrix::BT601);
    // Shows a picture that pictureOfFrame made; false, showing nothing new, for an invalid one.
    bool showPicture(const Image& picture);
    // Shows black only.
    void clearFrame();
    bool hasFrame() const { return picture_.isValid(); }
    // The last frame shown, in RGB; invalid after clearFrame().
    const Image& currentPicture() const { return picture_; }

    void setPictureRect(const Rect& picture, const Rect& viewport);
    const Rect& pictureRect() const { return pictureRect_; }
    const Rect& viewport() const { return viewport_; }

    void setFrameSize(Size size) override;
    bool isOpaque() const override { return true; }
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    Image picture_;
    Rect pictureRect_;
    Rect viewport_;
    bool pictureRectSet_ = false;
    bool viewportSet_ = false;
};

}  // namespace platform
