/*
 * Redraws a picture into a new bitmap with its size rounded down.
 */
#include "tableView/Image+NXCoverFlowAdditions.h"

#include <cmath>

#include "platform/graphics/GraphicsContext.h"

namespace NXCoverFlowAdditions {

platform::Image imageRefCopy(const platform::Image& image) {
    if (!image) return {};
    const platform::Size size(std::floor(image.size().width), std::floor(image.size().height));
    // Negated so that a NaN size fails too; a side of 0.8 floors to 0 and gives an invalid Image.
    if (!(size.width >= 1 && size.height >= 1)) return {};
    return platform::Image::drawn(size, [&](platform::GraphicsContext& context) {
        context.drawImage(image, platform::Rect({0, 0}, size), {}, platform::CompositeOperation::Copy);
    });
}

}  // namespace NXCoverFlowAdditions
