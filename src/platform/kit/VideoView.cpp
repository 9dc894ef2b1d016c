/*
 * Converts packed video frames to RGB pictures and draws the latest one over black. showFrame is
 * pictureOfFrame followed by showPicture; the conversion touches no member, so it can run apart
 * from the view, while the showing changes the view's state. Two flags remember whether the
 * picture rectangle and the viewport were set by the caller. Until then they follow the picture's
 * size and the view's bounds.
 */
#include "platform/kit/VideoView.h"

#include <QImage>

#include <algorithm>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsQt.h"

namespace platform {

namespace {

// Limited range to RGB, in 16.16 fixed point: the Cr weight for red, the Cb and Cr weights for
// green, the Cb weight for blue.
struct Coefficients {
    int rCr, gCb, gCr, bCb;
};
constexpr Coefficients kBT601{104597, 25675, 53279, 132201};
constexpr Coefficients kBT709{117504, 13954, 34903, 138438};

inline std::uint32_t rgbOf(int y, int cb, int cr, const Coefficients& k) {
    // Luma 16 is black and 235 is white: 219 * 76309 rounds to 255 after the shift. Adding 32768,
    // half of 65536, rounds to nearest, and the clamp catches values outside the nominal range,
    // such as luma 0, which would come out negative.
    const int c = (y - 16) * 76309;
    const int d = cb - 128, e = cr - 128;
    const int r = std::clamp((c + k.rCr * e + 32768) >> 16, 0, 255);
    const int g = std::clamp((c - k.gCb * d - k.gCr * e + 32768) >> 16, 0, 255);
    const int b = std::clamp((c + k.bCb * d + 32768) >> 16, 0, 255);
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

}  // namespace

VideoView::VideoView(const Rect& frame) : View(frame) {}

Image VideoView::pictureOfFrame(const std::uint8_t* bytes, std::size_t size, int width, int height, ByteOrder order,
                                Matrix matrix) {
    // Two pixels share four bytes, so the width must be even and a frame needs width * height * 2
    // bytes. The product is taken in size_t so that it does not overflow an int.
    if (!bytes || width <= 0 || height <= 0 || (width & 1) || size < std::size_t(width) * std::size_t(height) * 2)
        return Image();
    // Opaque, so premultiplied is the same: the format pictures keep, so none is converted again.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return Image();
    // Offsets within a four-byte group: luma first gives Y0 0, Cb 1, Y1 2, Cr 3; chroma first
    // gives Cb 0, Y0 1, Cr 2, Y1 3.
    const int y0 = order == ByteOrder::LumaFirst ? 0 : 1;
    const int cb = order == ByteOrder::LumaFirst ? 1 : 0;
    const int y1 = y0 + 2, cr = cb + 2;
    const Coefficients& k = matrix == Matrix::BT709 ? kBT709 : kBT601;
    for (int row = 0; row < height; ++row) {
        // Input rows follow each other without padding; the output row comes from scanLine, which
        // knows the image's own stride.
        const std::uint8_t* in = bytes + std::size_t(row) * std::size_t(width) * 2;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
        for (int x = 0; x < width; x += 2, in += 4) {
            out[x] = rgbOf(in[y0], in[cb], in[cr], k);
            // Both pixels of a pair use the same Cb and Cr; they differ in luma alone.
            out[x + 1] = rgbOf(in[y1], in[cb], in[cr], k);
        }
    }
    return imageFromQImage(image);
}

bool VideoView::showFrame(const std::uint8_t* bytes, std::size_t size, int width, int height, ByteOrder order,
                          Matrix matrix) {
    return showPicture(pictureOfFrame(bytes, size, width, height, order, matrix));
}

bool VideoView::showPicture(const Image& picture) {
    if (!picture.isValid()) return false;
    picture_ = picture;
    // Without a rectangle from the caller, each new picture brings its own size, so a change of
    // frame size is followed.
    if (!pictureRectSet_) pictureRect_ = Rect{0, 0, picture.size().width, picture.size().height};
    setNeedsDisplay(true);
    return true;
}

void VideoView::clearFrame() {
    picture_ = Image();
    setNeedsDisplay(true);
}

void VideoView::setPictureRect(const Rect& picture, const Rect& viewport) {
    pictureRect_ = picture;
    viewport_ = viewport;
    pictureRectSet_ = true;
    viewportSet_ = true;
    setNeedsDisplay(true);
}

void VideoView::setFrameSize(Size size) {
    View::setFrameSize(size);
    // Done even when the base class returned early because the size was unchanged.
    if (!viewportSet_) viewport_ = bounds();
}

void VideoView::drawRect(GraphicsContext& context, const Rect&) {
    context.setFillColor(Color::black());
    context.fillRect(bounds());
    if (!picture_.isValid()) return;
    // The stored viewport is not filled in by the constructor, so the bounds are asked for here as
    // well.
    const Rect viewport = viewportSet_ ? viewport_ : bounds();
    // The picture rectangle runs down from the viewport's top edge.
    const double top = viewport.origin.y + viewport.size.height;
    // A 320 x 240 picture at (0, 0) in a 640 x 480 viewport at the origin gets y = 480 - 0 - 240 =
    // 240, which is the upper left quarter.
    const Rect target{viewport.origin.x + pictureRect_.origin.x,
                      top - pictureRect_.origin.y - pictureRect_.size.height, pictureRect_.size.width,
                      pictureRect_.size.height};
    context.saveGraphicsState();
    // The picture rectangle may reach past the viewport; the clip keeps the part outside black.
    context.clipToRect(viewport);
    context.drawImage(picture_, target);
    context.restoreGraphicsState();
}

}  // namespace platform
