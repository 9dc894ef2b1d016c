// NXEncoderUtility: conversions between the picture types of the slideshow (filter images, platform
// images, pixel pictures) and the loading of a photo fitted into a frame size with black bars.
// Class-level functions only; safe from any thread.
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageFilter.h"
#include "platform/graphics/PixelImage.h"

class NXEncoderUtility {
public:
    NXEncoderUtility() = delete;

    // An image of the picture's pixel size; invalid for a null or empty picture.
    static platform::Image NSImageFromCIImage(const platform::FilterImage& image);
    // The picture of the image at one pixel per point; null for an invalid image.
    static platform::FilterImage CIImageFromNSImage(const platform::Image& image);

    // The file's first picture fitted into width × height (whole pixels): unchanged when it is
    // already that size within a pixel, otherwise scaled to fit, centred, on opaque black. Empty
    // when the file is no picture or the size holds no whole pixel.
    static platform::PixelImage CGImageForContentOfFile(const std::string& path, float width, float height);
    // The same as an image of that size; invalid when there is no picture.
    static platform::Image NSImageForContentOfFile(const std::string& path, platform::Size size);
    // The same as a filter image; null when there is no picture.
    static platform::FilterImage CIImageForContentOfFile(const std::string& path, platform::Size size);
};
