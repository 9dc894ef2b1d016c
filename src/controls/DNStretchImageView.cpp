/*
 * Tiles the image from the left edge at its own size.
 */
#include "controls/DNStretchImageView.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"

void DNStretchImageView::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    const platform::Image& picture = image();
    if (!picture.isValid()) return;
    const double iw = picture.size().width, ih = picture.size().height;
    // A zero width would divide by zero below.
    if (!(iw > 0 && ih > 0)) return;
    // Rounds up past the edge: width 100 with an image 30 wide gives 4 copies, reaching 120.
    const int copies = static_cast<int>(std::floor(bounds().width() / iw + 1));
    for (int i = 0; i < copies; ++i)
        context.drawImage(picture, platform::Rect(i * iw, 0, iw, ih), platform::Rect(0, 0, iw, ih),
                          platform::CompositeOperation::SourceOver, 1.0);
}
