/*
 * Maps a source picture onto a preview of 400 by 300 points and back, fits one picture inside
 * another, and turns a typed number or a found bar-free area into a rectangle. Both scale
 * functions divide the source by their scale to get the preview size; DNVideoEditorEvenPixels
 * multiplies points by a scale to return to pixels. Rectangles have y growing upward, so code that
 * counts from the top converts first.
 */
#include "VideoEditor/DNVideoEditorGeometry.h"

#include <cmath>

#include "Utilities/BlackRegion.h"

namespace {
constexpr double kWideRatio = 1.3333;
constexpr double kPreviewWidth = 400;
constexpr double kPreviewHeight = 300;
}  // namespace

DNVideoEditorScale DNVideoEditorProvisionalScale(platform::Size source) {
    DNVideoEditorScale result;
    const double w = source.width, h = source.height;
    if (w <= 0 || h <= 0) return result;
    // The constant lies just under 4/3, so an exact 4:3 picture takes the width branch: 640x480
    // gets scale 640 / 400 = 1.6 and a picture of 400x300.
    if (w / h > kWideRatio) {
        if (w > kPreviewWidth) result.scale = float(w / kPreviewWidth);
    } else if (h > kPreviewHeight) {
        result.scale = float(h / kPreviewHeight);
    }
    result.size = {w / result.scale, h / result.scale};
    return result;
}

bool DNVideoEditorFinalScale(platform::Size source, DNVideoEditorScale* result) {
    const double w = source.width, h = source.height;
    if (w <= 0 || h <= 0) return false;
    // With no lower bound 200x100 gets scale 0.5 and a picture of 400x200, where the provisional
    // rule keeps scale 1.
    result->scale = float(w / h > kWideRatio ? w / kPreviewWidth : h / kPreviewHeight);
    result->size = {w / result->scale, h / result->scale};
    return true;
}

platform::Rect DNVideoEditorAspectFit(platform::Size size, platform::Size bounds) {
    const double W = bounds.width, H = bounds.height;
    double rw = W > 0 ? size.width / W : 0;
    double rh = H > 0 ? size.height / H : 0;
    // A zero ratio would be a divisor below, so 1 takes its place.
    if (rw == 0) rw = 1;
    if (rh == 0) rh = 1;
    // The larger ratio limits the picture: 1920x1080 in 400x300 gives 4.8 against 3.6, so the
    // height is 225 and y is 37.5.
    if (rw > rh) return {0, (H - size.height / rw) / 2, W, size.height / rw};
    return {(W - size.width / rh) / 2, 0, size.width / rh, H};
}

platform::Size DNVideoEditorShownSize(platform::Size stored, platform::Size aspect) {
    // Written as a negated test so that a NaN side also returns the stored size.
    if (!(stored.width > 0 && stored.height > 0 && aspect.width > 0 && aspect.height > 0)) return stored;
    // 720x576 shown at 16x9 becomes 1024x576.
    return {stored.height * aspect.width / aspect.height, stored.height};
}

float DNVideoEditorEvenPixels(double points, double scale) { return float(std::round(points * scale / 2) * 2); }

platform::Rect DNVideoEditorRectWithMember(platform::Rect area, DNVideoEditorRectMember member, double points,
                                           double frameHeight) {
    switch (member) {
    case DNVideoEditorRectLeft: area.origin.x = points; break;
    case DNVideoEditorRectWidth: area.size.width = points; break;
    case DNVideoEditorRectHeight:
        // Must run before the height is overwritten: y 50 and height 100 set to 80 give y 70, so
        // the upper edge stays at 150.
        area.origin.y += area.size.height - points;
        area.size.height = points;
        break;
    case DNVideoEditorRectTop: area.origin.y = frameHeight - points - area.size.height; break;
    }
    return area;
}

double DNVideoEditorMaxHeightPoints(const platform::Rect& area, double frameHeight) {
    const double top = frameHeight - (area.origin.y + area.size.height);
    return top > 0 ? frameHeight - top : frameHeight + 0.1;
}

platform::Rect DNVideoEditorBarFreePart(const platform::Rect& found, platform::Size frame,
                                        platform::Size pixels) {
    const platform::Rect whole(0, 0, 1, 1);
    if (!(frame.width > 0 && frame.height > 0 && pixels.width > 0 && pixels.height > 0)) return whole;
    // The edges counted from the top left, in the frame's pixels.
    double left = found.origin.x, right = found.origin.x + found.size.width;
    double top = frame.height - (found.origin.y + found.size.height), bottom = frame.height - found.origin.y;
    // Tested before any edge moves, so a picture without bars loses nothing.
    if (left <= 0 && top <= 0 && right >= frame.width && bottom >= frame.height) return whole;
    if (left > 0) left += 1;
    if (top > 0) top += 1;
    if (right < frame.width) right -= 1;
    if (bottom < frame.height) bottom -= 1;
    // With 400x300 preview pixels, 1200 source rows and a found area from y 30 to 270, the edges
    // become 31 and 269, and rows 124 to 1076 are passed on.
    const DNCropSpan across =
        DNInwardCropSpan(left / frame.width * pixels.width, right / frame.width * pixels.width);
    const DNCropSpan down =
        DNInwardCropSpan(top / frame.height * pixels.height, bottom / frame.height * pixels.height);
    if (across.length <= 0 || down.length <= 0) return whole;
    // The vertical offset counts from the top, so what remains below the span becomes the origin
    // with y upward.
    return {across.offset / pixels.width, (pixels.height - down.offset - down.length) / pixels.height,
            across.length / pixels.width, down.length / pixels.height};
}
