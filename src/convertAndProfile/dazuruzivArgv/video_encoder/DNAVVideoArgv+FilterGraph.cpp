// The video filter graph of a file node's edits (GenVideoFilterGraph).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Utilities/DNDetectFileCharset.h"
#include "Utilities/DNLogger.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "model/DNFileNode.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

// The next multiple of 4 at or above a positive number.
int raisedTo4(int value) {
    return value % 4 == 0 ? value : value + (4 - value % 4);
}

std::string sizeText(DNSize size) {
    return fmt::format("{{{}, {}}}", size.width, size.height);
}

struct Pieces {
    std::string chain;  // the edit chain, ending in "," when not empty
    bool quarterTurn = false;
    DNSize finalSize;
};

std::string flipAndRotation(const DNBaseEditSetting& setting, bool& quarterTurn) {
    const int angle = setting.rotationAngle();
    const bool mirror = setting.mirror();
    quarterTurn = (angle >= 90 && angle <= 179) || (angle >= 270 && angle <= 359);
    if (angle >= 90 && angle <= 179) return std::string(mirror ? "hflip," : "") + "transpose=dir=1,";
    if (angle >= 270 && angle <= 359) return std::string(mirror ? "hflip," : "") + "transpose=dir=2,";
    if (angle >= 180 && angle <= 269) return mirror ? "vflip," : "vflip,hflip,";
    return mirror ? "hflip," : "";
}

// Deinterlacing, crop, scale, flip and rotation, padding; and the size of the picture they give.
// The sizes are logged once, when the graph is made.
Pieces editPieces(const DNFileNode& node, const DNTVideo& video, const DNEncoderConfig& config,
                  bool logSizes = true) {
    const DNNodeSetting& setting = *node.setting();
    const int width = video.width(), height = video.height();
    Pieces pieces;
    std::string deinterlace = config.deinterlace ? "yadif=0," : "";
    std::string flip = flipAndRotation(setting, pieces.quarterTurn);

    // The crop rectangle has its origin at the bottom left; the engine counts from the top.
    std::string crop;
    DNSize working{static_cast<float>(width), static_cast<float>(height)};
    DNSize cropped = working;
    const DNRect& rect = setting.cropRectPercent();
    const int cw = static_cast<int>(rect.width * static_cast<float>(width));
    const int ch = static_cast<int>(rect.height * static_cast<float>(height));
    if (setting.cropEnable() && cw > 0 && ch > 0) {
        const int cx = static_cast<int>(rect.x * static_cast<float>(width));
        const int cy = static_cast<int>(static_cast<float>(height) - rect.y * static_cast<float>(height) -
                                        rect.height * static_cast<float>(height));
        // Raised to a multiple of 4, but never past the frame, which the engine would refuse.
        int cropWidth = raisedTo4(cw), cropHeight = raisedTo4(ch);
        if (cropWidth > width && cw >= 4) cropWidth = cw - cw % 4;
        if (cropHeight > height && ch >= 4) cropHeight = ch - ch % 4;
        const int x = std::clamp(raisedTo4(std::max(cx, 0)), 0, std::max(width - cropWidth, 0));
        const int y = std::clamp(raisedTo4(std::max(cy, 0)), 0, std::max(height - cropHeight, 0));
        crop = fmt::format("crop={}:{}:{}:{},", cropWidth, cropHeight, x, y);
        working = DNSize{static_cast<float>(cw), static_cast<float>(ch)};
        cropped = DNSize{static_cast<float>(cropWidth), static_cast<float>(cropHeight)};
    }

    std::string scale, pad;
    std::optional<std::string> resolution;
    if (node.profile() && node.profile()->videoResolution())
        resolution = node.profile()->videoResolution()->currentValue();
    if (DNIsKeepOrigin(resolution)) {
        // The picture the crop gives (or the frame itself), kept at a size the encoders take.
        pieces.finalSize = cropped;
        const int w = static_cast<int>(cropped.width), h = static_cast<int>(cropped.height);
        if (w % 4 != 0 || h % 4 != 0) {
            pieces.finalSize = DNSize{static_cast<float>(raisedTo4(w)), static_cast<float>(raisedTo4(h))};
            scale = fmt::format("scale={}:{},", raisedTo4(w), raisedTo4(h));
            if (logSizes) DNLog("Fore Size Divided by 4: %s", sizeText(pieces.finalSize).c_str());
        }
        if (pieces.quarterTurn) std::swap(pieces.finalSize.width, pieces.finalSize.height);
    } else {
        // A quarter turn comes after the scale: fit the turned picture, scale it unturned.
        const DNSize output = DNResolutionToSize(resolution, working);
        const DNSize shown = pieces.quarterTurn ? DNSize{working.height, working.width} : working;
        const DNSize fit = DNAspectFitSize(shown, output);
        if (logSizes)
            DNLog("videoSize: %s, OutputSize: %s FitSize: %s", sizeText(working).c_str(),
                  sizeText(output).c_str(), sizeText(fit).c_str());
        const int fitWidth = raisedTo4(static_cast<int>(fit.width));
        const int fitHeight = raisedTo4(static_cast<int>(fit.height));
        scale = pieces.quarterTurn ? fmt::format("scale={}:{},", fitHeight, fitWidth)
                                   : fmt::format("scale={}:{},", fitWidth, fitHeight);
        if (setting.autoExpandToProfile()) {
            pad = fmt::format("pad={}:{}:(ow-iw)/2:(oh-ih)/2,", raisedTo4(static_cast<int>(output.width)),
                              raisedTo4(static_cast<int>(output.height)));
            pieces.finalSize = output;
        } else {
            pieces.finalSize = fit;
        }
    }
    pieces.chain = deinterlace + crop + scale + flip + pad;
    return pieces;
}

