// platform::ScrollLayer: a layer that shows a part of its sublayers' plane through its bounds:
// the scroll offset is the point of that plane at the layer's lower-left corner (its bounds
// origin), and whatever lies outside the bounds is clipped away. The scroll mode keeps the
// offset on the axes it does not scroll. Inside an animation grouping the offset moves like any
// other animated value (see Layer). Main thread only.
#pragma once

#include <memory>

#include "platform/kit/Layer.h"

namespace platform {

enum class ScrollLayerMode { None, Vertically, Horizontally, Both };

class ScrollLayer : public Layer {
public:
    explicit ScrollLayer(ScrollLayerMode mode = ScrollLayerMode::Both);
    static std::shared_ptr<ScrollLayer> layer(ScrollLayerMode mode = ScrollLayerMode::Both) {
        return std::make_shared<ScrollLayer>(mode);
    }

    ScrollLayerMode scrollMode() const { return mode_; }
    void setScrollMode(ScrollLayerMode mode) { mode_ = mode; }
    Point scrollOffset() const { return bounds().origin; }
    // The offset the layer shows now, mid-animation included.
    Point presentedScrollOffset() const { return presentedBounds().origin; }
    // Moves the plane so that `point` sits at the lower-left corner, on the axes the mode scrolls.
    void scrollToPoint(Point point);

private:
    ScrollLayerMode mode_;
};

}  // namespace platform
