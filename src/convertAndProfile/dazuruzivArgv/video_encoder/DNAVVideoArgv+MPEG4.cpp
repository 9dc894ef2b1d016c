/*
 * Each builder puts its own list of steps in a lambda and hands it to DNBuildVideoArgv with its
 * name and sound encoder. Both lists go from inputs through rate, bitrate and aspect to the
 * encoder and the filtered streams; the MPEG-4 one adds tuning options and a container.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG4.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

DNArgvRecordPtr Video_To_MPEG4_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config) {
    const auto steps = [](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::WhenNotAllCores);
        // The frame rate comes from a different helper than in the WMV steps, which call
        // appendFrameRate.
        build.appendSourceFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "mpeg4"});
        build.appendMPEG4Options();
        build.appendFilteredStreams();
        build.appendContainer();
    };
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_MPEG4_With_DAZuruziv", "libfdk_aac", steps);
}

DNArgvRecordPtr Video_To_WMV2_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config) {
    const auto steps = [](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::None);
        build.appendFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "wmv2"});
        // The last step here, as no "-f" is added by this list.
        build.appendFilteredStreams();
    };
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_WMV2_With_DAZuruziv", "wmav2", steps);
}
