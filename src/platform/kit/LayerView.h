// platform::LayerView: a view that shows a tree of layers. Its root layer always covers the
// view's bounds, so the root's coordinates are the view's. The tree is laid out (layoutIfNeeded)
// and drawn, with perspective and with the layers' presented values, whenever the view draws; any
// change to a layer, an animation step included, redraws the view.
// Main thread only.
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/kit/Forward.h"
#include "platform/kit/View.h"

namespace platform {

class LayerView : public View {
public:
    explicit LayerView(const Rect& frame = {});
    ~LayerView() override;

    const std::shared_ptr<Layer>& layer() const { return layer_; }
    void setLayer(std::shared_ptr<Layer> layer);

    // The tree as drawn, `scale` pixels per point.
    Image renderLayers(double scale = 1.0);

    void setFrameSize(Size size) override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    void fitRoot();

    std::shared_ptr<Layer> layer_;
};

// Draws a layer tree into a transparent picture of `size` points; `flipped` when the root's
// coordinates run y down.
Image renderLayerTree(Layer& root, Size size, double scale, bool flipped);

}  // namespace platform
