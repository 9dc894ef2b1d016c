// The frame of the audio-only builders of the file table. Every member turns the chosen sound
// track of a file into an audio file the same way and differs only in the options described by its
// DNAudioArgvMember; the members of a file group are converted losslessly
// (DNEncoderConfig::joinSound) and the join concatenates their sound and encodes it once with the
// member's options.
//
// A build that cannot be made (a group member without a converted output, an argument beyond the
// record's limits) gives no record, with the reason logged, so that the item fails and the batch goes on.
// Used on the conversion thread, one build at a time.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"

// The audio options of one path, written in this order from the profile.
struct DNAudioArgvOptions {
    const char* encoder = nullptr;                // "-c:a"; none lets the engine choose for the format
    bool bitrate = false;                         // "-b:a" with the profile's bitrate in kbit/s
    bool sampleRate = false;                      // "-ar"
    bool channels = false;                        // "-ac"
    bool keepsDepth = false;                      // lossless: a join keeps its deepest member's depth
    std::vector<std::string_view> trailing = {};  // fixed arguments after the channels
};

struct DNAudioArgvMember {
    const char* builderName;
    DNAudioArgvOptions options;         // of a single file
    DNAudioArgvOptions groupOptions;    // of a group's join
    const char* format = nullptr;       // "-f" of a single file; none: the suffix tells the engine
    const char* groupFormat = nullptr;  // "-f" of a group's join
    bool joinBeforeOptions = false;     // the concatenation filter precedes the options
};

// A member whose join writes the same options and format as its single files.
inline DNAudioArgvMember DNUniformAudioArgvMember(const char* builderName, const DNAudioArgvOptions& options,
                                                  const char* format = nullptr,
                                                  bool joinBeforeOptions = false) {
    return {builderName, options, options, format, format, joinBeforeOptions};
}

// The member's vector for the node: the join for a node that is exactly a file group, else the
// conversion of the file's chosen sound track with its trim, volume and tags; without a chosen
// sound track, silence as long as the file's picture (DNWrittenPictureMilliseconds). A member of
// a group (DNEncoderConfig::joinSound) is written as FLAC instead, at the rate and channels the
// member's options give.
DNArgvRecordPtr DNBuildAudioArgv(const DNAudioArgvMember& member,
                                 const std::shared_ptr<NXBasicMediaNode>& node,
                                 const DNEncoderConfig& config);

// The join of a file group whose members this member has converted losslessly already.
DNArgvRecordPtr DNBuildAudioConcatArgv(const DNAudioArgvMember& member,
                                       const std::shared_ptr<NXBasicMediaNode>& group,
                                       const DNEncoderConfig& config);
