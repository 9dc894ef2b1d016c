// The commands the player takes on standard input, one a line:
//   pause | quit | seek SECONDS TYPE (2 absolute, 0 relative) | screenshot 0 |
//   set_property volume V | set_property mute 0/1
// Leading blanks are skipped (drivers send "seek 3.0 2\n pause\n" to stay paused). A seek and a
// volume change resume a paused player. Unknown lines are ignored.
#pragma once

#include <string>
#include <vector>

namespace qvplayer {

struct SlaveCommand {
    enum class Kind { Pause, Quit, Seek, Screenshot, Volume, Mute } kind = Kind::Pause;
    double value = 0;        // seconds, volume or mute flag
    bool absolute = false;   // for Seek
};

// The commands of one line; none for an empty or unknown line.
std::vector<SlaveCommand> parseSlaveLine(const std::string& line);

// Collects the bytes read from standard input and hands out whole lines.
class LineCollector {
public:
    void add(const char* bytes, std::size_t size) { pending_.append(bytes, size); }
    // The next whole line without its end, or false when none is complete.
    bool nextLine(std::string& line);

private:
    std::string pending_;
};

}  // namespace qvplayer
