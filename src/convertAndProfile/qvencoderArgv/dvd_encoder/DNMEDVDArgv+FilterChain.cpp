// The "-vf" chain of the disc builders. Products and quotients are taken in single precision and
// truncated, as the disc engine's callers always did, so that the sizes match its expectations to
// the pixel.
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

constexpr const char* kChainTail = "eq2=1:1:0:1,harddup,fixpts";
// The smallest picture side that is cropped and scaled.
constexpr float kSmallestSide = 32;

int truncated(float value) {
    if (!std::isfinite(value)) return 0;
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Odd numbers go up by one; -2 (the engine's "keep proportions") stays.
int evenUp(int value) {
    return value % 2 != 0 ? value + 1 : value;
}

int evenDown(int value) {
    return value % 2 != 0 ? value - 1 : value;
}

struct IntSize {
    int width = 0;
    int height = 0;
};

// One side of a crop raised to even numbers without leaving the frame: the length goes up unless
// that passes the frame, and the offset goes up unless that pushes the crop out, in which case it
// goes down (an offset of 3 and a length of 717 on 720 give 2 and 718, not 4 and 718).
void evenCropSide(int frame, int& length, int& offset) {
    length = std::min(evenUp(length), std::max(0, evenDown(frame)));
    offset = evenUp(offset);
    if (offset + length > frame) offset = std::max(0, evenDown(frame - length));
}

std::optional<std::string> profileValue(const std::shared_ptr<DNProfile>& profile,
                                        const std::shared_ptr<NXProfileInfoBase>& option) {
    if (!profile || !option) return std::nullopt;
    return option->currentValue();
}

// Whether the candidate, with -2 for a side the engine derives, stays within the box.
bool fitsBox(IntSize candidate, IntSize box, DNSize aspect) {
    if (candidate.height == -2 && candidate.width > 0)
        return truncated(static_cast<float>(candidate.width) * aspect.height / aspect.width) <= box.height;
    if (candidate.width == -2 && candidate.height > 0)
        return truncated(static_cast<float>(candidate.height) * aspect.width / aspect.height) <= box.width;
    return candidate.width <= box.width && candidate.height <= box.height;
}

IntSize truncatedSize(DNSize size) {
    return {truncated(size.width), truncated(size.height)};
}

// The scale of a picture of size V, uncropped, into the profile's box P: one side pinned to the
// box and the other left to the engine (-2) when the display aspect keeps the picture inside it,
// else the plain fitted size.
IntSize uncroppedScale(DNSize picture, IntSize box, DNSize aspect) {
    const DNSize boxSize{static_cast<float>(box.width), static_cast<float>(box.height)};
    const IntSize fitted = truncatedSize(DNAspectFitSize(picture, boxSize));
    IntSize candidate = fitted;
    if (fitted.height == box.height) {
        const int width = truncated(static_cast<float>(box.height) * aspect.width / aspect.height);
        candidate = width > box.width ? IntSize{box.width, -2} : IntSize{-2, box.height};
    } else if (fitted.width == box.width) {
        const int height = truncated(static_cast<float>(box.width) * aspect.height / aspect.width);
        candidate = height > box.height ? IntSize{-2, box.height} : IntSize{box.width, -2};
    }
    return fitsBox(candidate, box, aspect) ? candidate : fitted;
}

// The width a title is given under a profile that keeps the source's resolution.
constexpr int kKeptWidth = 720;

}  // namespace

DNSize DNMEDVDKeptResolutionSize(DNSize aspect) {
    const int height = aspect.width > 0 && aspect.height > 0
                           ? truncated(aspect.height * static_cast<float>(kKeptWidth) / aspect.width)
                           : 0;
    return {static_cast<float>(kKeptWidth), static_cast<float>(evenUp(height))};
}

std::optional<std::string> DNMEDVDRotationFilter(int quarterTurns, bool mirror) {
    switch (quarterTurns) {
        case 0:
            return mirror ? std::optional<std::string>("mirror,") : std::nullopt;
        case 1:
            return mirror ? "rotate=1,mirror," : "rotate=1,";
        case 2:
            // A half turn is a flip and a mirror; mirroring that again leaves the flip.
            return mirror ? "flip," : "flip,mirror,";
        case 3:
            return mirror ? "rotate=2,mirror," : "rotate=2,";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> DNMEDVDVideoFilterChain(const DNDVDNode& node, std::int32_t titleIndex,
                                                   const DNEncoderConfig& config) {
    const std::shared_ptr<DNDVDTitle> title = node.titleAtIndex(titleIndex);
    if (!title || !title->setting()) return std::nullopt;
    const DNDVDTitleSetting& setting = *title->setting();
    const std::int32_t videoIndex = setting.videoIndex();
    if (videoIndex < 0 || static_cast<std::size_t>(videoIndex) >= title->videoTracks().size())
        return std::nullopt;
    const DNDVDTVideo& video = *title->videoTracks()[videoIndex];
    const float width = video.videoResolution().width, height = video.videoResolution().height;

    const std::shared_ptr<DNProfile>& profile = node.profile();
    const std::optional<std::string> aspectText =
        profile ? profileValue(profile, profile->videoAspect()) : std::nullopt;
    const std::optional<std::string> resolutionText =
        profile ? profileValue(profile, profile->videoResolution()) : std::nullopt;
    // A profile without the option keeps the source's, like "keep origin".
    DNSize aspect = DNResolutionToSizeOrUnit(aspectText.value_or("keep origin"), video.videoAspect());
    if (!(aspect.width > 0 && aspect.height > 0)) aspect = {width, height};
    if (!(aspect.width > 0 && aspect.height > 0)) aspect = {1, 1};

    const std::string deinterlace = config.deinterlace != 0 ? "yadif=0," : "pp,";
    std::string rotation;
    const int turn = setting.rotationAngle() % 360;
    if (turn < -89 || turn > 89 || setting.mirror())
        rotation = DNMEDVDRotationFilter(turn / 90, setting.mirror()).value_or("");

    if (width < kSmallestSide || height < kSmallestSide) {
        DNLog("VideoSize {%g, %g}, so ignore video filter configure...", width, height);
        return deinterlace + rotation + kChainTail;
    }

    std::string crop;
    DNSize picture{width, height};
    if (setting.cropEnable()) {
        const float frameWidth = static_cast<float>(truncated(width));
        const float frameHeight = static_cast<float>(truncated(height));
        const DNRect& rect = setting.cropRectPercent();
        int cropWidth = truncated(rect.width * frameWidth);
        int cropHeight = truncated(rect.height * frameHeight);
        int left = truncated(rect.x * frameWidth);
        // The rectangle counts y upwards from the lower edge; the engine counts from the top.
        int top = std::max(0, truncated(frameHeight - rect.y * frameHeight - rect.height * frameHeight));
        picture = {static_cast<float>(cropWidth), static_cast<float>(cropHeight)};
        evenCropSide(truncated(frameWidth), cropWidth, left);
        evenCropSide(truncated(frameHeight), cropHeight, top);
        crop = fmt::format("crop={}:{}:{}:{},", cropWidth, cropHeight, left, top);
    }

    const IntSize box = truncatedSize(DNResolutionToSize(resolutionText, picture));
    const bool keepsResolution = !resolutionText || DNIsKeepOriginOrNil(resolutionText);
    IntSize scale;
    if (setting.cropEnable()) {
        scale = truncatedSize(
            DNAspectFitSize(picture, DNSize{static_cast<float>(box.width), static_cast<float>(box.height)}));
    } else if (keepsResolution) {
        scale = {kKeptWidth, -2};
    } else {
        scale = uncroppedScale(picture, box, aspect);
    }

    std::string scaling = fmt::format("scale={}:{},", evenUp(scale.width), evenUp(scale.height));
    if (setting.autoExpandToProfile()) {
        IntSize expand = box;
        if (!setting.cropEnable() && keepsResolution)
            expand = truncatedSize(DNMEDVDKeptResolutionSize(aspect));
        scaling += fmt::format("expand={}:{},", evenUp(expand.width), evenUp(expand.height));
    }
    return deinterlace + crop + scaling + rotation + kChainTail;
}
