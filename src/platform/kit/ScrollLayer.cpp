/*
 * Scrolling replaces only the bounds origin: scrollToPoint starts from the current offset,
 * overwrites the axes the mode permits and leaves the size alone.
 */
#include "platform/kit/ScrollLayer.h"

namespace platform {

ScrollLayer::ScrollLayer(ScrollLayerMode mode) : mode_(mode) {
    setMasksToBounds(true);
}

void ScrollLayer::scrollToPoint(Point point) {
    Point offset = scrollOffset();
    if (mode_ == ScrollLayerMode::Horizontally || mode_ == ScrollLayerMode::Both) offset.x = point.x;
    if (mode_ == ScrollLayerMode::Vertically || mode_ == ScrollLayerMode::Both) offset.y = point.y;
    setBounds(Rect(offset, bounds().size));
}

}  // namespace platform
