#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+WEBM_ASF.h"

#include <string>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

// VP8's rate control: CBR pins the rate to "-b:v"; VBR asks for a constant quality by the
// profile's phase, with "-b:v" as its ceiling.
void appendVP8RateControl(DNFileArgvBuild& build) {
    const auto& quality = build.profile().videoQuality();
    if (!quality) return;  // the bitrate step has already failed the build
    if (quality->curBitrateModel() != 0) {
        const std::string bitrate = quality->currentValue().value_or("") + "k";
        build.append({"-minrate", bitrate, "-maxrate", bitrate, "-bufsize", "1835k"});
        return;
    }
    switch (build.profile().qualityPhase()) {
        case 0:
            build.append({"-crf", "30", "-qmin", "4", "-qmax", "63"});
            break;
        case 2:
            build.append({"-crf", "5", "-qmin", "4", "-qmax", "15"});
            break;
        default:
            build.append({"-crf", "10", "-qmin", "4", "-qmax", "30"});
    }
}

// The part the two share after the video encoder.
DNArgvRecordPtr finishBurnedIn(DNFileArgvBuild& build, const char* audioEncoder, const char* format) {
    build.appendFilterGraph();
    build.appendAudio(audioEncoder);
    build.appendMetadata();
    build.appendStreamMap();
    build.append("-sn");
    build.append({"-f", format});
    build.appendChapters();
    return build.finish();
}

}  // namespace

DNArgvRecordPtr Video_To_WEBM_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_WEBM_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->append({"-threads", std::to_string(config.cpuCores)});
    build->appendTrimAfterInput();
    build->appendFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    build->append({"-c:v", "vp8"});
    appendVP8RateControl(*build);
    return finishBurnedIn(*build, "libvorbis", "webm");
}

DNArgvRecordPtr Video_To_ASF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    if (DNIsExactlyFileGroupNode(node.get())) return Video_Concat_With_DAZuruziv(node, titleIndex, config);
    auto build = DNFileArgvBuild::begin(node, config, "Video_To_ASF_With_DAZuruziv");
    if (!build) return nullptr;
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendTrimAfterInput();
    build->appendSourceFrameRate();
    build->appendVideoBitrate();
    build->appendAspect();
    build->append({"-c:v", "mpeg4"});
    build->appendMPEG4Options();
    return finishBurnedIn(*build, "wmav2", "asf");
}
