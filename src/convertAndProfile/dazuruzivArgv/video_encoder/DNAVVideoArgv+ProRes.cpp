/*
 * One general builder writes the ProRes arguments, and the named variants only choose the profile
 * number they pass to it. That optional number decides both whether "-profile:v" is written and
 * which pixel format is set. No video bitrate is appended; appendProResRateControl may add
 * quantiser limits instead.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+ProRes.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

// ProRes has no bitrate: CBR leaves the size to the flavour, VBR sets the quantiser by phase.
void appendProResRateControl(DNFileArgvBuild& build) {
    const auto& quality = build.profile().videoQuality();
    // A profile without quality settings is handled like model 0 and gets the quantiser options;
    // any other model adds nothing.
    if (quality && quality->curBitrateModel() != 0) return;
    // A lower quantiser means a finer picture and a larger file, so phase 0 is the coarsest and
    // phase 2 the finest. For example, model 0 with phase 2 writes "-qmin 2 -qmax 15 -qscale:v 1",
    // while phase 1 or an unexpected value takes the middle setting.
    switch (build.profile().qualityPhase()) {
        case 0:
            build.append({"-qmin", "2", "-qmax", "41", "-qscale:v", "6"});
            break;
        case 2:
            build.append({"-qmin", "2", "-qmax", "15", "-qscale:v", "1"});
            break;
        default:
            build.append({"-qmin", "2", "-qmax", "28", "-qscale:v", "3"});
    }
}

}  // namespace

DNArgvRecordPtr Video_To_ProRes_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config,
                                               const std::optional<std::string>& profileNumber) {
    // The number is captured by reference, and in the variants below it is a temporary that lasts
    // only for the call, so the steps must not be kept and run later.
    const auto steps = [&profileNumber](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::WhenNotAllCores);
        build.appendFrameRate();
        build.appendAspect();
        build.append({"-c:v", "prores"});
        appendProResRateControl(build);
        if (profileNumber) build.append({"-profile:v", *profileNumber});
        build.appendFilteredStreams();
        // With a number the output is 10-bit 4:2:2, without one 10-bit 4:4:4.
        build.setPixelFormat(profileNumber ? "yuv422p10le" : "yuv444p10le");
        build.append({"-f", "mov"});
    };
    // Every variant below passes through here and so shares this builder name.
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_ProRes_With_DAZuruziv", "libfdk_aac", steps);
}

DNArgvRecordPtr Video_To_ProRes4444_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                   std::int32_t titleIndex, DNEncoderConfig config) {
    // An empty number leaves out "-profile:v" and selects the 4:4:4 format.
    return Video_To_ProRes_With_DAZuruziv(node, titleIndex, config, std::nullopt);
}

DNArgvRecordPtr Video_To_ProRes422HQ_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_ProRes_With_DAZuruziv(node, titleIndex, config, "3");
}

DNArgvRecordPtr Video_To_ProRes422_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_ProRes_With_DAZuruziv(node, titleIndex, config, "2");
}

DNArgvRecordPtr Video_To_ProRes422LT_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config) {
    return Video_To_ProRes_With_DAZuruziv(node, titleIndex, config, "1");
}

DNArgvRecordPtr Video_To_ProRes422Poxy_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config) {
    // "0" is still a value, not an empty optional, so "-profile:v 0" is written and the picture
    // stays 4:2:2.
    return Video_To_ProRes_With_DAZuruziv(node, titleIndex, config, "0");
}
