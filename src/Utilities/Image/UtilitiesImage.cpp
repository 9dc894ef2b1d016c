/*
 * Draws placeholder pictures, centred overlays, thumbnails and glosses into fresh bitmaps. The
 * functions that return a DNImage share one path: they refuse unusable input with null before a
 * bitmap is made, open a BitmapContext of the result's size, draw into it, and wrap the bitmap
 * together with that size. DNDrawGloss differs in painting straight into the caller's context.
 * Coordinates have y growing upward, so h is the top edge in the gloss shapes.
 */
#include "Utilities/Image/UtilitiesImage.h"

#include "Utilities/Utilities.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Gradient.h"

using platform::BezierPath;
using platform::BitmapContext;
using platform::Color;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// A NaN side fails the comparison as well, so it counts as no area.
bool hasArea(float width, float height) {
    return width > 0 && height > 0;
}

// Gives -1 for anything but a hex digit, so a caller can test both digits of an escape before
// combining them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path that a path or a "file://" address names; nullopt for any other address.
std::optional<std::string> localPathOf(const std::string& file) {
    static const std::string scheme = "file://";
    if (file.compare(0, scheme.size(), scheme) != 0) {
        const auto colon = file.find("://");
        if (colon != std::string::npos && file.find('/') > colon) return std::nullopt;
        // A plain path is returned undecoded, so a "%20" in it remains those three characters.
        return file;
    }
    std::string rest = file.substr(scheme.size());
    // "file://localhost/path" and "file:///path" both name /path.
    if (!rest.empty() && rest.front() != '/') {
        const auto slash = rest.find('/');
        if (slash == std::string::npos || rest.compare(0, slash, "localhost") != 0) return std::nullopt;
        rest.erase(0, slash);
    }
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // The bound keeps both digits inside the text. A malformed escape such as "%zz" or a
        // trailing "%2" falls to the else branch and is kept literally.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            // "%20" gives 2 * 16 + 0 = 32, a space. Decoded output is not scanned again, so
            // "%2520" ends as "%20".
            path.push_back(static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2])));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    return path;
}

}  // namespace

Image DNCreateCGImageFromImage(const Image& image) {
    if (!image.isValid()) return {};
    const Size size = image.size();
    return Image::drawn(size, [&](platform::GraphicsContext& context) {
        // Copy replaces the destination pixels, alpha included, instead of blending with them.
        context.drawImage(image, Rect({0, 0}, size), {}, platform::CompositeOperation::Copy);
    });
}

std::shared_ptr<DNImage> DNCreatePlaceholderImage(float width, float height,
                                                  const std::optional<std::string>& caption) {
    if (!hasArea(width, height)) return nullptr;
    const Size size{width, height};
    BitmapContext bitmap(size);
    platform::GraphicsContext& context = bitmap.context();
    context.saveGraphicsState();
    context.fillRect(Rect({0, 0}, size), Color::black());
    // A caption that is present but empty still takes this branch, so the logo is not drawn.
    if (caption) {
        platform::AttributedString text(
            *caption, platform::TextAttributes(platform::Font::boldSystemFont(60), Color::redColor()));
        const Size textSize = text.size();
        // Text 200 wide on a picture 640 wide starts at x = 220. Wider text gets a negative start
        // and overhangs both sides equally.
        context.drawTextAtPoint(text, {(width - textSize.width) / 2, (height - textSize.height) / 2});
    } else {
        // By its stem, so that the logo may ship as SVG.
        const Image logo = Image::imageNamed("Ostrelle");
        if (logo.isValid()) {
            const Size logoSize = logo.size();
            context.drawImageAtPoint(logo, {(width - logoSize.width) / 2, (height - logoSize.height) / 2},
                                     platform::CompositeOperation::SourceOver, 1.0);
        }
    }
    context.restoreGraphicsState();
    return std::make_shared<DNImage>(bitmap.image(), size);
}

