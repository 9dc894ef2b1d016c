#include "shared/subtitlePage/SubtitlePagePlace.h"

#include <algorithm>

FrameArea placeSubtitlePage(double pageShape, const FrameArea& picture, double pixelAspect) {
    FrameArea place = picture;
    if (pageShape > 0 && pixelAspect > 0) {
        // The page's width over its height in pixels of the frame.
        const double shape = pageShape / pixelAspect;
        // The side the fit fills stays the picture's exactly; the other an even number, no larger.
        const auto even = [](double value) { return static_cast<int>(value / 2) * 2; };
        if (picture.width >= picture.height * shape) {
            place.width = std::min(picture.width, even(picture.height * shape + 0.5));
        } else {
            place.height = std::min(picture.height, even(picture.width / shape + 0.5));
        }
    }
    place.x = (picture.x + (picture.width - place.width) / 2) & ~1;
    place.y = (picture.y + picture.height - place.height) & ~1;
    return place;
}
