// DNImage: the picture that the image functions return and that media nodes hold as thumbnails:
// a platform image with the size in points it is meant to be shown at. A plain value handle like
// its base; copies share the pixels, so it may be handed from a worker thread to the main thread.
#pragma once

#include "platform/graphics/Image.h"

class DNImage : public platform::Image {
public:
    DNImage() = default;
    // The picture, to be shown at `size` points.
    DNImage(const platform::Image& image, platform::Size size);
};
