#include "convertAndProfile/dazuruzivArgv/video_encoder/DNPictureGeometry.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "Utilities/BlackRegion.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "model/DNBaseEditSetting.h"
#include "model/DNTVideo.h"
#include "shared/subtitlePage/SubtitlePagePlace.h"

namespace {

// The next multiple of 4 at or above a positive number.
int raisedTo4(int value) {
    return value % 4 == 0 ? value : value + (4 - value % 4);
}

// "4x3" or "16x9" as a ratio; nullopt for "keep origin" or any other text.
std::optional<DNRatio> profileAspect(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int width = 0, height = 0;
    char separator = 0;
    if (std::sscanf(text->c_str(), "%d%c%d", &width, &separator, &height) != 3 || width <= 0 || height <= 0 ||
        (separator != 'x' && separator != ':'))
        return std::nullopt;
    return DNRatio::of(width, height);
}

// Of the two aspects a fixed frame can show, the one nearer the picture's (compared as ratios, so
// that 4:3 and 16:9 each claim the same span on either side).
DNRatio nearerFixedAspect(DNSize shown) {
    const DNRatio narrow = DNRatio::of(4, 3), wide = DNRatio::of(16, 9);
    if (!(shown.width > 0 && shown.height > 0)) return narrow;
    const double picture = static_cast<double>(shown.width) / static_cast<double>(shown.height);
    return picture * picture > narrow.value() * wide.value() ? wide : narrow;
}

}  // namespace

DNRatio DNRatio::of(std::int64_t numerator, std::int64_t denominator) {
    if (numerator <= 0 || denominator <= 0) return {};
    const std::int64_t divisor = std::gcd(numerator, denominator);
    return {numerator / divisor, denominator / divisor};
}

std::string DNRatio::text(const char* separator) const {
    return fmt::format("{}{}{}", numerator, separator, denominator);
}

