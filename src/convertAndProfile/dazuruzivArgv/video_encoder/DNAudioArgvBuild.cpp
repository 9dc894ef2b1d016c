#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAudioArgvBuild.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"

namespace {

// `source` is the node whose sound the output takes: its chosen audio limits the channels.
void appendOptions(DNArgvWriter& writer, const DNFileNode& source, const DNAudioArgvOptions& options,
                   const char* builderName) {
    const DNProfile& profile = *source.profile();
    if (options.encoder) writer.append({"-c:a", options.encoder});
    if (options.bitrate) DNAppendAudioBitrate(writer, profile, builderName);
    if (options.sampleRate) DNAppendAudioSampleRate(writer, profile);
    if (options.channels) DNAppendAudioChannels(writer, profile, source.audioChannelOfSelectTrack());
    for (std::string_view argument : options.trailing) writer.append(argument);
}

// A member of a sound-only join in FLAC, at the rate and channels its format would get, for the
// join to encode once: lossless and sample-exact, so that members coded in the join's format do not
// each bring their encoder's lead-in and last block into it, a pause at every join, and keeping
// the source's depth, as the formats that keep it (FLAC, ALAC) did with members in their own.
void appendJoinedSoundOptions(DNArgvWriter& writer, const DNFileNode& source,
                              const DNAudioArgvOptions& options) {
    writer.append({"-c:a", "flac"});
    if (options.sampleRate) DNAppendAudioSampleRate(writer, *source.profile());
    if (options.channels)
        DNAppendAudioChannels(writer, *source.profile(), source.audioChannelOfSelectTrack());
}

// The bits per sample a member of a join was written with, from its FLAC stream header; 0 when
// it cannot be read.
int joinedSoundBits(const std::string& path) {
    // "fLaC", a block header, then the stream information, whose bits 103 to 107 hold the bits per
    // sample less one.
    unsigned char head[22] = {};
    std::ifstream file(path, std::ios::binary);
    if (!file.read(reinterpret_cast<char*>(head), sizeof head) ||
        std::string_view(reinterpret_cast<char*>(head), 4) != "fLaC")
        return 0;
    return (((head[20] & 1) << 4) | (head[21] >> 4)) + 1;
}

DNArgvRecordPtr joinFailed(const DNAudioArgvMember& member, const std::string& reason) {
    DNLog("%s: cannot join the group: %s", member.builderName, reason.c_str());
    return nullptr;
}

}  // namespace

DNArgvRecordPtr DNBuildAudioArgv(const DNAudioArgvMember& member,
                                 const std::shared_ptr<NXBasicMediaNode>& node,
                                 const DNEncoderConfig& config) {
    if (DNIsExactlyFileGroupNode(node.get())) return DNBuildAudioConcatArgv(member, node, config);
    auto build = DNFileArgvBuild::begin(node, config, member.builderName);
    if (!build) return nullptr;
    // A sound that starts after the file does (the picture first) is kept from its own start.
    const auto sound = build->node().selectedAudioTrack();
    const auto span = build->trimSpan();
    if (sound && span &&
        span->startMilliseconds + span->lengthMilliseconds <= std::llround(sound->start() * 1000))
        build->fail(fmt::format("the trim keeps none of the sound, which starts {:.1f} s into the file",
                                sound->start()));
    build->appendHead();
    build->appendTrimBeforeInput();
    build->appendInput();
    build->appendTrimAfterInput();
    build->append({"-vn", "-sn"});
    const bool joined = config.joinSound != 0;
    if (joined)
        appendJoinedSoundOptions(build->writer(), build->node(), member.options);
    else
        appendOptions(build->writer(), build->node(), member.options, member.builderName);
    std::string filters;
    // An untrimmed member of a join ends where its file does: the decoder gives a coded sound's
    // last block whole (an MP4's AAC 15 ms past the 5 s its file records), a pause at the join.
    if (joined && sound && !span) filters = fmt::format("atrim=end={:.3f}", build->node().lengthSeconds());
    if (auto volume = GenAudioFilter(build->node()); volume && sound)
        filters += (filters.empty() ? "" : ",") + *volume;
    if (!filters.empty()) build->append({"-af", filters});
    build->appendMetadata();
    if (sound) {
        // By position among the file's sound tracks: the output holds no other stream to confuse
        // it with.
        build->append({"-map", fmt::format("0:a:{}", GenAudioStreamPlace(build->node()))});
    } else {
        // Silence as long as the picture: a member without sound of a group joined into sound
        // alone keeps its place in the join. (A file without sound is not converted alone into
        // sound alone.)
        const double seconds = static_cast<double>(DNWrittenPictureMilliseconds(build->node())) / 1000.0;
        build->append({"-filter_complex",
                       DNSilenceSource(build->profile(), fmt::format("{:.3f}", seconds)) + "[silence]",
                       "-map", "[silence]"});
    }
    if (joined) {
        build->append({"-f", "flac"});
        return build->finish("flac");
    }
    if (member.format) build->append({"-f", member.format});
    return build->finish();
}