std::shared_ptr<DNImage> DNCompositeImageCentered(const Image& background, const Image& overlay) {
    const Image base = DNCreateCGImageFromImage(background);
    // An invalid background comes back from the copy as an invalid image, so this one test covers
    // it.
    if (!base.isValid()) return nullptr;
    const Size size = background.size();
    BitmapContext bitmap(size);
    platform::GraphicsContext& context = bitmap.context();
    context.drawImage(base, Rect({0, 0}, size));
    // An invalid overlay is no failure: the result is then a plain copy of the background.
    if (overlay.isValid()) {
        const Size top = overlay.size();
        context.drawImage(overlay, Rect({(size.width - top.width) / 2, (size.height - top.height) / 2}, top));
    }
    return std::make_shared<DNImage>(bitmap.image(), size);
}

std::shared_ptr<DNImage> ThumbnailOfImage(const std::string& file, float width, float height) {
    if (!hasArea(width, height)) return nullptr;
    const std::optional<std::string> path = localPathOf(file);
    if (!path || path->empty()) return nullptr;
    const Image picture = Image::fromFile(*path);
    if (!picture.isValid()) return nullptr;
    const Size own = picture.size();
    Size fitted = own;
    // Only shrinks: 4000 x 3000 in a 200 x 200 box becomes 200 x 150, while 100 x 80 keeps its
    // size.
    if (own.width > width || own.height > height) {
        const DNSize fit = DNAspectFitSize(
            DNSize{static_cast<float>(own.width), static_cast<float>(own.height)}, DNSize{width, height});
        // A sliver of a picture still gets one pixel across.
        fitted = Size{fit.width < 1 ? 1.0 : fit.width, fit.height < 1 ? 1.0 : fit.height};
    }
    // The bitmap has the fitted size rather than the box's, so the thumbnail carries no margins.
    BitmapContext bitmap(fitted);
    bitmap.context().drawImage(picture, Rect({0, 0}, fitted));
    return std::make_shared<DNImage>(bitmap.image(), fitted);
}

std::shared_ptr<DNImage> DNGlossyImage(const Image& image) {
    if (!image.isValid()) return nullptr;
    const Size size = image.size();
    const double w = size.width;
    const double h = size.height;
    BitmapContext bitmap(size);
    platform::GraphicsContext& context = bitmap.context();
    context.drawImage(image, Rect({0, 0}, size));
    BezierPath clip;
    // The clip covers the left edge from 0.2 h up and the right edge from 0.9 h up, so the lower
    // border of the gloss climbs to the right.
    clip.moveTo({0, 0.2 * h});
    clip.lineTo({0, h});
    clip.lineTo({w, h});
    clip.lineTo({w, 0.9 * h});
    clip.closePath();
    // Saved before clipping, because the restore is what lifts the clip again.
    context.saveGraphicsState();
    context.clipToPath(clip);
    // The white fades from alpha 0.2 at the top left corner to nothing at the bottom, 0.3 w
    // across.
    context.drawLinearGradient(platform::Gradient(Color::white(1, 0.2), Color::white(1, 0)), {0, h},
                               {0.3 * w, 0});
    context.restoreGraphicsState();
    return std::make_shared<DNImage>(bitmap.image(), size);
}

void DNDrawGloss(platform::GraphicsContext& context, float width, float height) {
    const double w = width;
    const double h = height;
    BezierPath clip;
    clip.moveTo({0, 0.4 * h});
    clip.lineTo({0, h});
    clip.lineTo({w, h});
    clip.lineTo({w, 0.9 * h});
    // The quadratic curve back to the start through the control point (0.4 w, h), as a cubic.
    const Point from{w, 0.9 * h};
    const Point to{0, 0.4 * h};
    const Point control{0.4 * w, h};
    // Each cubic control point lies two thirds of the way from an end point to the quadratic one.
    // With w = h = 100 the ends are (100, 90) and (0, 40) and the control is (40, 100), giving
    // about (60, 96.7) and (26.7, 80). Writing 2.0 avoids integer division, which would make the
    // factor 0.
    clip.curveTo(to, {from.x + 2.0 / 3 * (control.x - from.x), from.y + 2.0 / 3 * (control.y - from.y)},
                 {to.x + 2.0 / 3 * (control.x - to.x), to.y + 2.0 / 3 * (control.y - to.y)});
    clip.closePath();
    context.saveGraphicsState();
    context.clipToPath(clip);
    context.drawLinearGradient(platform::Gradient(Color::white(1, 0.2), Color::white(1, 0)), {0, h}, {w, 0});
    // Hands the caller's context back without the gloss clip.
    context.restoreGraphicsState();
}
