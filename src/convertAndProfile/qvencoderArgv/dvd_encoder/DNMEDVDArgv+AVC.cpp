/*
 * Builds the encoder's argument list for an MP4 file with x264 video and faac sound. The entry
 * point hands DNBuildDVDArgv a merge builder and a lambda, and the lambda adds the arguments block
 * by block to the build object it receives, source first and safe mode last. The lambda itself
 * requires one profile value, the audio bitrate; the x264 options are a constant.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVC.h"

#include <fmt/format.h>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// Has no placeholder, so it is passed on as it stands. The baseline profile has no CABAC, B-frames
// or 8x8 transform, so nocabac, bframes=0 and no8x8dct have to stay as long as profile=baseline
// does.
constexpr const char* kFixedQualityOptions =
    "crf=22:sar=1/1:threads=auto:global_header:level_idc=30:bframes=0:no8x8dct:frameref=6:partitions=all:"
    "keyint=60:nocabac:trellis=1:chroma_me:me=umh:weightp=0:subq=5:profile=baseline:level=30";

}  // namespace

DNArgvRecordPtr DVD_To_AVC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                  std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDArgv(
        node, titleIndex, config, "DVD_To_AVC_Default_With_QVEncoder",
        Merge_DVDTitle_To_AVC_Default_With_QVEncoder, [](DNMEDVDArgvBuild& build) {
            build.appendSource();
            build.appendStart();
            build.append({"-of", "lavf", "-lavfopts", "format=mp4", "-ovc", "x264", "-x264encopts",
                          kFixedQualityOptions});
            build.appendFilter();
            // The sound options stand even without a chosen stream: "-nosound" below then wins.
            build.appendChannels();
            build.appendSampleRate();
            const std::string audioRate =
                build.requiredValue(build.profile().audioQuality(), "audio bitrate");
            // "raw" leaves the ADTS headers out of the AAC stream, because the MP4 container
            // stores the decoder setup itself.
            build.append({"-oac", "faac", "-faacopts", fmt::format("br={}:mpeg=4:object=2:raw", audioRate)});
            build.appendVolume();
            build.appendAspect();
            build.appendFrameRate();
            build.appendTags();
            build.appendAudioTrack();
            build.appendSubtitles();
            build.appendOutput();
            build.appendEnd();
            build.appendSafeMode();
        });
}
