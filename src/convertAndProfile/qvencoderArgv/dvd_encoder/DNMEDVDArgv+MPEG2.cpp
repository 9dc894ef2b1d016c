/*
 * Turns one DVD title and its profile into the engine's argument vector for MPEG-2 video in a
 * program stream. Each public builder picks one of three constant rows, and the row's sound kind
 * steers the branches in the shared block functions, so the variants differ in data more than in
 * code. The copying and MP2 builders go through DNBuildDVDArgv with a joining function for merged
 * nodes, while the AC-3 re-encoding builder begins and finishes its build itself. Nothing changes
 * between calls: the rows are constant and the state lives in the build object.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG2.h"

#include <fmt/format.h>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Options.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// The kind decides more than the sound arguments: it also sets how many values the option text
// takes and whether the vector ends with "-mc" "0" or the safe mode.
enum class Sound { AC3Copy, MP2, AC3 };

struct Member {
    Sound sound;
    const char* multiplexing;
    // Filled with the video bitrate, for re-encoding members the audio bitrate, then the cores.
    const char* codecOptions;
    // In kbit/s, and equal to the vrc_maxrate written in codecOptions. The two are separate
    // values, so a change to one needs the same change to the other.
    int maxVideoBitrate;
};

// Two placeholders, video bitrate and cores. There is no acodec or abitrate because the sound is
// not encoded.
const Member kAC3Copy = {
    Sound::AC3Copy, "format=dvd:tsaf",
    "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=5800:vbitrate={}:keyint=15:vstrict=0:autoaspect:"
    "vmax_b_frames=2:vb_strategy=1:threads={}",
    DNMEDVDMPEG2DVDMaxVideoBitrate};
// Three placeholders, in the order video bitrate, audio bitrate, cores.
const Member kMP2 = {
    Sound::MP2, "format=mpeg2",
    "vcodec=mpeg2video:vrc_buf_size=1792:vrc_maxrate=20000:vbitrate={}:keyint=15:vstrict=0:acodec=mp2:"
    "abitrate={}:autoaspect:vmax_b_frames=2:vb_strategy=1:threads={}",
    DNMEDVDMPEG2MaxVideoBitrate};
const Member kAC3 = {
    Sound::AC3, "format=dvd:tsaf",
    "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=5800:vbitrate={}:keyint=15:vstrict=0:acodec=ac3_fixed:"
    "abitrate={}:autoaspect:vmax_b_frames=2:vb_strategy=1:threads={}",
    DNMEDVDMPEG2DVDMaxVideoBitrate};

// The encoder refuses an average rate above the peak it is given, so a profile that asks for more
// gets the member's cap.
std::string cappedVideoBitrate(DNMEDVDArgvBuild& build, const Member& member) {
    // The bitrate stays text throughout. The number read from it serves only the comparison, and
    // text that yields no number goes on unchanged.
    std::string bitrate = build.requiredValue(build.profile().videoQuality(), "video bitrate");
    const std::optional<int> asked = DNMEDVDLeadingInteger(bitrate);
    // With the 5800 cap, a profile asking for 8000 gets "5800" and a log line; under the MP2 row's
    // 20000 the same 8000 passes. A rate equal to the cap is kept without a log line.
    if (asked && *asked > member.maxVideoBitrate) {
        DNLog("%s: video bitrate %d kbit/s is above the format's %d kbit/s; %d used",
              build.builderName().c_str(), *asked, member.maxVideoBitrate, member.maxVideoBitrate);
        bitrate = std::to_string(member.maxVideoBitrate);
    }
    return bitrate;
}

// Writes the audio encoder choice and, where one is known, the channel count. Copied sound takes
// the count from the disc's selected track, encoded sound from the profile.
void appendSoundFormat(DNMEDVDArgvBuild& build, const Member& member) {
    if (member.sound == Sound::AC3Copy) {
        build.append({"-oac", "copy"});
        // Without a selected track no count is given, and the copy is still asked for.
        if (const DNDVDTAudio* track = build.selectedAudioTrack())
            build.append({"-channels", std::to_string(track->channel())});
        return;
    }
    // Read as a number: a profile that keeps the source's channels leaves them to the engine.
    const auto& channels = build.profile().audioChannel();
    // Both the field and its current value may be absent, so each is tested before the text is
    // read.
    if (channels && channels->currentValue())
        if (std::optional<int> count = DNMEDVDLeadingInteger(*channels->currentValue()))
            build.append({"-channels", std::to_string(*count)});
    build.append({"-oac", "lavc"});
}

void appendCodecOptions(DNMEDVDArgvBuild& build, const Member& member) {
    const std::string videoRate = cappedVideoBitrate(build, member);
    const int cores = build.config().cpuCores;
    std::string options;
    if (member.sound == Sound::AC3Copy) {
        // The format string is checked only at run time, so the values must match the row's
        // placeholders in number and order. Passing the audio bitrate here as well would put it in
        // the threads option.
        options = fmt::format(fmt::runtime(member.codecOptions), videoRate, cores);
    } else {
        const std::string audioRate = build.requiredValue(build.profile().audioQuality(), "audio bitrate");
        options = fmt::format(fmt::runtime(member.codecOptions), videoRate, audioRate, cores);
    }
    build.append({"-lavcopts", options});
}

// The one block order for all three rows. It expects a build that has already begun and leaves
// finishing to the caller.
void appendBlocks(DNMEDVDArgvBuild& build, const Member& member) {
    build.appendSource();
    build.appendStart();
    appendSoundFormat(build, member);
    build.append({"-ovc", "lavc", "-of", "mpeg", "-mpegopts", member.multiplexing});
    build.appendFilter();
    appendCodecOptions(build, member);
    build.appendFrameRate();
    build.appendTags();
    build.appendAudioTrack();
    build.appendSubtitles();
    build.appendOutput();
    build.appendEnd();
    // The copied DVD sound keeps its own timing: the engine must not stretch it to the video.
    if (member.sound == Sound::AC3Copy) {
        build.append({"-mc", "0"});
    } else {
        build.appendSafeMode();
    }
}

// The lambda holds the row by reference, which is sound because the rows are constants at
// namespace scope and outlive any call.
DNArgvRecordPtr buildJoiningMerged(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   const DNEncoderConfig& config, const Member& member,
                                   const char* builderName) {
    return DNBuildDVDArgv(node, titleIndex, config, builderName, Group_DVDTitle_To_MPEG2_With_QVEncoder,
                          [&member](DNMEDVDArgvBuild& build) { appendBlocks(build, member); });
}

}  // namespace

DNArgvRecordPtr DNBuildDVDMPEG2MP2Argv(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                       const DNEncoderConfig& config, const char* builderName) {
    return buildJoiningMerged(node, titleIndex, config, kMP2, builderName);
}

DNArgvRecordPtr DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                             std::int32_t titleIndex,
                                                             DNEncoderConfig config) {
    return buildJoiningMerged(node, titleIndex, config, kAC3Copy,
                              "DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex, DNEncoderConfig config) {
    return DNBuildDVDMPEG2MP2Argv(node, titleIndex, config,
                                  "DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder");
}

DNArgvRecordPtr DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex, DNEncoderConfig config) {
    // This member joins nothing: a merged node is read as the DVD it was made from.
    std::unique_ptr<DNMEDVDArgvBuild> build =
        DNMEDVDArgvBuild::begin(node, titleIndex, config, "DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder");
    // A null build means there is nothing to append to, so the null goes on to the caller as the
    // failed result.
    if (!build) return nullptr;
    appendBlocks(*build, kAC3);
    return build->finish();
}
