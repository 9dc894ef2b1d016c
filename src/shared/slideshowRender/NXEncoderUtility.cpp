/*
 * Converts slideshow pictures between the platform's image types and loads photos fitted into a
 * frame. CGImageForContentOfFile() does the loading and fitting, and the two other file functions
 * only wrap its result. No state is kept between calls; a picture that cannot be had comes back
 * empty, invalid or null, according to the type.
 */
#include "shared/slideshowRender/NXEncoderUtility.h"

#include <cmath>
#include <cstdio>
#include <exception>

using platform::PixelImage;

platform::Image NXEncoderUtility::NSImageFromCIImage(const platform::FilterImage& image) {
    if (!image || image->isEmpty()) return {};
    try {
        platform::Image converted = image->toImage();
        // Makes the size in points equal the pixel count, whatever size the conversion chose.
        converted.setSize({static_cast<double>(image->width()), static_cast<double>(image->height())});
        return converted;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "could not convert a filter image: %s\n", error.what());
        return {};
    }
}

platform::FilterImage NXEncoderUtility::CIImageFromNSImage(const platform::Image& image) {
    if (!image.isValid()) return nullptr;
    PixelImage pixels = PixelImage::fromImage(image);
    if (pixels.isEmpty()) return nullptr;
    return std::make_shared<const PixelImage>(std::move(pixels));
}

PixelImage NXEncoderUtility::CGImageForContentOfFile(const std::string& path, float width, float height) {
    PixelImage picture = PixelImage::fromFile(path);
    if (picture.isEmpty()) return {};
    const double w = picture.width();
    const double h = picture.height();
    // The photo is returned as it is here, at its own size and without the black behind it.
    if (std::fabs(width - w) < 1 && std::fabs(height - h) < 1) return picture;

    // Whole pixels, as a bitmap of that size is made; sizes without one give no picture.
    if (!(width >= 1 && height >= 1 && width < 1e5f && height < 1e5f)) return {};
    // A width of 1280.7 becomes 1280. The fit below uses the truncated sizes, so it matches the
    // bitmap.
    const double frameWidth = std::trunc(width);
    const double frameHeight = std::trunc(height);
    PixelImage frame(static_cast<int>(frameWidth), static_cast<int>(frameHeight));
    frame.fill({0, 0, 0, 1});
    // The side that needs more shrinking decides. A 3000 by 1000 photo in 1920 by 1080 is drawn
    // 640 high with bars of 220 above and below; one of 4000 by 3000 is drawn 1440 wide with bars
    // of 240 at the sides.
    if (w / frameWidth > h / frameHeight) {
        const double drawnHeight = h * frameWidth / w;
        frame.draw(picture, 0, (frameHeight - drawnHeight) / 2, frameWidth, drawnHeight);
    } else {
        const double drawnWidth = w * frameHeight / h;
        frame.draw(picture, (frameWidth - drawnWidth) / 2, 0, drawnWidth, frameHeight);
    }
    return frame;
}

platform::Image NXEncoderUtility::NSImageForContentOfFile(const std::string& path, platform::Size size) {
    const PixelImage picture =
        CGImageForContentOfFile(path, static_cast<float>(size.width), static_cast<float>(size.height));
    if (picture.isEmpty()) return {};
    platform::Image image = picture.toImage();
    // The image takes the exact size requested, even where the pixels were truncated or differ by
    // less than one.
    image.setSize(size);
    return image;
}

platform::FilterImage NXEncoderUtility::CIImageForContentOfFile(const std::string& path,
                                                                platform::Size size) {
    PixelImage picture =
        CGImageForContentOfFile(path, static_cast<float>(size.width), static_cast<float>(size.height));
    if (picture.isEmpty()) return nullptr;
    return std::make_shared<const PixelImage>(std::move(picture));
}
