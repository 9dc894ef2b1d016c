#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

enum class H264Flavour { Standard, HD };

void appendTuning(DNFileArgvBuild& build, H264Flavour flavour) {
    if (flavour == H264Flavour::HD) {
        build.append({"-preset", "slow"});
        return;
    }
    // clang-format off
    build.append({"-flags", "+loop", "-cmp", "chroma", "-deblock", "0:0", "-bt", "256k",
                  "-me_method", "full", "-me_range", "16", "-subq", "5",
                  "-partitions", "+parti4x4+parti8x8+partp8x8", "-g", "250", "-keyint_min", "25",
                  "-trellis", "0", "-sc_threshold", "40", "-i_qfactor", "0.71", "-b_strategy", "1",
                  "-qcomp", "0.6", "-qdiff", "4", "-refs", "2", "-direct-pred", "1", "-wpredp", "2",
                  "-rc_lookahead", "30", "-profile:v", "baseline", "-level", "30", "-bf", "0",
                  "-coder", "0"});
    // clang-format on
}

void appendRateControl(DNFileArgvBuild& build, H264Flavour flavour) {
    const auto& quality = build.profile().videoQuality();  // present: the bitrate step required it
    if (!quality) return;
    const bool constant = quality->curBitrateModel() != 0;
    if (flavour == H264Flavour::HD) {
        if (!constant) build.append({"-crf", "20", "-qp", "0"});
        return;
    }
    if (constant) {
        const std::string bitrate = quality->currentValue().value_or("") + "k";
        build.append({"-minrate", bitrate, "-maxrate", bitrate, "-bufsize", "1835k"});
        return;
    }
    const char* crf = "22";
    const char* qmax = "30";
    if (build.profile().qualityPhase() == 0) {
        crf = "24";
        qmax = "41";
    } else if (build.profile().qualityPhase() == 2) {
        crf = "15";
        qmax = "15";
    }
    build.append({"-crf", crf, "-qmin", "2", "-qmax", qmax, "-maxrate",
                  std::to_string(quality->maxVideoBitrate()) + "k", "-bufsize", "1835k"});
}

DNArgvRecordPtr buildH264(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                          const DNEncoderConfig& config, H264Flavour flavour, const char* builderName) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, builderName);
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendThreads();
    build->appendTrimAfterInput();
    build->appendFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    build->append({"-c:v", "libx264"});
    appendTuning(*build, flavour);
    appendRateControl(*build, flavour);
    build->appendFilterGraph();
    build->appendAudio("libfdk_aac");
    build->appendMetadata();
    build->appendStreamMap();
    build->append("-sn");  // a chosen subtitle reaches the output only burned in by the graph
    build->appendPixelFormatFor2vuy();
    build->appendContainer();
    build->appendChapters();
    return build->finish();
}

}  // namespace

DNArgvRecordPtr Video_To_H264_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config) {
    return buildH264(node, titleIndex, config, H264Flavour::Standard, "Video_To_H264_With_DAZuruziv");
}

DNArgvRecordPtr Video_To_HD_H264_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return buildH264(node, titleIndex, config, H264Flavour::HD, "Video_To_HD_H264_With_DAZuruziv");
}
