/*
 * Builds the engine's arguments for two outputs whose codecs and container are constants. Each
 * public function passes its own row to buildFixed, which gives DNBuildVideoArgv the sound
 * encoder's name and a callback holding the one shared sequence of steps, so a change there alters
 * both outputs.
 */
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+SWF_RM.h"

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"

namespace {

struct FixedCodecs {
    const char* builderName;
    const char* video;
    const char* audio;
    const char* format;
    int soundLeadInSamples;  // the sound encoder's lead-in, which the container plays first
};

constexpr FixedCodecs kSWF = {"Video_To_SWF_With_DAZuruziv", "flv1", "libmp3lame", "swf",
                              DNMP3EncoderLeadInSamples};
constexpr FixedCodecs kRM = {"Video_To_RM_With_DAZuruziv", "rv20", "ac3", "rm", 0};

DNArgvRecordPtr buildFixed(const FixedCodecs& codecs, const std::shared_ptr<NXBasicMediaNode>& node,
                           std::int32_t titleIndex, const DNEncoderConfig& config) {
    return DNBuildVideoArgv(node, titleIndex, config, codecs.builderName, codecs.audio,
                            [&codecs](DNFileArgvBuild& build) {
        // The inputs go first because the engine applies an option to the next file named after
        // it: "-c:v flv1" ahead of an "-i" would choose a decoder for that input, not the output's
        // encoder.
        build.appendInputs(DNThreadsOption::None);
        build.useConstantFrameRate();
        build.keepSoundLeadIn(codecs.soundLeadInSamples);
        build.appendFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", codecs.video});
        build.appendFilteredStreams();
        // Named outright, so the container follows the row and not the output file's extension.
        build.append({"-f", codecs.format});
    });
}

}  // namespace

DNArgvRecordPtr Video_To_SWF_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFixed(kSWF, node, titleIndex, config);
}

DNArgvRecordPtr Video_To_RM_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                           std::int32_t titleIndex, DNEncoderConfig config) {
    return buildFixed(kRM, node, titleIndex, config);
}