DNArgvRecordPtr DNBuildAudioConcatArgv(const DNAudioArgvMember& member,
                                       const std::shared_ptr<NXBasicMediaNode>& node,
                                       const DNEncoderConfig& config) {
    if (!DNIsExactlyFileGroupNode(node.get())) return joinFailed(member, "the item is not a group of files");
    auto group = std::static_pointer_cast<DNFileGroupNode>(node);
    if (!group->profile()) return joinFailed(member, "the group has no output profile");
    if (group->children().empty()) return joinFailed(member, "the group has no members");

    DNArgvRecordPtr record = DNCreateArgvRecord();
    DNArgvWriter writer(*record);
    writer.append({"encoder", "-d", "-y"});
    float runLength = 0;
    int inputs = 0;
    int deepest = 0;
    for (const auto& child : group->children()) {
        const auto memberFile = DNGroupMemberFile(child);
        if (!memberFile)
            return joinFailed(member, "a member is neither a media file nor a rendered slideshow");
        const DNFileNode& file = *memberFile;
        if (file.outputName().empty())
            return joinFailed(member, "a member has no converted output: " + file.path());
        // A member without sound was converted into silence as long as its whole picture.
        const auto audio = file.selectedAudioTrack();
        const auto picture = file.selectedVideoTrack();
        const float seconds = audio ? audio->duration() : picture ? static_cast<float>(picture->end()) : 0;
        runLength = static_cast<float>(static_cast<std::int32_t>(runLength + seconds));
        writer.append({"-i", file.outputName()});
        ++inputs;
        deepest = std::max(deepest, joinedSoundBits(file.outputName()));
    }
    // The join takes one sample format for all its members, the first one's: a 16-bit member
    // first would cut a deeper one after it to 16 bits. Each member is brought to the deepest
    // before it.
    const bool deepens = member.groupOptions.keepsDepth && deepest > 16;
    std::string join, labels;
    for (int input = 0; input < inputs; ++input) {
        if (deepens) join += fmt::format("[{0}:0]aformat=sample_fmts=s32[deep{0}];", input);
        labels += deepens ? fmt::format("[deep{}] ", input) : fmt::format("[{}:0] ", input);
    }
    join += fmt::format("{}concat=n={}:v=0:a=1", labels, inputs);
    if (member.joinBeforeOptions) writer.append({"-filter_complex", join});
    appendOptions(writer, *group, member.groupOptions, member.builderName);
    if (!member.joinBeforeOptions) writer.append({"-filter_complex", join});
    if (group->nodeInfo()) DNAppendMetadata(writer, *group->nodeInfo());
    if (member.groupFormat) writer.append({"-f", member.groupFormat});
    const std::string output =
        GenOutputFilePath(config.outputFolderPath(), group->nodeInfo() ? group->nodeInfo()->outputName() : "",
                          group->profile()->fileNameSuffix());
    writer.append(output);
    if (!writer.ok()) return joinFailed(member, writer.failure());
    group->setOutputName(output);
    record->runLength = static_cast<std::int32_t>(runLength);
    return record;
}
