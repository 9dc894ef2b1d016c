// NXPreloadSlider: the online preview's position slider. Besides the position it draws how much
// of the video is loaded, as a slate bar from the track's start under the played part. Main
// thread only.
#pragma once

#include "controls/NXSlider.h"

class NXPreloadSlider : public NXSlider {
public:
    using NXSlider::NXSlider;
    using NXSlider::setValue;

    // The position and the loaded amount, both in slider units; not redrawn while the user drags.
    void setValue(double value, double preloadValue);
    double preloadingValue() const { return preloadingValue_; }
    void setPreloadingValue(double value) { preloadingValue_ = value; }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    double preloadingValue_ = 0;
};
