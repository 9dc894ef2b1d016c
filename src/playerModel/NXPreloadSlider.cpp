/*
 * Draws the slider in layers, the loaded bar over the background and the played part over that
 * bar, with the knob last, after the clip has ended.
 */
#include "playerModel/NXPreloadSlider.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"

void NXPreloadSlider::setValue(double value, double preloadValue) {
    value_ = value;
    preloadingValue_ = preloadValue;
    // During a drag both values are still stored; only the redraw request is left out.
    if (!isTrackingMouse()) setNeedsDisplay(true);
}

void NXPreloadSlider::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    beginClip(context);
    drawBackground(context);
    const double range = maxValue_ - minValue_;
    // With a range of 200, 50 loaded and a width of 300, the bar is 75 long.
    double length = range > 0 ? preloadingValue_ / range * width_ : 0;
    if (length > width_)
        length = width_;
    else if (preloadingValue_ <= value())
        length = 0;
    if (length > 0) {
        context.setFillColor(platform::Color::rgb(72 / 255.0, 86 / 255.0, 108 / 255.0, 1));
        context.fillPath(platform::BezierPath::roundedRect(platform::Rect(0, 1, length, height_ - 2),
                                                           height_ / 2.0, height_ / 2.0));
    }
    drawValue(context);
    drawBackgroundBorder(context);
    endClip(context);
    drawKnob(context);
}
