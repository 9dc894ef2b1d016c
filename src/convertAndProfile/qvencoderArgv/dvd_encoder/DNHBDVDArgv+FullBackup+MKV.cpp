/*
 * Builds the engine's argument list for converting one disc title to MKV. The entry function
 * passes DNBuildDVDArgv a callback that appends the arguments in order, using the helpers to
 * gather the title's audio and disc subtitle indexes and write them as lists. The trimmed length
 * travels outside the argument list, through a local that the callback fills and the finished
 * record receives.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNHBDVDArgv+FullBackup+MKV.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <vector>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"

namespace {

// The engine counts a title's streams from 1, in the title's order.
std::string streamList(const std::vector<std::int32_t>& indexes) {
    std::vector<std::int32_t> numbers;
    // Indexes 0, 2 and 3 come out as "1,3,4".
    for (std::int32_t index : indexes) numbers.push_back(index + 1);
    return fmt::format("{}", fmt::join(numbers, ","));
}

std::vector<std::int32_t> audioIndexes(const DNDVDTitle& title) {
    std::vector<std::int32_t> indexes;
    for (const auto& track : title.audioTracks()) indexes.push_back(track->index());
    return indexes;
}

// A subtitle file the user added is no stream of the disc.
std::vector<std::int32_t> discSubtitleIndexes(const DNDVDTitle& title) {
    std::vector<std::int32_t> indexes;
    for (const auto& track : title.subtitleTracks()) {
        // The null test has to come first: a null track also yields a null cast, so the negated
        // cast alone would let it through to the dereference.
        if (track && !std::dynamic_pointer_cast<DNDVDTExtSubtitle>(track)) indexes.push_back(track->index());
    }
    return indexes;
}

}  // namespace

DNArgvRecordPtr DVD_To_DVD_MainBackup_MKV(const std::shared_ptr<NXBasicMediaNode>& node,
                                          std::int32_t titleIndex, DNEncoderConfig config) {
    // Captured by reference, so the callback may only run while this call is active.
    std::int32_t runLength = 0;
    DNArgvRecordPtr record = DNBuildDVDArgv(
        node, titleIndex, config, "DVD_To_DVD_MainBackup_MKV", nullptr,
        [&runLength](DNMEDVDArgvBuild& build) {
            const std::string& source = build.node().sourceInfo()->path();
            if (source.empty()) build.fail("the DVD source has no folder or image path");
            std::string bitrate = build.requiredValue(build.profile().videoQuality(), "video bitrate");
            build.append({"encoder", "-i", source, "-m", "-f", "mkv", "-e", "ffmpeg4", "-b", bitrate, "-E",
                          "copy:aac", "-t", fmt::format("{}", build.titleIndex() + 1)});
            // The engine is told where the trim begins; the run length says how long it lasts.
            if (build.trimmed()) build.append({"--start", fmt::format("{}", build.trimStart())});
            std::vector<std::int32_t> audio = audioIndexes(build.title());
            std::vector<std::int32_t> subtitles = discSubtitleIndexes(build.title());
            // With no streams the option is left out entirely, since "-a" would otherwise be
            // followed by an empty list.
            if (!audio.empty()) build.append({"-a", streamList(audio)});
            if (!subtitles.empty()) build.append({"-s", streamList(subtitles)});
            build.appendTags();
            build.append({"-o", build.makeOutputPath()});
            runLength = build.trimmedLength();
        });
    // A null record is passed on to the caller as it is.
    if (record) record->runLength = runLength;
    return record;
}
