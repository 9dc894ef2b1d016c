// The player's command line: every option the program's drivers pass, read in one place.
//   INPUT                 a file, an http(s) address, or dvdnav://T / dvd://T with -dvd-device
//   -dvd-device PATH      the DVD (a folder holding VIDEO_TS, or an ISO image)
//   -identify             print the ID_ lines before the first frame
//   -slave                take commands on standard input
//   -vo corevideo:[shared_buffer:]buffer_name="NAME"   hand the frames over under NAME
//   -vf LIST              comma-separated filters: screenshot, scale=W:H, yadif=0; may repeat
//   -ao NAME              accepted; the system's sound output is used, none is not an error
//   -volume V             start volume, 0 to 100
//   -ss SECONDS           start position
//   -loop N               0: for ever; N: play N times
//   -cache KB             read-ahead for network input
//   -aid N                the audio stream with id N, else the N-th audio stream
//   -nosound, -nosub      no sound; no subtitles (the player shows none anyway)
//   -osdlevel N           accepted and ignored
//   -dumpstream           write the DVD title's packs unchanged instead of playing (StreamDump.h)
//   -dumpfile PATH        where the dump goes
//   -endpos SECONDS       the dump's length from the start position; none: to the title's end
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvplayer {

struct PlayerOptions {
    std::string input;
    int dvdTitle = 0;  // from 1 for a DVD input
    std::string dvdDevice;
    bool identify = false;
    bool slave = false;
    std::string handoverName;  // empty: frames go nowhere
    bool screenshots = false;
    int scaleWidth = 0;   // 0: the picture's own size, with square pixels
    int scaleHeight = 0;
    bool deinterlace = false;
    double volume = 100;
    double startSeconds = 0;
    int loop = 1;  // times to play; 0 for ever
    int cacheKB = 0;
    bool noSound = false;
    std::optional<int> audioId;
    bool dumpStream = false;
    std::string dumpFile;
    double dumpSeconds = 0;  // 0: to the title's end
};

// Reads `arguments` (without the program's name). False, with the reason in `error`, for a
// command line the player cannot follow.
bool parsePlayerOptions(const std::vector<std::string>& arguments, PlayerOptions& options, std::string& error);

}  // namespace qvplayer
