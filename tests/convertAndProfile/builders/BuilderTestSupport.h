// Shared helpers of the builder tests: a file node with its tracks, profile, edits and tags made
// in memory, the encoder configuration, vector searches, the log, and the checks every vector
// must pass.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"

namespace builders_test {

// The H.264 profile of the worked example: mp4, bitrate 1200 (VBR, maximum 2000, phase 1), frame
// rate, resolution "keep origin", aspect 16x9, audio 128 kbit/s, 44100 Hz, 2 channels.
std::shared_ptr<DNProfile> h264Profile(const std::string& builderName = "Video_To_H264_With_DAZuruziv");

// The video profile of that name as the bundle ships it.
std::shared_ptr<DNProfile> shippedProfile(const std::string& name);

// A file node at the path with one video track (identifier 1, 25 fps, codec "avc1") and `audio`
// audio tracks (identifiers 2, 3, ...), the profile above, the first video and audio track chosen,
// no subtitle, equal stream counts, and the tags title "Clip", artist "A", genre "Video" with
// the output name "Clip".
std::shared_ptr<DNFileNode> fileNode(const std::string& path, int width, int height, float duration,
                                     int audio = 1);

// The first step of every video output's sound filter: the sound starts where the picture does.
inline constexpr const char* kSoundPlacement = "aresample=async=1:first_pts=0";

// A configuration with the machine's core count and the output folder.
DNEncoderConfig config(const std::string& outputFolder);

// Edits of the node that many cases share.
void trim(DNFileNode& node, float start, float end);
void trimQuarterToThreeQuarters(DNFileNode& node);
void useBitrateModel(DNFileNode& node, int model, int phase);
// A picture subtitle track with identifier 3.
std::shared_ptr<DNTSubtitle> pictureSubtitle();
// Makes `track` the node's only subtitle track and chooses it.
void chooseSubtitle(DNFileNode& node, std::shared_ptr<DNTSubtitle> track = pictureSubtitle());

// Gives a group of converted members the profile, and the display and output name "Mix" with no
// artist or genre.
void nameGroupMix(DNFileGroupNode& group, std::shared_ptr<DNProfile> profile);

// Runs the record's own buffers through the engine library, begin to end; the engine's result.
int runOnEngine(const DNArgvRecord& record);

// Whether `expected` stands in `arguments` as one unbroken run.
bool containsRun(const std::vector<std::string>& arguments, const std::vector<std::string>& expected);
bool contains(const std::vector<std::string>& arguments, const std::string& argument);

// What the log holds from now on.
class LogWatch {
public:
    LogWatch();
    std::string added() const;

private:
    std::size_t start_ = 0;
};

// Every vector begins with the program slot, ends with the output path the builder stored on
// the node, and stays within the record's limits.
void expectVectorInvariants(const DNArgvRecord& record, const DNFileNode& node);

}  // namespace builders_test
