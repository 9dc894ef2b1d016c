/*
 * Cuts the image into two fixed-width ends and a middle that takes up the remaining width, each
 * slice scaled to the view's height. In a view 200 wide, an image 150 wide has its columns 60 to
 * 90 spread over 60 to 140.
 */
#include "controls/DNMidStretchImageView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

void DNMidStretchImageView::drawRect(platform::GraphicsContext& context, const Rect&) {
    const platform::Image& picture = image();
    if (!picture.isValid()) return;
    const double w = bounds().width(), h = bounds().height();
    const double iw = picture.size().width, ih = picture.size().height;
    const double end = kEndWidth;
    const auto op = platform::CompositeOperation::SourceOver;
    context.drawImage(picture, Rect(0, 0, end, h), Rect(0, 0, std::min(end, iw), ih), op, 1.0);
    // A view or an image narrower than the two ends has no middle to stretch.
    if (w > 2 * end && iw > 2 * end)
        context.drawImage(picture, Rect(end, 0, w - 2 * end, h), Rect(end, 0, iw - 2 * end, ih), op, 1.0);
    // An image 40 wide is drawn whole at both ends, widened to 60.
    context.drawImage(picture, Rect(w - end, 0, end, h),
                      Rect(std::max(0.0, iw - end), 0, std::min(end, iw), ih), op, 1.0);
}
