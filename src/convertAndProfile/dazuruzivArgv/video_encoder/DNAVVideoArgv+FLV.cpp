#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+FLV.h"

#include <string>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

enum class FlashFormat { FLV, F4V };

// The x264 tuning of the Flash players' main profile, then its rate control. In VBR the profile's
// maximum comes with a buffer: without one the encoder would not hold the cap.
void appendFlashX264Options(DNFileArgvBuild& build) {
    // clang-format off
    build.append({"-flags", "+loop", "-cmp", "chroma", "-partitions", "+parti4x4+partp8x8+partb8x8",
                  "-me_method", "hex", "-subq", "6", "-me_range", "16", "-g", "250", "-keyint_min", "25",
                  "-sc_threshold", "40", "-i_qfactor", "0.71", "-b_strategy", "1", "-qcomp", "0.6",
                  "-qdiff", "4", "-bf", "3", "-coder", "1", "-refs", "3", "-direct-pred", "1",
                  "-trellis", "1", "-wpredp", "2"});
    // clang-format on
    const auto& quality = build.profile().videoQuality();
    if (!quality) return;  // the bitrate step has already failed the build
    if (quality->curBitrateModel() != 0) {
        const std::string bitrate = quality->currentValue().value_or("") + "k";
        build.append({"-minrate", bitrate, "-maxrate", bitrate, "-bufsize", "1835k"});
        return;
    }
    switch (build.profile().qualityPhase()) {
        case 0:
            build.append({"-crf", "24", "-qmin", "2", "-qmax", "41"});
            break;
        case 2:
            build.append({"-crf", "15", "-qmin", "2", "-qmax", "15"});
            break;
        default:
            build.append({"-crf", "22", "-qmin", "2", "-qmax", "30"});
    }
    build.append({"-maxrate", std::to_string(quality->maxVideoBitrate()) + "k", "-bufsize", "1835k"});
}

DNArgvRecordPtr buildFlash(FlashFormat format, const std::shared_ptr<NXBasicMediaNode>& node,
                           std::int32_t titleIndex, const DNEncoderConfig& config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(
        node, config,
        format == FlashFormat::FLV ? "Video_To_FLV_With_DAZuruziv" : "Video_To_F4V_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    if (format == FlashFormat::F4V) build->appendThreads();
    build->appendTrimAfterInput();
    build->appendFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    std::optional<std::string> codec;
    if (const auto& option = build->profile().videoCodec()) codec = option->currentValue();
    if (format == FlashFormat::FLV && codec == "h263") {
        build->append({"-c:v", "flv"});
    } else {
        build->append({"-c:v", "libx264"});
        appendFlashX264Options(*build);
    }
    build->appendFilterGraph();
    build->appendAudio("libmp3lame");
    build->appendMetadata();
    build->appendStreamMap();
    build->append("-sn");
    build->append({"-f", format == FlashFormat::FLV ? "flv" : "f4v"});
    build->appendChapters();
    return build->finish();
}

}  // namespace

DNArgvRecordPtr Video_To_FLV_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFlash(FlashFormat::FLV, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_F4V_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFlash(FlashFormat::F4V, node, titleIndex, config);
}
