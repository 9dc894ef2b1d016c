/*
 * Builds argument lists for AVI files in two variants that share one skeleton. Both entry points
 * call buildAVI with an Encoder value, which picks the video options, the place of the aspect
 * block and the way sound is resampled and amplified. The blocks run in a fixed sequence on the
 * build object that DNBuildDVDArgv passes to the lambda. Sound is decided late, in appendSound,
 * which looks at the chosen track and the profile to copy or encode it.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"

#include <fmt/format.h>

#include <climits>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Options.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

enum class Encoder { DivX, Xvid };

// The DVD's own sound fits the AVI file unchanged when the profile keeps the source's codec and
// asks for at least the track's channels; a profile that keeps the source's channels has room for
// any track.
bool copiesSound(const DNMEDVDArgvBuild& build, const DNDVDTAudio& track) {
    // Both profile options may be absent, so each is tested before its value is read.
    const DNProfile& profile = build.profile();
    const std::optional<std::string> codec =
        profile.audioCodec() ? profile.audioCodec()->currentValue() : std::nullopt;
    if (!DNIsKeepOriginOrNil(codec)) return false;
    // The value is dereferenced only after DNIsKeepOriginOrNil has said no, so this relies on that
    // function answering yes for an absent value.
    const std::optional<std::string> channels =
        profile.audioChannel() ? profile.audioChannel()->currentValue() : std::nullopt;
    // Text without a leading number gives room for 0 channels, so a track that has channels is
    // encoded. A profile value of 2 against a 6-channel track fails 2 >= 6 and leads to MP3; a
    // value of 6 against a 2-channel track leads to a copy.
    const int room = DNIsKeepOriginOrNil(channels) ? INT_MAX : DNMEDVDLeadingInteger(*channels).value_or(0);
    return room >= track.channel();
}

// In place of the frame's audio-track block: the chosen stream, then its sound copied or made MP3.
void appendSound(DNMEDVDArgvBuild& build, Encoder encoder) {
    // Comes before the null test, so the track block is added even without a chosen stream. In
    // that case no "-oac" follows.
    build.appendAudioTrack();
    const DNDVDTAudio* track = build.selectedAudioTrack();
    if (!track) return;
    if (copiesSound(build, *track)) {
        // Copied sound is not decoded, so sample rate and volume cannot be changed here. The
        // channel count is the track's own, not the profile's.
        build.append({"-oac", "copy", "-channels", std::to_string(track->channel())});
        return;
    }
    build.appendChannels();
    if (encoder == Encoder::DivX) {
        // The helper's single "-af" value takes the place of the separate sample rate and volume
        // blocks in the Xvid branch.
        build.append({"-af", DNMEDVDResampledVolumeFilter(build)});
    } else {
        build.appendSampleRate();
        build.appendVolume();
    }
    build.append({"-oac", "mp3lame", "-lameopts", DNMEDVDLameOptions(build, "mode=0:cbr")});
}

// The bitrate is required for both encoders, before either option set is chosen. With 1500 and 4
// cores the DivX branch gives "vcodec=mpeg4:vbitrate=1500:autoaspect:keyint=132:threads=4".
void appendVideoEncoder(DNMEDVDArgvBuild& build, Encoder encoder) {
    const std::string bitrate = build.requiredValue(build.profile().videoQuality(), "video bitrate");
    const int cores = build.config().cpuCores;
    if (encoder == Encoder::DivX) {
        build.append(
            {"-ffourcc", "DX50", "-ovc", "lavc", "-lavcopts",
             fmt::format("vcodec=mpeg4:vbitrate={}:autoaspect:keyint=132:threads={}", bitrate, cores)});
        return;
    }
    // Both strings must keep two placeholders, bitrate first and cores second. They are picked at
    // run time, so fmt cannot check them at compile time and fmt::runtime is needed; a placeholder
    // too many would throw when the list is built.
    const char* options = build.config().highQuality != 0
                              ? "bvhq=1:chroma_opt:quant_type=mpeg:bitrate={}:autoaspect:threads={}"
                              : "bitrate={}:autoaspect:threads={}";
    build.append({"-ffourcc", "XVID", "-ovc", "xvid", "-xvidencopts",
                  fmt::format(fmt::runtime(options), bitrate, cores)});
}

DNArgvRecordPtr buildAVI(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                         const DNEncoderConfig& config, Encoder encoder, const char* builderName) {
    return DNBuildDVDArgv(node, titleIndex, config, builderName, Group_DVDTitle_To_AVI_With_QVEncoder,
                          [encoder](DNMEDVDArgvBuild& build) {
                              build.appendSource();
                              build.appendStart();
                              build.append({"-of", "avi"});
                              // The aspect block goes before the video options for Xvid and after
                              // the filter for DivX. The two conditions exclude each other, so it
                              // is added once.
                              if (encoder == Encoder::Xvid) build.appendAspect();
                              appendVideoEncoder(build, encoder);
                              build.appendFilter();
                              if (encoder == Encoder::DivX) build.appendAspect();
                              build.appendFrameRate();
                              build.appendTags();
                              appendSound(build, encoder);
                              build.appendSubtitles();
                              build.appendOutput();
                              build.appendEnd();
                          });
}

}  // namespace

DNArgvRecordPtr DVD_To_AVI_DIVX_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config) {
    return buildAVI(node, titleIndex, config, Encoder::DivX, "DVD_To_AVI_DIVX_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_AVI_XVID_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t titleIndex, DNEncoderConfig config) {
    return buildAVI(node, titleIndex, config, Encoder::Xvid, "DVD_To_AVI_XVID_Default_With_QVEncoder");
}
