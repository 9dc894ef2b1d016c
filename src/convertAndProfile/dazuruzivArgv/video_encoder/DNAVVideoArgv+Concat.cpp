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

bool countsFrames(const DNProfile& profile) {
    return DNLowercaseASCII(profile.fileNameSuffix()) == "avi";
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
    std::string list;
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
        list += *line;
        // Each member where the picture of the one before ends: a container's own length may end
        // at its last frame's start, or with the last block of its sound.
        if (const std::string rate = config.joinFrameRateText(); !rate.empty())
            list += fmt::format("duration {:.6f}\n", DNJoinedSeconds(video->duration(), rate));
    }
    if (list.empty()) return failed("no member has a video track");

    std::string listPath = platform::makeUniqueTemporaryFile("kofl");
    if (!listPath.empty()) record->temporaryFiles.push_back(listPath);
    if (listPath.empty() || !platform::FileManager::writeAtomically(listPath, list.data(), list.size())) {
        DNLog("can not write concat file list to temp directory!");
        return nullptr;
    }

    DNArgvWriter writer(*record);
    writer.append({"encoder", "-d", "-y", "-f", "concat", "-i", listPath});
    if (joinsRealMedia(*group.profile())) {
        // The RealMedia muxer loses the header of an RV20 stream it takes over unchanged, and the
        // joined picture would never decode: that join encodes the picture again.
        writer.append({"-c:v", "rv20"});
        DNAppendVideoBitrate(writer, *group.profile(), kBuilderName);
        writer.append({"-c:a", "copy"});
    } else if (!soundEncoder.empty()) {
        writer.append({"-c", "copy", "-c:a", soundEncoder});
        DNAppendAudioBitrate(writer, *group.profile(), kBuilderName);
        // The encoder stamps its lead-in before the start; a file moved to start at zero would
        // move the copied pictures with it, and AVI, which counts frames, would put them whole
        // frames late. Other formats move both streams alike (FLV holds no time before zero).
        if (countsFrames(*group.profile())) writer.append({"-avoid_negative_ts", "disabled"});
    } else {
        writer.append({"-c", "copy"});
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
