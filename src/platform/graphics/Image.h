// platform::Image: a picture with a size in points. Bitmaps (PNG, JPEG, TIFF, GIF, BMP) keep their
// pixels; SVG pictures are rendered at whatever scale they are drawn or read at. An Image is a
// cheap handle: copies share the pixels; a copy's size and name are its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

namespace platform {

class Image {
public:
    Image();  // no picture: isValid() is false and drawing it does nothing
    // A transparent bitmap of `size` points with `scale` pixels per point.
    explicit Image(Size size, double scale = 1.0);

    // A picture from the main bundle's resources: "name" or "name.ext". Without an extension
    // png, svg, tiff, tif, jpg, jpeg, gif, bmp are tried in that order; a name with one of these
    // extensions that is not shipped is tried as its stem with the others, so "x.png" finds
    // "x.svg". Found pictures are kept under the name asked for, and the same name answers the
    // same pixels afterwards. An invalid Image when missing.
    static Image imageNamed(const std::string& name);
    static void clearNamedImageCache();
    // An invalid Image when the file is missing or not a picture.
    static Image fromFile(const std::string& path);
    static Image fromData(const std::vector<std::uint8_t>& data);
    // A bitmap of `size` points, drawn by `draw` through an off-screen context.
    static Image drawn(Size size, const std::function<void(GraphicsContext&)>& draw, double scale = 1.0,
                       bool flipped = false);

    bool isValid() const;
    explicit operator bool() const { return isValid(); }
    // An SVG picture has no pixels of its own.
    bool isVector() const;

    Size size() const { return size_; }
    // Changes the size it is drawn at when no other size is given; this handle only.
    void setSize(Size size) { size_ = size; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Pixel extent when read at `scale` pixels per point.
    int pixelsWide(double scale = 1.0) const;
    int pixelsHigh(double scale = 1.0) const;
    // The colour at a point of the picture (lower-left origin), read at `scale`; clear() outside.
    Color colorAtPoint(Point p, double scale = 1.0) const;

    // Encoded pictures; empty when the picture is invalid. JPEG quality is 0..1.
    std::vector<std::uint8_t> pngData(double scale = 1.0) const;
    std::vector<std::uint8_t> jpegData(double quality = 0.9, double scale = 1.0) const;
    // Written through a temporary file and renamed, so a failure leaves no half file behind.
    // False on failure (invalid picture, unwritable folder).
    bool savePNG(const std::string& path, double scale = 1.0) const;
    bool saveJPEG(const std::string& path, double quality = 0.9, double scale = 1.0) const;

    // Whether both handles share the same pixels (or the same vector source).
    bool isSameImage(const Image& other) const { return data_ && data_ == other.data_; }

    struct Data;
    explicit Image(std::shared_ptr<Data> data, Size size, std::string name = {});
    const std::shared_ptr<Data>& data() const { return data_; }

private:
    std::shared_ptr<Data> data_;
    Size size_;
    std::string name_;
};

}  // namespace platform
