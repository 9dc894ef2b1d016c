/*
 * Both builders run one shared list of steps through DNBuildVideoArgv and differ only in the
 * flavour and the builder name they pass. The steps write to a single DNFileArgvBuild, and their
 * order becomes the order of the arguments: inputs first, then rate, bitrate and aspect, then the
 * encoder with its options, then the filtered streams and the container.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

enum class H264Flavour { Standard, HD };

DNArgvRecordPtr buildH264(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                          const DNEncoderConfig& config, H264Flavour flavour, const char* builderName) {
    // The flavour is captured by value, so the steps hold no reference to this function's
    // parameters.
    return DNBuildVideoArgv(node, titleIndex, config, builderName, "libfdk_aac", [flavour](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::WhenNotAllCores);
        build.appendFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "libx264"});
        // Exactly one of the two option sets follows the encoder name.
        if (flavour == H264Flavour::HD) {
            build.appendX264HDOptions();
        } else {
            build.appendX264Options();
        }
        // "-sn" in it: a chosen subtitle reaches the output only burned in by the graph.
        build.appendFilteredStreams();
        build.appendContainer();
    });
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
