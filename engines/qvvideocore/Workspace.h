// A private folder in the temporary folder for one run: the pipe that carries the title's packs
// to ffmpeg, the lists of files to join, or another file ffmpeg reads. Removed with everything in it
// when the run ends.
#pragma once

#include <string>
#include <vector>

#include "JoinLength.h"

namespace qvvideocore {

class Workspace {
public:
    Workspace() = default;
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    bool create(std::string& error);
    // A named pipe in the folder; its path, or "" with the reason in `error`.
    std::string makePipe(std::string& error);
    // A concat list of the files for ffmpeg, each placed where the picture of the one before ends
    // (a file of unknown length where the whole of the one before ends); its path, or "" with the
    // reason in `error`. A list for the sound ends each file but the last where the next one
    // starts: a file's sound may start before its picture and run on past it, and would overlap
    // the next file's.
    enum class JoinList { Pictures, Sound };
    std::string writeJoinList(const std::vector<JoinMember>& members, JoinList kind, std::string& error);
    // A file of the text in the folder; its path, or "" with the reason in `error`.
    std::string writeText(const std::string& name, const std::string& text, std::string& error);

private:
    std::string folder_;
};

// Opens and at once closes the writing side of the pipe without waiting: an ffmpeg blocked in
// opening it goes on and, with no writer left, reads to the end of what is in it.
void releasePipeReader(const std::string& pipe);

}  // namespace qvvideocore