std::optional<std::string> subtitleStep(const DNFileNode& node, const DNEncoderConfig& config,
                                        const DNTVideo& video, DNSize finalSize,
                                        DNTemporaryFileList& temporaries) {
    const std::int32_t index = node.setting()->subtitleIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= node.subtitleTracks().size()) return std::nullopt;
    const auto& track = node.subtitleTracks()[static_cast<std::size_t>(index)];
    if (!track) return std::nullopt;

    if (typeid(*track) == typeid(DNTExtSubtitle)) {
        const auto& external = static_cast<const DNTExtSubtitle&>(*track);
        DNLog("convert extern subtitle file (%s) with codepage: %s", external.path().c_str(),
              external.codePage().c_str());
        return GenSubtitlesFilter(external.path(), external.codePage(), temporaries);
    }
    if (typeid(*track) != typeid(DNTSubtitle)) return std::nullopt;

    if (track->isTextformat()) {
        std::string extracted = platform::makeUniqueTemporaryFile("kosubsrt", ".srt");
        if (!extracted.empty()) temporaries.push_back(extracted);
        if (extracted.empty() || DNExtractSubtitleFile(node.path(), index, extracted) != 0) {
            DNLog(
                "abandone subtitle!!!! buildin subtitle(text based), but we cannot extrat the subtitle from "
                "video file");
            return std::nullopt;
        }
        std::string codePage = DNDetectFileCharset(extracted).value_or("UTF-8");
        DNLog("convert buildin subtitle(text based: %s)", codePage.c_str());
        return GenSubtitlesFilter(extracted, codePage, temporaries);
    }

    DNLog("convert buildin subtitle(graphic based)");
    const std::string mark = GenSubtitleStreamMark(node, config, true);
    const std::string overlay = "[VA][sub]overlay=main_w/2-overlay_w/2:main_h-overlay_h";
    if (finalSize.width > static_cast<float>(video.width()) &&
        finalSize.height > static_cast<float>(video.height()))
        return mark + "lut=u=128:v=128[sub];" + overlay;
    return fmt::format("{}scale={}:{},lut=u=128:v=128[sub];{}", mark, static_cast<int>(finalSize.width),
                       static_cast<int>(finalSize.height), overlay);
}

std::optional<std::string> watermarkStep(const DNFileNode& node, DNSize finalSize,
                                         DNTemporaryFileList& temporaries) {
    if (!node.isEnableWatermark()) return std::nullopt;
    const DNBaseEditSetting& setting = *node.setting();
    const DNRect& rect = setting.watermarkRectPercent();
    const float alpha = 1.0f - static_cast<float>(setting.watermarkTransparency()) / 100.0f;
    std::string picture = DNMakeWatermarkPicture(
        node, DNSize{rect.width * finalSize.width, rect.height * finalSize.height}, alpha);
    if (picture.empty()) {
        DNLog("the watermark picture cannot be made; converting without the watermark");
        return std::nullopt;
    }
    temporaries.push_back(picture);
    return fmt::format("movie={}[WM];[VB][WM]overlay={}:{}", DNFilterGraphValue(picture),
                       static_cast<int>(finalSize.width * rect.x),
                       static_cast<int>(finalSize.height * (1.0f - rect.y - rect.height)));
}

std::optional<std::string> trimmedChain(std::string chain) {
    const auto notBlank = [](unsigned char c) { return !std::isspace(c); };
    chain.erase(chain.begin(), std::find_if(chain.begin(), chain.end(), notBlank));
    chain.erase(std::find_if(chain.rbegin(), chain.rend(), notBlank).base(), chain.end());
    if (chain.empty()) return std::nullopt;
    if (chain.back() == ',' || chain.back() == ';') chain.pop_back();
    return chain;
}

}  // namespace

DNSize GenVideoOutputSize(const DNFileNode& node, const DNEncoderConfig& config) {
    auto video = node.selectedVideoTrack();
    if (!video || !node.setting()) return {};
    return editPieces(node, *video, config, false).finalSize;
}

std::optional<std::string> GenVideoFilterGraph(const DNFileNode& node, const DNEncoderConfig& config,
                                               const std::optional<std::string>& trailingStep,
                                               bool burnSubtitles, DNTemporaryFileList& temporaries) {
    auto video = node.selectedVideoTrack();
    if (!video || !node.setting()) return std::nullopt;

    Pieces pieces = editPieces(node, *video, config);
    std::optional<std::string> chain = trimmedChain(pieces.chain);
    std::optional<std::string> subtitle;
    if (burnSubtitles) subtitle = subtitleStep(node, config, *video, pieces.finalSize, temporaries);
    std::optional<std::string> watermark = watermarkStep(node, pieces.finalSize, temporaries);
    if (!trailingStep && !chain && !subtitle && !watermark) return std::nullopt;

    const std::string edits = chain.value_or("null");
    const std::string out = trailingStep ? "[VDAPD]" : "[video]";
    std::string graph;
    if (subtitle && watermark) {
        graph = edits + "[VA];" + *subtitle + "[VB];" + *watermark + out;
    } else if (subtitle) {
        graph = edits + "[VA];" + *subtitle + out;
    } else if (watermark) {
        graph = edits + "[VB];" + *watermark + out;
    } else {
        graph = edits + out;
    }
    if (trailingStep) graph += ";[VDAPD]" + *trailingStep + "[video]";
    return GenVideoStreamMark(node, config, true) + graph;
}
