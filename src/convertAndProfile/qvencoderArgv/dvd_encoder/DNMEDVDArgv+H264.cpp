/*
 * Builds argument lists for H.264 video with AAC sound in a container named by the caller.
 * DNBuildDVDH264Argv holds the whole block sequence; the entry points differ in the container name
 * and the x264 option string they feed it. Three of them pass through
 * _DVD_To_H264_Default_With_QVEncoder and get the baseline options, while
 * DVD_To_PS_H264_With_QVEncoder calls the shared builder directly with the high profile ones.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"

#include <fmt/format.h>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// The placeholder receives the profile's video bitrate. As in any baseline stream, CABAC, B-frames
// and the 8x8 transform have to be off; level_idc=30 and level=30 both mean level 3.0 and should
// change together.
constexpr const char* kBaselineOptions =
    "crf=22:sar=1/1:threads=auto:bitrate={}:level_idc=30:bframes=0:no8x8dct:frameref=6:global_header:"
    "partitions=all:keyint=60:nocabac:me=umh:subq=9:weightp=0:profile=baseline:level=30";
// Leaves out nocabac and no8x8dct, because the high profile allows both tools. Level 4.1 replaces
// 3.0, and the reference frames go down from 6 to 4.
constexpr const char* kHighOptions =
    "crf=22:sar=1/1:threads=auto:bitrate={}:level_idc=41:bframes=0:frameref=4:global_header:partitions=all:"
    "keyint=60:me=umh:subq=9:weightp=0:profile=high";

}  // namespace

// x264Options must contain exactly one placeholder, for the video bitrate. The same merge builder
// is handed over whatever the options and container are.
DNArgvRecordPtr DNBuildDVDH264Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   const DNEncoderConfig& config, const std::string& container,
                                   const char* x264Options, const char* builderName) {
    return DNBuildDVDArgv(
        node, titleIndex, config, builderName, Merge_DVDTitle_To_H264_Default_With_QVEncoder,
        [&](DNMEDVDArgvBuild& build) {
            build.appendSource();
            build.appendStart();
            // The container is used as a lavf muxer name, so it has to be one that lavf knows,
            // such as "mp4" or "psp". "-sws" "2" selects bicubic scaling.
            build.append({"-of", "lavf", "-lavfopts", "format=" + container, "-sws", "2"});
            build.appendVolume();
            build.appendSampleRate();
            build.appendChannels();
            build.appendAspect();
            build.appendFilter();
            build.appendFrameRate();
            const std::string audioRate =
                build.requiredValue(build.profile().audioQuality(), "audio bitrate");
            // "raw" drops the ADTS headers from the AAC stream, as the container keeps the decoder
            // setup.
            build.append({"-oac", "faac", "-faacopts", fmt::format("br={}:mpeg=4:object=2:raw", audioRate)});
            const std::string videoRate =
                build.requiredValue(build.profile().videoQuality(), "video bitrate");
            // The format is a parameter, so fmt::runtime is needed and mistakes show only at run
            // time: a second placeholder would throw, and a missing one would silently drop the
            // bitrate.
            build.append({"-ovc", "x264", "-x264encopts", fmt::format(fmt::runtime(x264Options), videoRate)});
            build.appendTags();
            build.appendAudioTrack();
            build.appendSubtitles();
            build.appendOutput();
            build.appendEnd();
            build.appendSafeMode();
        });
}

// Fixes the baseline options and the logged builder name, so its three callers share that name and
// choose just the container.
DNArgvRecordPtr _DVD_To_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                    std::int32_t titleIndex, DNEncoderConfig config,
                                                    const std::string& container) {
    return DNBuildDVDH264Argv(node, titleIndex, config, container, kBaselineOptions,
                              "_DVD_To_H264_Default_With_QVEncoder");
}

// The container is not fixed here but derived from the node, which is lent as a plain pointer for
// the call.
DNArgvRecordPtr DVD_To_H264_MovOrIpod_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_H264_Default_With_QVEncoder(node, titleIndex, config,
                                               DNMEDVDMovOrIpodContainer(node.get()));
}

DNArgvRecordPtr DVD_To_H264_PSP_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_H264_Default_With_QVEncoder(node, titleIndex, config, "psp");
}

DNArgvRecordPtr DVD_To_H264_MP4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_H264_Default_With_QVEncoder(node, titleIndex, config, "mp4");
}

// Does not use the baseline wrapper, so that it can pass the high profile options and its own
// builder name; the block sequence stays the same.
DNArgvRecordPtr DVD_To_PS_H264_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                              std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDH264Argv(node, titleIndex, config, "mp4", kHighOptions, "DVD_To_PS_H264_With_QVEncoder");
}
