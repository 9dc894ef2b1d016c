// What a file converted with a catalogue profile must be, as ffprobe sees it; shared by the
// builders' group conversions, the conversion manager's run of every shipped profile and its run
// of every shipped DVD profile on the test disc.
#pragma once

#include <string>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfile.h"

namespace catalogue_test {

// Checks the file against what the profile promises: the container of its suffix, its codecs,
// a picture that fits its frame (none when it has no picture), its sample rate and channels,
// streams that decode, and the duration. `source` is the frame size of the converted clip.
void expectProfilePromise(const DNProfile& profile, const std::string& path, DNSize source, double duration);

// What a DVD title hands a conversion: its picture as stored and as shown, its rate and length,
// and the sound track chosen.
struct DiscTitleFacts {
    DNSize picture;
    double displayAspect = 0;
    double framesPerSecond = 0;
    double seconds = 0;
    std::string audioCodec;  // ffprobe's name: "ac3", "mp2"
    int channels = 0;
    int sampleRate = 0;
    std::string language;  // as containers keep it: "eng", "ger"
};

// Checks a title converted with a DVD profile: the container of the output's file name
// extension, the codecs (the chosen track's own where the profile keeps the disc's sound), a
// picture that fits the profile's frame and shows the title's shape or the aspect the profile
// sets, the frame rate, sample rate and channels the profile sets or else the title's, the
// title's length, and the chosen track's language wherever the container keeps one.
void expectDiscProfilePromise(const DNProfile& profile, const std::string& path, const DiscTitleFacts& title);

}  // namespace catalogue_test
