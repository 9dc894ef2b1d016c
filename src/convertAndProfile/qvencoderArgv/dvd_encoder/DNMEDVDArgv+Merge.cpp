/*
 * Builds the argument vector that joins the already converted files of a merged-titles node into
 * one. Each public builder passes its name and a container block to buildJoin, which checks the
 * node, writes the title paths, runs the block and adds the output. The titles must have been
 * converted first, since their stored output names are the inputs. Blocks report trouble through
 * the writer, and buildJoin looks at it once at the end.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"

#include <fmt/format.h>

#include <functional>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"
#include "model/DNDVDGroupTitle.h"

namespace {

// A family's block between the titles and "-o"; `joinsSound` when the titles' runs wrote their
// sound apart (DNEncoderConfig::joinSound), to be encoded here once.
using ContainerBlock = std::function<void(DNArgvWriter&, const DNProfile&, bool joinsSound)>;

// The steps every member shares around the family's container and codec block.
DNArgvRecordPtr buildJoin(const std::shared_ptr<NXBasicMediaNode>& node, const DNEncoderConfig& config,
                          const char* builderName, const ContainerBlock& containerBlock) {
    // A failed cast leaves a null pointer. The first test below rules that out, and the later
    // branches use the pointer without checking it again, so the order of the chain matters.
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
                // Titles count from 1 in the message, so index 2 is reported as "title 3"; a null
                // entry is reported as "title 0".
                reason = fmt::format("title {} was not converted, so there is nothing to join",
                                     title ? title->index() + 1 : 0);
                // The first unusable title ends the search, so the reason names the earliest one.
                break;
            }
        }
    }
    // All of these checks come before a record exists or the node is changed.
    if (!reason.empty()) {
        DNLogDVDArgvFailure(builderName, node.get(), reason);
        return nullptr;
    }

    DNArgvRecordPtr record = DNCreateArgvRecord();
    DNArgvWriter writer(*record);
    const DNProfile& profile = *merged->profile();
    // The title part is empty because one file holds all the titles.
    const std::string output = DNMEDVDOutputPath(config.outputFolderPath(), merged->nodeInfo()->outputName(),
                                                 "", profile.fileNameSuffix());
    writer.append("encoder");
    // The inputs follow the node's own order, which is the order they are joined in.
    for (const auto& title : merged->titles()) writer.append(title->outputName());
    containerBlock(writer, profile, config.joinSound != 0);
    writer.append({"-o", output, "-cache", "8192"});
    // A block returns nothing, so a missing bitrate shows up only here. Whatever it appended after
    // the failure is dropped with the record.
    if (!writer.ok()) {
        DNLogDVDArgvFailure(builderName, node.get(), writer.failure());
        return nullptr;
    }
    // Stored only after the writer's check, so a failed join leaves the node's earlier output name
    // in place.
    merged->setOutputName(output);
    record->runLength = 0;
    return record;
}

// Gives the bitrate as the profile's text. A missing field, a missing value and an empty text all
// mark the writer as failed and return an empty string; callers carry on and need no check of
// their own.
std::string requiredAudioBitrate(DNArgvWriter& writer, const DNProfile& profile) {
    const std::optional<std::string> audioRate =
        profile.audioQuality() ? profile.audioQuality()->currentValue() : std::nullopt;
    if (!audioRate || audioRate->empty()) {
        writer.fail("the profile gives no audio bitrate");
        return {};
    }
    return *audioRate;
}

// A profile that keeps the disc's own sound, which its titles copy.
bool keepsSourceSound(const DNProfile& profile) {
    // A profile without the codec field is treated like one whose field has no value.
    return DNIsKeepOriginOrNil(profile.audioCodec() ? profile.audioCodec()->currentValue() : std::nullopt);
}

// After the sound encoder of a join that encodes the titles' sound: the profile's rate and
// channels (the titles' own where the profile keeps the disc's sound), and the flag that has the
// engine take each title's sound from beside its file.
void appendJoinedSoundFormat(DNArgvWriter& writer, const DNProfile& profile) {
    if (!keepsSourceSound(profile)) {
        DNMEDVDAppendSampleRate(writer, profile);
        DNMEDVDAppendChannels(writer, profile);
    }
    writer.append("-joinedsound");
}

// AAC at the profile's audio bitrate with the video copied, in the iPod flavour of MP4.
void appendAACInIpod(DNArgvWriter& writer, const DNProfile& profile, bool joinsSound) {
    writer.append({"-of", "lavf", "-lavfopts", "format=ipod"});
    // The video is copied, so the aspect is given as an argument of its own, and left out when the
    // profile yields no text for it.
    if (std::optional<std::string> aspect = DNMEDVDAspectText(profile)) writer.append({"-aspect", *aspect});
    // Needed whether or not the sound was written apart, because this family encodes AAC in either
    // case. A profile without an audio bitrate therefore fails each join that uses this block.
    const std::string audioRate = requiredAudioBitrate(writer, profile);
    writer.append(
        {"-oac", "faac", "-faacopts", fmt::format("br={}:mpeg=4:object=2:raw", audioRate), "-ovc", "copy"});
    if (joinsSound) appendJoinedSoundFormat(writer, profile);
}

// The titles' sound as their own runs code it: MP3 in the given mode, MP2 or AC-3 at the profile's
// bitrate; AC-3 at the disc's highest rate where the titles copy the disc's sound.
ContainerBlock copyInto(std::initializer_list<std::string_view> container, std::string_view mp3Mode = {}) {
    // The returned function owns copies of the container arguments, as an initializer list only
    // refers to an array that ends with the caller's expression. The mode is kept as a view, so it
    // must point to text that outlives the function, as the string literals passed below do.
    std::vector<std::string> arguments(container.begin(), container.end());
    return [arguments, mp3Mode](DNArgvWriter& writer, const DNProfile& profile, bool joinsSound) {
        for (const std::string& argument : arguments) writer.append(argument);
        // The bitrate is not asked for on this path, so a profile without one can still be joined
        // by copying.
        if (!joinsSound) {
            writer.append({"-oac", "copy", "-ovc", "copy"});
            return;
        }
        // Tested before the MP3 mode, so an FLV, WMV or AVI join also gets AC-3 when the profile
        // keeps the disc's sound.
        if (keepsSourceSound(profile)) {
            writer.append({"-oac", "lavc", "-lavcopts", "acodec=ac3:abitrate=448"});
        } else if (!mp3Mode.empty()) {
            // "abr" with a bitrate of 128 gives "abr:br=128", and "mode=0:cbr" with 192 gives
            // "mode=0:cbr:br=192".
            writer.append({"-oac", "mp3lame", "-lameopts",
                           fmt::format("{}:br={}", mp3Mode, requiredAudioBitrate(writer, profile))});
        } else {
            // Lowercasing lets "AC3" match. With 192 that gives "acodec=ac3:abitrate=192", while
            // any codec text other than ac3 is encoded as mp2. The field is used unchecked here,
            // relying on the keepsSourceSound branch to have taken profiles without it.
            const std::string codec = DNLowercaseASCII(profile.audioCodec()->currentValue().value_or(""));
            writer.append({"-oac", "lavc", "-lavcopts",
                           fmt::format("acodec={}:abitrate={}", codec == "ac3" ? "ac3" : "mp2",
                                       requiredAudioBitrate(writer, profile))});
        }
        writer.append({"-ovc", "copy"});
        appendJoinedSoundFormat(writer, profile);
    };
}

}  // namespace

// The title index has no name here or in the other joins because a join covers all of the node's
// titles.
DNArgvRecordPtr Merge_DVDTitle_To_H264_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                              std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_H264_Default_With_QVEncoder", appendAACInIpod);
}

// The vector is the same as the H264 member's; only the name in failure messages differs.
DNArgvRecordPtr Merge_DVDTitle_To_AVC_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                             std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_AVC_Default_With_QVEncoder", appendAACInIpod);
}

DNArgvRecordPtr Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                               std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder",
                     [](DNArgvWriter& writer, const DNProfile& profile, bool joinsSound) {
                         // "-lavcopts" comes last because its value is the next thing appended on
                         // either path. An argument put between them would be taken as the codec
                         // options.
                         writer.append({"-of", "lavf", "-lavfopts", "format=ipod", "-oac", "lavc", "-ovc",
                                        "copy", "-lavcopts"});
                         if (!joinsSound) {
                             // No bitrate is named here, so a profile without one does not fail
                             // this join, unlike the faac block of the H.264 family.
                             writer.append("aglobal=1:acodec=libfaac");
                             return;
                         }
                         writer.append(fmt::format("aglobal=1:acodec=libfaac:abitrate={}",
                                                   requiredAudioBitrate(writer, profile)));
                         appendJoinedSoundFormat(writer, profile);
                     });
}

DNArgvRecordPtr Group_DVDTitle_To_FLV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_FLV_With_QVEncoder",
                     copyInto({"-of", "lavf", "-lavfopts", "format=flv"}, "abr"));
}

DNArgvRecordPtr Group_DVDTitle_To_WMV_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_WMV_With_QVEncoder",
                     copyInto({"-of", "lavf", "-lavfopts", "format=asf"}, "mode=0:cbr"));
}

DNArgvRecordPtr Group_DVDTitle_To_AVI_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                     std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_AVI_With_QVEncoder", copyInto({"-of", "avi"}, "mode=0:cbr"));
}

// Without an MP3 mode, sound that was written apart becomes AC-3 or MP2 by the profile's codec.
DNArgvRecordPtr Group_DVDTitle_To_MPEG2_With_QVEncoder(const std::shared_ptr<NXBasicMediaNode>& node,
                                                       std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_MPEG2_With_QVEncoder", copyInto({"-of", "mpeg"}));
}

// Uses the same container block as the MPEG-2 join and differs in the logged name. The
// single-title backup's "format=dvd:tsaf" is not repeated for the join.
DNArgvRecordPtr Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder(
    const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t, DNEncoderConfig config) {
    return buildJoin(node, config, "Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder",
                     copyInto({"-of", "mpeg"}));
}
