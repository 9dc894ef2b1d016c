#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AVI.h"

#include <algorithm>
#include <string>

#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "platform/foundation/ASCIICase.h"

namespace {

enum class Container { AVI, MP4 };

constexpr const char* kSoundEncoder = "libmp3lame";

DNArgvRecordPtr buildMPEG4WithMP3(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                  const DNEncoderConfig& config, Container container,
                                  const char* builderName) {
    return DNBuildVideoArgv(node, titleIndex, config, builderName, kSoundEncoder, [container](DNFileArgvBuild& build) {
        if (container == Container::MP4) build.appendMPEG2DecoderForMp2v();
        build.appendInputs(DNThreadsOption::WhenNotAllCores);
        if (container == Container::AVI) {
            build.useConstantFrameRate();
            // Without time before the sound's first sample, the encoder's lead-in plays first.
            build.keepSoundLeadIn(DNMP3EncoderLeadInSamples);
        }
        build.appendSourceFrameRate();
        build.appendVideoBitrate();
        build.appendAspect();
        build.append({"-c:v", "mpeg4"});
        build.appendMPEG4Options();
        build.appendFilteredStreams();
        if (container == Container::AVI) {
            const auto& codec = build.profile().videoCodec();
            const bool divx = codec && platform::uppercaseASCII(codec->currentValue().value_or("")) == "DIVX";
            build.append({"-tag:v", divx ? "DIVX" : "XVID"});
            // The sound encoder stamps its lead-in before the start. Moving the file to start at
            // zero would move the pictures by at least a whole frame, as AVI counts frames: every
            // picture after the first would show a frame late and the file would gain a frame.
            build.append({"-avoid_negative_ts", "disabled"});
            build.append({"-f", "avi"});
        } else {
            build.append({"-f", "mp4"});
        }
    });
}

}  // namespace

DNArgvRecordPtr Video_To_AVI_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG4WithMP3(node, titleIndex, config, Container::AVI, "Video_To_AVI_With_DAZuruziv");
}

DNArgvRecordPtr Video_To_MP4_MP3Audio_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config) {
    return buildMPEG4WithMP3(node, titleIndex, config, Container::MP4,
                             "Video_To_MP4_MP3Audio_With_DAZuruziv");
}
