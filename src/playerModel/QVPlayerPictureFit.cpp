/*
 * Scales by the tighter side: 1920 x 1080 in 800 x 600 gives ratios 2.4 and 1.8, so the picture is
 * 800 x 450, 75 from the top.
 */
#include "playerModel/QVPlayerPictureFit.h"

platform::Rect QVPlayerFittedPicture(double width, double height, const platform::Rect& bounds) {
    const double viewWidth = bounds.size.width, viewHeight = bounds.size.height;
    double gx = viewWidth > 0 ? width / viewWidth : 0;
    double gy = viewHeight > 0 ? height / viewHeight : 0;
    if (gx == 0) gx = 1;
    if (gy == 0) gy = 1;
    if (gx > gy) return platform::Rect(0, (viewHeight - height / gx) / 2, viewWidth, height / gx);
    return platform::Rect((viewWidth - width / gy) / 2, 0, width / gy, viewHeight);
}
