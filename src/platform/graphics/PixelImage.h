// platform::PixelImage: a picture in memory for the image filters and the slideshow renderer.
// Four 8-bit components a pixel (red, green, blue, alpha; colour premultiplied by alpha), with the
// lower-left origin the filters compute in: row 0 is the bottom row and y grows upwards. Positions
// are in pixels; the centre of pixel (x, y) is at (x + 0.5, y + 0.5).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

namespace platform {

// One pixel as four components from 0 to 1, colour premultiplied by alpha.
struct PixelColor {
    float red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const PixelColor&, const PixelColor&) = default;
};

class PixelImage {
public:
    PixelImage() = default;  // no pixels: isEmpty() is true
    // Every pixel transparent black. Negative sizes give an empty picture.
    PixelImage(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    // (0, 0, width, height).
    Rect extent() const;

    // The pixel at whole coordinates; transparent black outside the picture.
    PixelColor pixel(int x, int y) const;
    // Components are clamped to 0..1 and the colour to the alpha (it is premultiplied); nothing
    // happens outside the picture.
    void setPixel(int x, int y, PixelColor color);
    void fill(PixelColor color);
    // The colour at a position, interpolated between the four nearest pixel centres; pixels
    // outside the picture count as transparent black, so the edge fades out over half a pixel.
    PixelColor sample(double x, double y) const;
    // The colour of the pixel holding the position, without interpolation.
    PixelColor sampleNearest(double x, double y) const;

    // Raw bytes, bottom row first, 4 × width bytes a row, R G B A.
    const std::uint8_t* bytes() const { return bytes_.data(); }
    std::uint8_t* bytes() { return bytes_.data(); }
    std::size_t byteCount() const { return bytes_.size(); }
    // The rows top row first, as video frames and most image files store them.
    std::vector<std::uint8_t> topDownBytes() const;

    // A picture of `width` × `height` whose pixel (x, y) is kernel(x + 0.5, y + 0.5). Rows are
    // computed on several threads; the kernel must be safe to call concurrently.
    static PixelImage generate(int width, int height,
                               const std::function<PixelColor(double, double)>& kernel);

    // Conversions from and to the platform's images, at one pixel per point.
    static PixelImage fromImage(const Image& image);
    Image toImage() const;
    // The first picture of an image file; empty when the file is missing or not a picture.
    static PixelImage fromFile(const std::string& path);
    // Smoothly scaled to the size (proportions not kept); empty for an empty size.
    PixelImage scaled(int width, int height) const;
    // Drawn over this picture with its lower-left corner at (x, y) and scaled to width × height,
    // smoothly, with source-over compositing.
    void draw(const PixelImage& image, double x, double y, double width, double height);

    friend bool operator==(const PixelImage&, const PixelImage&) = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
