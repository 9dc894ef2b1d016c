// The output of a run, written under a temporary name beside its place and put there only when
// the run succeeded, so that a failed or stopped run leaves nothing that looks finished and never
// replaces a file that is there already.
#pragma once

#include <string>

namespace engine_process {

class OutputFile {
public:
    // "/dev/null" (the first of two passes) is written to directly.
    explicit OutputFile(std::string path);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the temporary file; false, with the reason in `error`, when the folder cannot take it.
    bool prepare(std::string& error);
    // Where the encoder writes.
    const std::string& writingPath() const { return writing_; }
    // Moves the finished file to its place; false, with the reason, when something is there now.
    bool commit(std::string& error);

private:
    std::string path_;
    std::string writing_;
    bool temporary_ = false;
};

}  // namespace engine_process
