// The join of a file group's converted members (Video_Concat_With_DAZuruziv).
#include <fmt/format.h>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "model/DNFileGroupNode.h"
#include "model/DNGraphicsNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

constexpr const char* kBuilderName = "Video_Concat_With_DAZuruziv";

DNArgvRecordPtr failed(const std::string& reason) {
    DNLog("%s: cannot join the group: %s", kBuilderName, reason.c_str());
    return nullptr;
}

bool joinsRealMedia(const DNProfile& profile) {
    const std::string suffix = DNLowercaseASCII(profile.fileNameSuffix());
    return suffix == "rm" || suffix == "rmvb";
}

// The engine's SWF reader marks no frame as a key frame, and a copy starts at the first key frame:
// it would take none of the members' pictures.
bool readsNoKeyFrames(const DNProfile& profile) {
    return DNLowercaseASCII(profile.fileNameSuffix()) == "swf";
}

bool countsFrames(const DNProfile& profile) {
    return DNLowercaseASCII(profile.fileNameSuffix()) == "avi";
}

// A join list in a temporary file kept with the record; empty (logged) when it cannot be written.
std::string writtenList(const std::string& list, DNArgvRecord& record) {
    std::string listPath = platform::makeUniqueTemporaryFile("kofl");
    if (!listPath.empty()) record.temporaryFiles.push_back(listPath);
    if (listPath.empty() || !platform::FileManager::writeAtomically(listPath, list.data(), list.size())) {
        DNLog("can not write concat file list to temp directory!");
        return {};
    }
    return listPath;
}

}  // namespace

DNArgvRecordPtr Video_Concat_With_DAZuruziv(const std::shared_ptr<NXBasicMediaNode>& node,
                                            std::int32_t /*titleIndex*/, DNEncoderConfig config,
                                            std::string_view soundEncoder) {
    if (!DNIsExactlyFileGroupNode(node.get())) return failed("the item is not a group of files");
    auto groupNode = std::static_pointer_cast<DNFileGroupNode>(node);
    const DNFileGroupNode& group = *groupNode;
    if (!group.profile()) return failed("the group has no output profile");

    DNArgvRecordPtr record = DNCreateArgvRecord();
    // The members wrote their sound beside their outputs (DNFileArgvBuild::finish).
    const bool encodesSound = config.joinSound != 0 && !soundEncoder.empty();
    std::string list, soundList;
    float runLength = 0;
    for (const auto& child : group.children()) {
        const auto file = DNGroupMemberFile(child);
        if (!file) return failed("a member is neither a media file nor a rendered slideshow");
        const DNFileNode& member = *file;
        if (member.videoTracks().empty()) continue;
        auto video = member.selectedVideoTrack();
        if (!video) return failed("a member's chosen video track does not exist: " + member.path());
        if (member.outputName().empty()) return failed("a member has no converted output: " + member.path());
        auto line = DNConcatListLine(member.outputName());
        if (!line) return failed("a member's output name cannot be listed: " + member.outputName());
        runLength = static_cast<float>(static_cast<int>(runLength + video->duration()));
        // Each member where the one before ends (DNJoinMemberMilliseconds): a container's own
        // length may end at its last frame's start, or with the last block of its sound.
        std::string duration;
        if (const std::string rate = config.joinFrameRateText(); !rate.empty())
            duration = fmt::format("duration {:.6f}\n",
                                   DNJoinedSeconds(DNJoinMemberMilliseconds(member) / 1000.0, rate));
        list += *line + duration;
        if (encodesSound) {
            auto soundLine = DNConcatListLine(DNJoinedSoundPath(member.outputName()));
            if (!soundLine) return failed("a member's sound cannot be listed: " + member.outputName());
            soundList += *soundLine + duration;
        }
    }
    if (list.empty()) return failed("no member has a video track");

    const std::string listPath = writtenList(list, *record);
    const std::string soundListPath = encodesSound ? writtenList(soundList, *record) : std::string();
    if (listPath.empty() || (encodesSound && soundListPath.empty())) return nullptr;

    DNArgvWriter writer(*record);
    writer.append({"encoder", "-d", "-y", "-f", "concat", "-i", listPath});
    if (encodesSound) writer.append({"-f", "concat", "-i", soundListPath, "-map", "0:v", "-map", "1:a", "-map", "0:s?"});
    if (joinsRealMedia(*group.profile())) {
        // The RealMedia muxer loses the header of an RV20 stream it takes over unchanged, and the
        // joined picture would never decode: that join encodes the picture again.
        writer.append({"-c:v", "rv20"});
        DNAppendVideoBitrate(writer, *group.profile(), kBuilderName);
    } else {
        writer.append({"-c", "copy"});
        if (readsNoKeyFrames(*group.profile())) writer.append("-copyinkf");
    }
    if (encodesSound) {
        writer.append({"-c:a", soundEncoder});
        DNAppendAudioBitrate(writer, *group.profile(), kBuilderName);
        // The encoder stamps its lead-in before the start; a file moved to start at zero would
        // move the copied pictures with it, and AVI, which counts frames, would put them whole
        // frames late. Other formats move both streams alike (FLV holds no time before zero).
        if (countsFrames(*group.profile())) writer.append({"-avoid_negative_ts", "disabled"});
    } else if (joinsRealMedia(*group.profile())) {
        writer.append({"-c:a", "copy"});
    }
    if (group.nodeInfo()) DNAppendMetadata(writer, *group.nodeInfo());
    std::string output = GenOutputFilePath(config.outputFolderPath(),
                                           group.nodeInfo() ? group.nodeInfo()->outputName() : std::string(),
                                           group.profile()->fileNameSuffix());
    writer.append(output);
    if (!writer.ok()) return failed(writer.failure());
    groupNode->setOutputName(output);
    record->runLength = static_cast<std::int32_t>(runLength);
    return record;
}
