// The video filter graph of a file node's edits (GenVideoFilterGraph).
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "Utilities/DNDetectFileCharset.h"
#include "Utilities/DNLogger.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNPictureGeometry.h"
#include "model/DNFileNode.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

std::string sizeText(DNSize size) {
    return fmt::format("{{{}, {}}}", size.width, size.height);
}

DNSize pixelSize(DNPictureGeometry::Size size) {
    return DNSize{static_cast<float>(size.width), static_cast<float>(size.height)};
}

struct Pieces {
    std::string chain;  // the edit chain, ending in "," when not empty
    DNPictureGeometry geometry;
    DNSize finalSize;
};

// The mirror flips the turned picture, as the editor's preview shows it.
std::string flipAndRotation(const DNBaseEditSetting& setting) {
    const int angle = setting.rotationAngle();
    const bool mirror = setting.mirror();
    if (angle >= 90 && angle <= 179) return std::string("transpose=dir=1,") + (mirror ? "hflip," : "");
    if (angle >= 270 && angle <= 359) return std::string("transpose=dir=2,") + (mirror ? "hflip," : "");
    if (angle >= 180 && angle <= 269) return mirror ? "vflip," : "vflip,hflip,";
    return mirror ? "hflip," : "";
}

DNPictureRequest pictureRequest(const DNFileNode& node, const std::optional<std::string>& fixedFrame) {
    DNPictureRequest request;
    if (node.profile() && node.profile()->videoResolution())
        request.resolution = node.profile()->videoResolution()->currentValue();
    if (node.profile() && node.profile()->videoAspect())
        request.aspect = node.profile()->videoAspect()->currentValue();
    request.padToResolution = node.setting()->autoExpandToProfile();
    request.fixedFrame = fixedFrame;
    return request;
}

// Deinterlacing, crop, scale, flip and rotation, padding and the pixels' aspect; and the size of
// the picture they give. The sizes are logged once, when the graph is made.
Pieces editPieces(const DNFileNode& node, const DNTVideo& video, const DNEncoderConfig& config,
                  const std::optional<std::string>& fixedFrame, bool logSizes = true) {
    Pieces pieces;
    pieces.geometry = DNWorkOutPictureGeometry(video, *node.setting(), pictureRequest(node, fixedFrame));
    const DNPictureGeometry& geometry = pieces.geometry;
    pieces.finalSize = pixelSize(geometry.frame);

    std::string chain = config.deinterlace ? "yadif=0," : "";
    if (geometry.crop)
        chain += fmt::format("crop={}:{}:{}:{},", geometry.crop->width, geometry.crop->height,
                             geometry.crop->x, geometry.crop->y);
    if (geometry.scale) chain += fmt::format("scale={}:{},", geometry.scale->width, geometry.scale->height);
    chain += flipAndRotation(*node.setting());
    if (geometry.pad)
        chain += fmt::format("pad={}:{}:(ow-iw)/2:(oh-ih)/2,", geometry.pad->width, geometry.pad->height);
    // A scale leaves pixels as wide as it takes to keep the picture's shape; the frame's own say.
    if (geometry.scale) {
        const DNRatio& pixels = geometry.sampleAspect;
        chain +=
            "setsar=" + (pixels.denominator == 1 ? std::to_string(pixels.numerator) : pixels.text("/")) + ",";
    }
    pieces.chain = std::move(chain);

    if (logSizes && geometry.fitted.width > 0) {
        DNLog("videoSize: %s, OutputSize: %s FitSize: %s", sizeText(geometry.shown).c_str(),
              sizeText(geometry.box).c_str(), sizeText(geometry.fitted).c_str());
    } else if (logSizes && geometry.scale) {
        DNLog("Fore Size Divided by 4: %s", sizeText(pixelSize(*geometry.scale)).c_str());
    }
    return pieces;
}

