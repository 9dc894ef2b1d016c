// Option texts that several disc builders write the same way: the number a profile text begins
// with, the MP3 encoder's options, and the audio filter that resamples before the volume step.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class DNMEDVDArgvBuild;

// The whole number a text begins with ("2" and "2 channels" give 2); nullopt for "keep origin",
// an empty text or one that does not begin with a digit.
std::optional<int> DNMEDVDLeadingInteger(std::string_view text);

// "<mode>:br=<audio bitrate>" for "-lameopts" ("mode=0:cbr:br=128", "abr:br=96"); the build fails
// when the profile gives no audio bitrate.
std::string DNMEDVDLameOptions(DNMEDVDArgvBuild& build, std::string_view mode);

// "lavcresample=<rate>,<volume filter>", or the volume filter alone when the profile keeps the
// source's sample rate.
std::string DNMEDVDResampledVolumeFilter(const DNMEDVDArgvBuild& build);
