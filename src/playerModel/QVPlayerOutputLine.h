// Reading what the player program prints: a chunk of output is cut into lines at every kind of
// line break, the "[QVPlayer]:" prefix is dropped, and each line is read as one of the few lines
// the drivers follow. Pure functions; any thread.
#pragma once

#include <string>
#include <vector>

struct QVPlayerOutputLine {
    enum class Kind { Other, Status, Paused, Length, VideoWidth, VideoHeight, Started, Failure };
    Kind kind = Kind::Other;
    double position = 0;   // Status: the picture's time
    int cacheFill = 0;     // Status: the last field, percent; 0 when absent
    // Length, VideoWidth, VideoHeight: what follows the "="; Failure: the player's message
    std::string text;
};

// The lines of a chunk, prefix dropped, blank ones left out.
std::vector<std::string> QVPlayerOutputLines(const std::string& chunk);
// What one line says. A status line must begin with "A" or "V" (a leading blank makes it none).
QVPlayerOutputLine QVPlayerReadOutputLine(const std::string& line);