std::optional<std::string> subtitleStep(const DNFileNode& node, const DNEncoderConfig& config,
                                        const DNTVideo& video, const DNPictureGeometry& geometry,
                                        DNTemporaryFileList& temporaries) {
    const std::int32_t index = node.convertedSubtitleIndex();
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

    const DNSubtitleKind kind = track->kind();
    if (kind.nature == DNSubtitleNature::Unreadable) {
        // The conversion manager refuses such a choice before the build.
        DNLog("the subtitle stream %d (%s, %s) is of a kind the engine cannot read; converting without it",
              track->sid(), track->codecID().c_str(), track->format().c_str());
        return std::nullopt;
    }
    if (kind.nature == DNSubtitleNature::Text) {
        // By the stream the rest of the build names: the engine may read a track the inspection
        // lists among the subtitles as another kind of stream, and not count it as a subtitle.
        const std::string stream = GenSubtitleStreamMark(node, config, false);
        std::string extracted = platform::makeUniqueTemporaryFile("kosubsrt", ".srt");
        if (!extracted.empty()) temporaries.push_back(extracted);
        std::optional<std::string> step;
        if (!extracted.empty() && DNExtractSubtitleFile(node.path(), stream, extracted) == 0) {
            std::string codePage = DNDetectFileCharset(extracted).value_or("UTF-8");
            DNLog("convert buildin subtitle(text based: %s)", codePage.c_str());
            step = GenSubtitlesFilter(extracted, codePage, temporaries);
        }
        if (!step) {
            DNLog(
                "abandone subtitle!!!! buildin subtitle(text based), but we cannot extrat the subtitle from "
                "video file");
            DNLog("the subtitle stream %s (%s) was not extracted; the item is not converted without it",
                  stream.c_str(), track->codecID().c_str());
            DNNoteSubtitleNotExtracted(true);
        }
        return step;
    }

    DNLog("convert buildin subtitle(graphic based)");
    // A tick early: the engine gives the first page of the stream an empty page of the same time
    // before it, which would otherwise be the one drawn on the frame of that time.
    const std::string pages =
        GenSubtitleStreamMark(node, config, true, DNPictureSubtitleInput) + "setpts=PTS-1,";
    // The page covers the stored frame: the decoder turns the picture upright, not the page.
    const DNSize pageShown{static_cast<float>(video.width() * video.sampleAspect()),
                           static_cast<float>(video.height())};
    const DNSubtitlePagePlace place = DNPlaceSubtitlePage(geometry, pageShown);
    // The picture decides where the output ends: the overlay neither holds the last frame while a
    // subtitle page is still up (a DVB page may stay 30 s past the picture's end) nor keeps the
    // last page drawn once the subtitle stream has ended.
    const std::string overlay = fmt::format("[VA][sub]overlay={}:{}:eof_action=pass", place.x, place.y);
    // The scale comes first, whatever the size: the engine starts the pages at the size of the
    // file's largest picture and changes it when the decoder gives the page's own (a DVB page is
    // 720x576 whatever the picture), or from page to page. The scale follows such a change, where
    // a filter that keeps its first size (lut) would write a larger page into a frame of that
    // size and break the engine.
    return fmt::format("{}scale={}:{},lut=u=128:v=128[sub];{}", pages, place.size.width, place.size.height,
                       overlay);
}

std::optional<std::string> watermarkStep(const DNFileNode& node, const Pieces& pieces,
                                         DNTemporaryFileList& temporaries) {
    if (!node.isEnableWatermark()) return std::nullopt;
    const DNBaseEditSetting& setting = *node.setting();
    const DNRect& rect = setting.watermarkRectPercent();
    const float alpha = 1.0f - static_cast<float>(setting.watermarkTransparency()) / 100.0f;
    const DNSize finalSize = pieces.finalSize;
    const DNSize pixels{rect.width * finalSize.width, rect.height * finalSize.height};
    // Drawn as it will be seen, then squeezed to the frame's pixels when they are not square.
    const double pixelAspect = pieces.geometry.sampleAspect.value();
    std::string picture = DNMakeWatermarkPicture(
        node, DNSize{static_cast<float>(pixels.width * pixelAspect), pixels.height}, alpha);
    if (picture.empty()) {
        DNLog("the watermark picture cannot be made; converting without the watermark");
        return std::nullopt;
    }
    temporaries.push_back(picture);
    std::string source = "movie=" + DNFilterGraphValue(picture);
    if (pixelAspect != 1)
        source +=
            fmt::format(",scale={}:{}", static_cast<int>(pixels.width), static_cast<int>(pixels.height));
    return fmt::format("{}[WM];[VB][WM]overlay={}:{}", source, static_cast<int>(finalSize.width * rect.x),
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

bool DNBurnsPictureSubtitle(const DNFileNode& node) {
    const std::int32_t index = node.convertedSubtitleIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= node.subtitleTracks().size()) return false;
    const auto& track = node.subtitleTracks()[static_cast<std::size_t>(index)];
    return track && typeid(*track) == typeid(DNTSubtitle) &&
           track->kind().nature == DNSubtitleNature::Picture;
}

std::optional<DNPictureGeometry> GenVideoPictureGeometry(const DNFileNode& node,
                                                         const DNEncoderConfig& config,
                                                         const std::optional<std::string>& fixedFrame) {
    auto video = node.selectedVideoTrack();
    if (!video || !node.setting()) return std::nullopt;
    return editPieces(node, *video, config, fixedFrame, false).geometry;
}

DNSize GenVideoOutputSize(const DNFileNode& node, const DNEncoderConfig& config,
                          const std::optional<std::string>& fixedFrame) {
    auto geometry = GenVideoPictureGeometry(node, config, fixedFrame);
    if (!geometry) return {};
    return pixelSize(geometry->frame);
}

std::optional<std::string> GenVideoFilterGraph(const DNFileNode& node, const DNEncoderConfig& config,
                                               const std::optional<std::string>& trailingStep,
                                               bool burnSubtitles, DNTemporaryFileList& temporaries,
                                               const std::optional<std::string>& fixedFrame) {
    auto video = node.selectedVideoTrack();
    if (!video || !node.setting()) return std::nullopt;

    Pieces pieces = editPieces(node, *video, config, fixedFrame);
    std::optional<std::string> chain = trimmedChain(pieces.chain);
    std::optional<std::string> subtitle;
    if (burnSubtitles) subtitle = subtitleStep(node, config, *video, pieces.geometry, temporaries);
    std::optional<std::string> watermark = watermarkStep(node, pieces, temporaries);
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
