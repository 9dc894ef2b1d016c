/*
 * Supplies the option sequences of two outputs, each as a callback given to DNBuildVideoArgv with
 * the sound encoder's name. Both go from inputs through rates, aspect and codec to the filtered
 * streams and the container. The callbacks capture nothing, so whatever depends on the node or the
 * profile reaches them through the build.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+WEBM_ASF.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

// VP8's rate control: CBR pins the rate to "-b:v"; VBR asks for a constant quality by the
// profile's phase, with "-b:v" as its ceiling.
void appendVP8RateControl(DNFileArgvBuild& build) {
    // Quality rises from row to row: a lower "-crf" asks for a finer picture, and "-qmax" falling
    // from 63 to 15 bars the coarser quantizers.
    build.appendRateControl({{{"-crf", "30", "-qmin", "4", "-qmax", "63"},
                              {"-crf", "10", "-qmin", "4", "-qmax", "30"},
                              {"-crf", "5", "-qmin", "4", "-qmax", "15"}}},
                            true, false);
}

}  // namespace

DNArgvRecordPtr Video_To_WEBM_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                             std::int32_t titleIndex, DNEncoderConfig config) {
    const auto steps = [](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::Always);
        build.appendFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "vp8"});
        appendVP8RateControl(build);
        build.appendFilteredStreams();
        build.append({"-f", "webm"});
    };
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_WEBM_With_DAZuruziv", "libvorbis", steps);
}

DNArgvRecordPtr Video_To_ASF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    const auto steps = [](DNFileArgvBuild& build) {
        build.appendInputs(DNThreadsOption::None);
        build.appendSourceFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "mpeg4"});
        // Tuning for the "mpeg4" encoder chosen just above; unlike the WebM sequence, this one has
        // no rate control step.
        build.appendMPEG4Options();
        build.appendFilteredStreams();
        build.append({"-f", "asf"});
    };
    return DNBuildVideoArgv(node, titleIndex, config, "Video_To_ASF_With_DAZuruziv", "wmav2", steps);
}
