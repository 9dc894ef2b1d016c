// The disc builders' argument vector read into what it asks for. The vector speaks the older
// single-dash dialect: sub-option lists such as "-lavcopts vcodec=mpeg4:vbitrate=1500", filter
// chains in the old filter names, and a title address "dvd://N" or "dvdnav://N". Pure and
// thread-safe; the ffmpeg command is made from the result by FfmpegCommand.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvvideocore {

// "key=value:flag:key2=value2" in the order written; a later key wins.
class OptionList {
public:
    static OptionList parse(const std::string& text);
    bool has(const std::string& key) const;
    // The last value given to key; nullopt when the key is absent (a bare flag has "").
    std::optional<std::string> value(const std::string& key) const;
    // Position of the key's last mention, or -1.
    int lastPosition(const std::string& key) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct DiscJob {
    // The source: a title of a disc, or (for a join) the files to put one after another.
    int titleNumber = 0;  // from 1; 0 for a join
    bool navigation = false;
    std::string device;
    std::vector<std::string> inputs;

    double start = 0;   // "-ss", seconds from the start of the title
    double length = 0;  // "-endpos", seconds; 0 to the end

    std::string output;
    std::string muxer;  // "-of": lavf, avi, mpeg, rawaudio
    OptionList lavfOptions, mpegOptions;
    std::string videoEncoder, audioEncoder;  // "-ovc", "-oac"
    OptionList lavcOptions, x264Options, xvidOptions, faacOptions, lameOptions;
    std::string fourcc;
    std::string passLogFile;
    std::string scaler;  // "-sws" number

    std::string videoFilters, audioFilters;
    std::string sampleRate, channels, aspect, frameRate;
    std::vector<std::pair<std::string, std::string>> tags;  // "-info", in the old key names

    int audioPosition = 0;  // among the title's audio streams
    bool noSound = false;
    // "-joinedsound": a title of a merge writes its sound beside its output, and a join takes each
    // file's sound from there (JoinedSound.h).
    bool joinedSound = false;
    int subtitlePosition = -1;  // among the title's subpicture streams; -1 none
    bool forcedSubtitlesOnly = false;
    int subtitleHeight = 100;  // "-subpos": percent of the picture height from the top
    std::string subtitleFile, subtitleCodePage, fontPath;
};

// Reads the vector without its program-name slot. Nullopt, with the reason in `error`, for an
// unknown option, an option without its value, a value that is not a number where one is needed,
// or a vector that names neither a title nor files.
std::optional<DiscJob> parseDiscArguments(const std::vector<std::string>& arguments, std::string& error);

// The "-info" text name="X":artist="Y" as pairs; the quotes protect colons.
std::vector<std::pair<std::string, std::string>> parseInfoTags(const std::string& text);

}  // namespace qvvideocore
