// The sizes of a conversion's picture, worked out from the picture as it is shown rather than from
// the coded frame. The decoder hands the filter graph the frame already turned upright (a quarter
// turn swaps its sides and its sample aspect); the user's crop, turn and mirror apply to that
// upright picture; the output frame has square pixels, or, for formats with a frame of their own
// (DVD, DV), the pixels that make that frame show the profile's aspect. Pure arithmetic, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Utilities/Utilities.h"

class DNTVideo;
class DNBaseEditSetting;

// A ratio of positive whole numbers in lowest terms.
struct DNRatio {
    std::int64_t numerator = 1;
    std::int64_t denominator = 1;

    // The ratio reduced; 1 when either part is not positive.
    static DNRatio of(std::int64_t numerator, std::int64_t denominator);
    double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    // "16/15" with "/", "4:3" with ":".
    std::string text(const char* separator) const;
    friend bool operator==(const DNRatio&, const DNRatio&) = default;
};

// What the profile and the builder ask of the picture.
struct DNPictureRequest {
    std::optional<std::string> resolution;  // "WxH" or "keep origin"
    std::optional<std::string> aspect;      // "4x3", "16x9" or "keep origin"
    bool padToResolution = false;
    // The format's own frame ("720x576"), in place of the resolution: the picture is always padded
    // to it, and it is shown at the profile's aspect (4:3 or 16:9; with "keep origin" the one
    // nearer the picture's), with bars so that the picture keeps its shape. Without it the frame
    // has square pixels: the fitted picture, or the resolution around it when padded.
    std::optional<std::string> fixedFrame;
};

struct DNPictureGeometry {
    struct Crop {
        int width = 0, height = 0, x = 0, y = 0;
    };
    struct Size {
        int width = 0, height = 0;
    };

    // The user's crop in pixels of the upright frame the graph receives.
    std::optional<Crop> crop;
    // The scale, made before the user's quarter turn.
    std::optional<Size> scale;
    bool userQuarterTurn = false;
    std::optional<Size> pad;
    // The picture within the output frame, turned as it is shown: the frame without the pad's bars.
    Size picture;
    // The output frame in pixels, the aspect of its pixels and the aspect it is shown at.
    Size frame;
    DNRatio sampleAspect;
    DNRatio displayAspect;
    // The picture as shown before the scale, the box it was fitted into and the fit (shown units),
    // for the log.
    DNSize shown, box, fitted;
};

DNPictureGeometry DNWorkOutPictureGeometry(const DNTVideo& video, const DNBaseEditSetting& setting,
                                           const DNPictureRequest& request);

// Where a subtitle page goes in the output frame (shared/subtitlePage): at the shape the page is
// shown at (pageShown), upright whatever the user's turn or mirror, fitted whole into the picture
// the crop and scale leave, centred across it and standing on its foot; in pixels of the output
// frame.
struct DNSubtitlePagePlace {
    DNPictureGeometry::Size size;
    int x = 0, y = 0;
};
DNSubtitlePagePlace DNPlaceSubtitlePage(const DNPictureGeometry& geometry, DNSize pageShown);
