/*
 * Turns one picture about an anchor by mapping each output pixel back into the unturned picture;
 * pixels that land outside it show the other picture.
 */
#include "shared/slideshowRender/NXRotationFilter.h"

#include <cmath>
#include <numbers>

void NXRotationFilter::setDefaults() {
    NXTransitionFilter::setDefaults();
    setValue("inputMode", 0.0);
    setValue("inputAnchor", platform::FilterVector{0.5, 0});
}

NXTransitionFilter::Kernel NXRotationFilter::kernel(const Frame& frame) const {
    const double t = frame.time;
    const double mode = numberForKey("inputMode");
    // Modes 0 and 1 start half a turn away and end at 0, upright; modes 2 and 3 start upright and
    // end half a turn away.
    const double fraction = mode == 0 ? 1 - t : mode == 1 ? t - 1 : mode == 3 ? t : -t;
    const double angle = std::numbers::pi * fraction;
    const double cosine = std::cos(angle);
    const double sine = std::sin(angle);
    const double width = frame.source.width();
    const double height = frame.source.height();
    const platform::FilterVector anchor = vectorForKey("inputAnchor");
    const double centreX = width * anchor.at(0);
    const double centreY = height * anchor.at(1);
    // Modes 2 and up turn the source away over the target; modes below 2 turn the target in over
    // the source.
    const bool sourceTurns = mode >= 2;
    return [=, &frame](double x, double y) {
        const double dx = x - centreX;
        const double dy = y - centreY;
        // This is the inverse rotation: at a quarter turn, a pixel 10 above the anchor reads the
        // point 10 to its right, so the picture appears turned counter-clockwise.
        const double nx = centreX + dx * cosine + dy * sine;
        const double ny = centreY - dx * sine + dy * cosine;
        const bool inside = nx >= 0 && nx <= width && ny >= 0 && ny <= height;
        if (sourceTurns) return inside ? frame.S(nx, ny) : frame.targetPixel(x, y);
        return inside ? frame.T(nx, ny) : frame.sourcePixel(x, y);
    };
}
