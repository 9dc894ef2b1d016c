// A private folder in the temporary folder for one run: the pipe that carries the title's packs
// to ffmpeg, the list of files to join, or another file ffmpeg reads. Removed with everything in it when the
// run ends.
#pragma once

#include <string>
#include <vector>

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
    // A concat list of the files for ffmpeg; its path, or "" with the reason in `error`.
    std::string writeJoinList(const std::vector<std::string>& files, std::string& error);
    // A file of the text in the folder; its path, or "" with the reason in `error`.
    std::string writeText(const std::string& name, const std::string& text, std::string& error);

private:
    std::string folder_;
};

// Opens and at once closes the writing side of the pipe without waiting: an ffmpeg blocked in
// opening it goes on and, with no writer left, reads to the end of what is in it.
void releasePipeReader(const std::string& pipe);

}  // namespace qvvideocore