DNPictureGeometry DNWorkOutPictureGeometry(const DNTVideo& video, const DNBaseEditSetting& setting,
                                           const DNPictureRequest& request) {
    DNPictureGeometry geometry;
    const int angle = setting.rotationAngle();
    geometry.userQuarterTurn = (angle >= 90 && angle <= 179) || (angle >= 270 && angle <= 359);

    // The decoder has turned the frame upright: these are the pixels the graph receives, and the
    // crop's fractions are of this picture.
    const bool turnedByDecoder = video.rotation() % 180 != 0;
    const int width = turnedByDecoder ? video.height() : video.width();
    const int height = turnedByDecoder ? video.width() : video.height();
    const DNSize display = video.displaySize();
    // The part of the frame in use, exactly as the user chose it, and as the crop cuts it.
    DNSize chosen{static_cast<float>(width), static_cast<float>(height)};
    DNSize cut = chosen;

    // The crop rectangle has its origin at the bottom left; the engine counts from the top.
    const DNRect& rect = setting.cropRectPercent();
    const int cw = static_cast<int>(rect.width * static_cast<float>(width));
    const int ch = static_cast<int>(rect.height * static_cast<float>(height));
    const int cx = static_cast<int>(rect.x * static_cast<float>(width));
    const int cy = static_cast<int>(static_cast<float>(height) - rect.y * static_cast<float>(height) -
                                    rect.height * static_cast<float>(height));
    // A crop of the whole frame is none: rounded to the engine's multiples it would cut the last
    // column and row of a frame of odd size.
    const bool wholeFrame = cx <= 0 && cy <= 0 && cw >= width && ch >= height;
    if (setting.cropEnable() && cw > 0 && ch > 0 && !wholeFrame) {
        // Raised to a multiple of 4, but never past the frame, which the engine would refuse.
        int cropWidth = raisedTo4(cw), cropHeight = raisedTo4(ch);
        if (cropWidth > width && cw >= 4) cropWidth = cw - cw % 4;
        if (cropHeight > height && ch >= 4) cropHeight = ch - ch % 4;
        int x = std::clamp(raisedTo4(std::max(cx, 0)), 0, std::max(width - cropWidth, 0));
        int y = std::clamp(raisedTo4(std::max(cy, 0)), 0, std::max(height - cropHeight, 0));
        // A crop that removes bars goes inward instead: raised, it would keep rows of the bars.
        if (setting.cropLetterboxAuto()) {
            const double w = width, h = height;
            const DNCropSpan across =
                DNInwardCropSpan(std::max(0.0, rect.x * w), std::min(w, (rect.x + rect.width) * w));
            const DNCropSpan down =
                DNInwardCropSpan(std::max(0.0, h - (rect.y + rect.height) * h), std::min(h, h - rect.y * h));
            if (across.length > 0 && down.length > 0) {
                cropWidth = across.length, cropHeight = down.length;
                x = across.offset, y = down.offset;
            }
        }
        geometry.crop = DNPictureGeometry::Crop{cropWidth, cropHeight, x, y};
        chosen = DNSize{static_cast<float>(cw), static_cast<float>(ch)};
        cut = DNSize{static_cast<float>(cropWidth), static_cast<float>(cropHeight)};
    }
    // A part of the frame as it is shown: the display size in the same proportion.
    const auto shownPart = [&](DNSize part) {
        if (width <= 0 || height <= 0) return part;
        return DNSize{display.width * part.width / static_cast<float>(width),
                      display.height * part.height / static_cast<float>(height)};
    };
    const bool squareSource = video.sampleAspect() == 1;

    const std::optional<std::string> resolution =
        request.fixedFrame ? request.fixedFrame : request.resolution;
    if (DNIsKeepOrigin(resolution)) {
        // The picture the crop gives (or the frame itself) at a size the encoders take, its pixels
        // made square.
        geometry.shown = shownPart(cut);
        const DNSize size = squareSource ? cut : geometry.shown;
        const auto w = static_cast<int>(std::lround(size.width)),
                   h = static_cast<int>(std::lround(size.height));
        geometry.frame = {raisedTo4(w), raisedTo4(h)};
        if (!squareSource || w % 4 != 0 || h % 4 != 0) geometry.scale = geometry.frame;
    } else {
        // The turned picture is fitted, in shown units, into the frame as it is shown; a quarter turn
        // comes after the scale, which is therefore made unturned.
        const DNSize output = DNResolutionToSize(resolution, chosen);
        const int padWidth = raisedTo4(static_cast<int>(output.width));
        const int padHeight = raisedTo4(static_cast<int>(output.height));
        DNSize shown = shownPart(chosen);
        if (geometry.userQuarterTurn) std::swap(shown.width, shown.height);
        if (request.fixedFrame) {
            const DNRatio aspect = profileAspect(request.aspect).value_or(nearerFixedAspect(shown));
            geometry.sampleAspect = DNRatio::of(aspect.numerator * padHeight, aspect.denominator * padWidth);
        }
        const double pixelAspect = geometry.sampleAspect.value();
        geometry.shown = shown;
        geometry.box = DNSize{static_cast<float>(output.width * pixelAspect), output.height};
        geometry.fitted = DNAspectFitSize(shown, geometry.box);
        // Small slack: 768 shown units at 16/15 are 720 pixels, not 719.99.
        const int fitWidth = raisedTo4(static_cast<int>(geometry.fitted.width / pixelAspect + 0.001));
        const int fitHeight = raisedTo4(static_cast<int>(geometry.fitted.height));
        geometry.scale = geometry.userQuarterTurn ? DNPictureGeometry::Size{fitHeight, fitWidth}
                                                  : DNPictureGeometry::Size{fitWidth, fitHeight};
        geometry.frame = {fitWidth, fitHeight};
        geometry.picture = geometry.frame;
        if (request.padToResolution || request.fixedFrame) {
            geometry.pad = DNPictureGeometry::Size{padWidth, padHeight};
            geometry.frame = *geometry.pad;
        }
    }
    if (DNIsKeepOrigin(resolution) && geometry.userQuarterTurn)
        std::swap(geometry.frame.width, geometry.frame.height);
    if (DNIsKeepOrigin(resolution)) geometry.picture = geometry.frame;
    geometry.displayAspect = DNRatio::of(geometry.frame.width * geometry.sampleAspect.numerator,
                                         geometry.frame.height * geometry.sampleAspect.denominator);
    return geometry;
}

DNSubtitlePagePlace DNPlaceSubtitlePage(const DNPictureGeometry& geometry, DNSize pageShown) {
    const DNPictureGeometry::Size picture = geometry.picture;
    // The pad centres the picture in the frame, at even places.
    const auto padding = [](int frame, int inner) { return std::max(0, (frame - inner) / 2) & ~1; };
    const FrameArea pictureArea{padding(geometry.frame.width, picture.width),
                                padding(geometry.frame.height, picture.height), picture.width,
                                picture.height};
    const double pageShape =
        pageShown.width > 0 && pageShown.height > 0
            ? static_cast<double>(pageShown.width) / static_cast<double>(pageShown.height)
            : 0;
    const FrameArea page = placeSubtitlePage(pageShape, pictureArea, geometry.sampleAspect.value());
    return DNSubtitlePagePlace{{page.width, page.height}, page.x, page.y};
}
