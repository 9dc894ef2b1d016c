// The statistics log of a two-pass item: a fresh name with the prefix "QV_" in the temporary
// folder, which the converter takes as the stem of the files it writes in the first pass and reads
// in the second ("<stem>-0.log" and its companions). The files go with the object, however the
// item ended. Made and dropped by the conversion thread.
#pragma once

#include <string>

class DNPassLog {
public:
    // Reserves the name; path() is empty when the temporary folder cannot take it.
    DNPassLog();
    ~DNPassLog();
    DNPassLog(const DNPassLog&) = delete;
    DNPassLog& operator=(const DNPassLog&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
