/*
 * Builds the engine's argument vector for a DVD title encoded through lavc with AAC sound and
 * written by the lavf muxer. The public builders differ in container name and codec option text,
 * and all of them end in DNBuildDVDMPEG4Argv, which lays out the blocks in one fixed order. The
 * configuration decides between a single pass and one pass of a two-pass run, so a two-pass
 * conversion needs two calls that differ in the pass index.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG4.h"

#include <fmt/format.h>

#include <cstring>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// The codec options up to the thread count; a pass of a two-pass run adds ":vpass=N".
constexpr const char* kDefaultOptions =
    "aglobal=1:vglobal=1:vcodec={}:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:"
    "vbitrate={}:abitrate={}:threads={}";
// Its four placeholders stand in the same order as in the default text, so appendCodecOptions can
// fill either one.
constexpr const char* kArithmeticCoderOptions =
    "aglobal=1:vglobal=1:vcodec={}:vmax_b_frames=0:autoaspect:acodec=libfaac:"
    "vbitrate={}:abitrate={}:threads={}:coder=1";

// Any option text passed here needs its placeholders in the order codec, video bitrate, audio
// bitrate, cores. With mpeg4, 1500, 128 and 4 the default text ends in
// "vbitrate=1500:abitrate=128:threads=4".
void appendCodecOptions(DNMEDVDArgvBuild& build, const char* options) {
    const DNProfile& profile = build.profile();
    const std::string codec = build.requiredValue(profile.videoCodec(), "video codec");
    const std::string videoRate = build.requiredValue(profile.videoQuality(), "video bitrate");
    const std::string audioRate = build.requiredValue(profile.audioQuality(), "audio bitrate");
    const DNEncoderConfig& config = build.config();
    std::string text = fmt::format(fmt::runtime(options), codec, videoRate, audioRate, config.cpuCores);
    build.append({"-oac", "lavc", "-ovc", "lavc", "-lavcopts"});
    // In a single pass neither the pass index nor the pass log is read, so they may hold anything.
    if (config.twoPass == 0) {
        build.append(text);
        return;
    }
    // The length is bounded by the field's size, so a path that fills the field without a closing
    // null is not read past its end. This relies on the field being an array: for a pointer,
    // sizeof would give the pointer's size and cut the path short.
    const std::string passLog(config.passLogPath, strnlen(config.passLogPath, sizeof config.passLogPath));
    if (passLog.empty()) build.fail("a two-pass run was asked for without a pass log");
    // The index counts from 0 and the engine's passes from 1, so index 0 gives ":vpass=1" and
    // index 1 gives ":vpass=2". The second pass reads the statistics the first one wrote, hence
    // the same log path for both.
    build.append({fmt::format("{}:vpass={}", text, config.passIndex + 1), "-passlogfile", passLog});
}

}  // namespace

// The lambda captures the parameters by reference, so it may run only while this call is active.
DNArgvRecordPtr DNBuildDVDMPEG4Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                    const DNEncoderConfig& config, const std::string& container,
                                    const char* codecOptions, bool channelsAfterAudioTrack,
                                    const char* builderName) {
    return DNBuildDVDArgv(node, titleIndex, config, builderName,
                          Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder, [&](DNMEDVDArgvBuild& build) {
                              build.appendSource();
                              build.appendStart();
                              build.appendSampleRate();
                              build.append({"-of", "lavf", "-lavfopts", "format=" + container});
                              appendCodecOptions(build, codecOptions);
                              // This test and its opposite after the audio track make sure the
                              // channel block is appended once, whichever place is asked for.
                              if (!channelsAfterAudioTrack) build.appendChannels();
                              build.appendAspect();
                              build.appendFilter();
                              build.appendTags();
                              build.appendFrameRate();
                              build.appendAudioTrack();
                              if (channelsAfterAudioTrack) build.appendChannels();
                              build.appendSubtitles();
                              // The output depends on the pass here, unlike a plain output block:
                              // the first of two passes must not leave a file.
                              build.appendPassOutput();
                              build.appendVolume();
                              build.appendEnd();
                              build.appendSafeMode();
                          });
}

// The container is the only thing its callers vary. They also share the builder name given here,
// so a message about a "psp" or "mp4" build carries this name and not the caller's.
DNArgvRecordPtr _DVD_To_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t titleIndex, DNEncoderConfig config,
                                                     const std::string& container) {
    return DNBuildDVDMPEG4Argv(node, titleIndex, config, container, kDefaultOptions, false,
                               "_DVD_To_MPEG4_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_MPEG4_MovOrIpod_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                      std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_MPEG4_Default_With_QVEncoder(node, titleIndex, config,
                                                DNMEDVDMovOrIpodContainer(node.get()));
}

DNArgvRecordPtr DVD_To_MPEG4_PSP_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_MPEG4_Default_With_QVEncoder(node, titleIndex, config, "psp");
}

DNArgvRecordPtr DVD_To_MPEG4_MP4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                std::int32_t titleIndex, DNEncoderConfig config) {
    return _DVD_To_MPEG4_Default_With_QVEncoder(node, titleIndex, config, "mp4");
}

// Goes straight to the shared builder because the default one fixes both the option text and the
// builder name.
DNArgvRecordPtr DVD_To_PS_MPEG4_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                               std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDMPEG4Argv(node, titleIndex, config, "mp4", kArithmeticCoderOptions, false,
                               "DVD_To_PS_MPEG4_With_QVEncoder");
}
