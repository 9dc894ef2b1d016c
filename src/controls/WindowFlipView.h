// controls::WindowFlipView: the picture of a window turning over about its vertical axis into the
// picture of another, in perspective, over a transparent background. Turning forward (factor 1)
// the right edge comes toward the viewer; backward (factor -1) the left edge does. One run lasts
// `duration` seconds on the main run loop's clock. Main thread only.
#pragma once

#include <memory>

#include "platform/graphics/Image.h"
#include "platform/kit/Layer.h"
#include "platform/kit/LayerView.h"

namespace platform {
class Animation;
}

namespace controls {

class WindowFlipView : public platform::LayerView {
public:
    explicit WindowFlipView(const platform::Rect& frame = {});
    ~WindowFlipView() override;

    // The turn's inputs: the picture shown first and last, the direction, and the screen's pixels
    // per point (pictures are drawn at their size in points).
    void setImageFrom(const platform::Image& image) { imageFrom_ = image; }
    void setImageTo(const platform::Image& image) { imageTo_ = image; }
    const platform::Image& imageFrom() const { return imageFrom_; }
    const platform::Image& imageTo() const { return imageTo_; }
    void setFactor(int factor) { factor_ = factor < 0 ? -1 : 1; }
    int factor() const { return factor_; }
    void setScale(double scale) { scale_ = scale; }
    double scale() const { return scale_; }

    // Starts the turn from the first picture; a running turn starts over.
    void startRendering(double duration);
    void stopRendering();
    bool isRendering() const;
    // Shows the turn at a fraction of its way, 0 to 1.
    void showProgress(double progress);
    double progress() const { return progress_; }

private:
    std::shared_ptr<platform::Layer> card_;
    std::shared_ptr<platform::Animation> animation_;
    platform::Image imageFrom_;
    platform::Image imageTo_;
    int factor_ = 1;
    double scale_ = 1;
    double progress_ = 0;
};

}  // namespace controls
