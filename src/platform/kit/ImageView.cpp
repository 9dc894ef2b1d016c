/*
 * Draws an image inside a control, with an optional border. Each setter stores its value and asks
 * for a redraw; the placement is worked out afresh at every draw from the image's size, the box
 * left inside the border, the scaling and the alignment.
 */
#include "platform/kit/ImageView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

namespace platform {

ImageView::ImageView(const Rect& frame) : Control(frame) {}

void ImageView::setImage(const Image& image) {
    image_ = image;
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling) {
    scaling_ = scaling;
    setNeedsDisplay(true);
}

void ImageView::setImageAlignment(ImageAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void ImageView::setImageFrameStyle(ImageFrameStyle style) {
    frameStyle_ = style;
    setNeedsDisplay(true);
}

Rect ImageView::imageRect(Size imageSize, const Rect& box, ImageScaling scaling, ImageAlignment alignment,
                          bool flipped) {
    // Also keeps the divisions below from meeting a zero image size.
    if (imageSize.width <= 0 || imageSize.height <= 0 || box.isEmpty()) return {};
    if (scaling == ImageScaling::AxesIndependently) return box;
    double scale = 1.0;
    // The smaller ratio makes the whole image fit. For 200x100 in a 100x100 box it is min(0.5, 1)
    // = 0.5, giving 100x50. For 20x10 it is 5: ProportionallyUpOrDown enlarges to 100x50,
    // ProportionallyDown stays at 20x10.
    const double fit = std::min(box.width() / imageSize.width, box.height() / imageSize.height);
    if (scaling == ImageScaling::ProportionallyUpOrDown) scale = fit;
    if (scaling == ImageScaling::ProportionallyDown) scale = std::min(1.0, fit);
    const double w = imageSize.width * scale, h = imageSize.height * scale;
    double x = box.midX() - w / 2;
    double y = box.midY() - h / 2;
    // With y growing upward the top edge is maxY: an image 50 high in a box from 0 to 100 starts
    // at 50, or at 0 when flipped.
    const double top = flipped ? box.minY() : box.maxY() - h;
    const double bottom = flipped ? box.maxY() - h : box.minY();
    switch (alignment) {
        case ImageAlignment::Top:
            y = top;
            break;
        case ImageAlignment::TopLeft:
            y = top;
            x = box.minX();
            break;
        case ImageAlignment::TopRight:
            y = top;
            x = box.maxX() - w;
            break;
        case ImageAlignment::Left:
            x = box.minX();
            break;
        case ImageAlignment::Right:
            x = box.maxX() - w;
            break;
        case ImageAlignment::Bottom:
            y = bottom;
            break;
        case ImageAlignment::BottomLeft:
            y = bottom;
            x = box.minX();
            break;
        case ImageAlignment::BottomRight:
            y = bottom;
            x = box.maxX() - w;
            break;
        case ImageAlignment::Center:
            break;
    }
    return Rect(x, y, w, h);
}

void ImageView::drawRect(GraphicsContext& context, const Rect&) {
    Rect box = bounds();
    if (frameStyle_ != ImageFrameStyle::None) {
        context.setStrokeColor(Color::white(0.6));
        // Half a point in, a line one wide covers exactly the outermost point of the bounds
        // instead of straddling their edge.
        context.strokeRect(box.inset(0.5, 0.5), 1);
        box = box.inset(2, 2);
    }
    if (!image_) return;
    const Rect dest = imageRect(image_.size(), box, scaling_, alignment_, isFlipped());
    if (dest.isEmpty()) return;
    context.saveGraphicsState();
    // An image drawn with ImageScaling::None can be larger than the box and would otherwise spill
    // over the border.
    context.clipToRect(box);
    context.drawImage(image_, dest, {}, CompositeOperation::SourceOver, isEnabled() ? 1.0 : 0.5);
    context.restoreGraphicsState();
}

}  // namespace platform
