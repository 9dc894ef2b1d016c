#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"

#include <fmt/format.h>

#include <functional>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"
#include "model/DNDVDGroupTitle.h"

namespace {

using ContainerBlock = std::function<void(DNArgvWriter&, const DNProfile&)>;

// The steps every member shares around the family's container and codec block.
DNArgvRecordPtr buildJoin(const std::shared_ptr<NXBasicMediaNode>& node, const DNEncoderConfig& config,
                          const char* builderName, const ContainerBlock& containerBlock) {
    auto merged = std::dynamic_pointer_cast<DNDVDGroupTitle>(node);
    std::string reason;
    if (!DNIsExactlyDVDGroupTitle(node.get()) || !merged) {
        reason = "the item is not a set of merged titles";
    } else if (!merged->profile()) {
        reason = "the item has no output profile";
    } else if (!merged->nodeInfo()) {
        reason = "the item has no output name";
    } else if (merged->titles().empty()) {
        reason = "it holds no titles to join";
    } else {
        for (const auto& title : merged->titles()) {
            if (!title || title->outputName().empty()) {
                reason = fmt::format("title {} was not converted, so there is nothing to join",
                                     title ? title->index() + 1 : 0);
                break;
            }
        }
    }
    if (!reason.empty()) {
        DNLogDVDArgvFailure(builderName, node.get(), reason);
        return nullptr;
    }

    DNArgvRecordPtr record = DNCreateArgvRecord();
    DNArgvWriter writer(*record);
    const DNProfile& profile = *merged->profile();
    const std::string output = DNMEDVDOutputPath(config.outputFolderPath(), merged->nodeInfo()->outputName(),
                                                 "", profile.fileNameSuffix());
    writer.append("encoder");
    for (const auto& title : merged->titles()) writer.append(title->outputName());
    containerBlock(writer, profile);
    writer.append({"-o", output, "-cache", "8192"});
    if (!writer.ok()) {
        DNLogDVDArgvFailure(builderName, node.get(), writer.failure());
        return nullptr;
    }
    merged->setOutputName(output);
    record->runLength = 0;
    return record;
}

// AAC at the profile's audio bitrate with the video copied, in the iPod flavour of MP4.
void appendAACInIpod(DNArgvWriter& writer, const DNProfile& profile) {
    writer.append({"-of", "lavf", "-lavfopts", "format=ipod"});
    if (std::optional<std::string> aspect = DNMEDVDAspectText(profile)) writer.append({"-aspect", *aspect});
    const std::optional<std::string> audioRate =
        profile.audioQuality() ? profile.audioQuality()->currentValue() : std::nullopt;
    if (!audioRate || audioRate->empty()) {
        writer.fail("the profile gives no audio bitrate");
        return;
    }
    writer.append(
        {"-oac", "faac", "-faacopts", fmt::format("br={}:mpeg=4:object=2:raw", *audioRate), "-ovc", "copy"});
}

ContainerBlock copyInto(std::initializer_list<std::string_view> container) {
    std::vector<std::string> arguments(container.begin(), container.end());
    return [arguments](DNArgvWriter& writer, const DNProfile&) {
        for (const std::string& argument : arguments) writer.append(argument);
        writer.append({"-oac", "copy", "-ovc", "copy"});
    };
}

}  // namespace

DNArgvRecordPtr Merge_DVDTitle_To_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                              std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_H264_Default_With_QVEncoder", appendAACInIpod);
}

DNArgvRecordPtr Merge_DVDTitle_To_AVC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                             std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_AVC_Default_With_QVEncoder", appendAACInIpod);
}

DNArgvRecordPtr Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                               std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder",
                     [](DNArgvWriter& writer, const DNProfile&) {
                         writer.append({"-of", "lavf", "-lavfopts", "format=ipod", "-oac", "lavc", "-ovc",
                                        "copy", "-lavcopts", "aglobal=1:acodec=libfaac"});
                     });
}

DNArgvRecordPtr Group_DVDTitle_To_FLV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_FLV_With_QVEncoder",
                     copyInto({"-of", "lavf", "-lavfopts", "format=flv"}));
}

DNArgvRecordPtr Group_DVDTitle_To_WMV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_WMV_With_QVEncoder",
                     copyInto({"-of", "lavf", "-lavfopts", "format=asf"}));
}

DNArgvRecordPtr Group_DVDTitle_To_AVI_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_AVI_With_QVEncoder", copyInto({"-of", "avi"}));
}

DNArgvRecordPtr Group_DVDTitle_To_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_MPEG2_With_QVEncoder", copyInto({"-of", "mpeg"}));
}

DNArgvRecordPtr Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder",
                     copyInto({"-of", "mpeg"}));
}
