#include "controls/NXImageExtensions.h"

// The kit's contexts already turn pictures upright in flipped spaces, so no turn is added here.
void nxDrawAdjustedInRect(platform::GraphicsContext& context, const platform::Image& image,
                          const platform::Rect& destination, const platform::Rect& source,
                          platform::CompositeOperation operation, double fraction) {
    context.drawImage(image, destination, source, operation, fraction);
}

void nxDrawAdjustedAtPoint(platform::GraphicsContext& context, const platform::Image& image,
                           platform::Point point, const platform::Rect& source,
                           platform::CompositeOperation operation, double fraction) {
    const platform::Size size = source.isEmpty() ? image.size() : source.size;
    context.drawImage(image, platform::Rect(point, size), source, operation, fraction);
}
