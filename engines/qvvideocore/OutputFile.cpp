#include "OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CodecOptions.h"

namespace qvvideocore {

OutputFile::OutputFile(std::string path) : path_(std::move(path)), writing_(path_) {}

OutputFile::~OutputFile() {
    if (temporary_) ::unlink(writing_.c_str());
}

bool OutputFile::prepare(std::string& error) {
    if (path_ == "/dev/null") return true;
    const std::size_t slash = path_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // Hidden, and with the real extension kept last so that nothing takes it for the output.
    const std::string extension = lowerExtension(name);
    const std::string suffix = extension.empty() ? "" : "." + extension;
    std::string pattern = folder + "/." + name + ".part-XXXXXX" + suffix;
    const int descriptor = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
        error = "The output folder " + folder + " cannot be written to: " + std::strerror(errno) + ".";
        return false;
    }
    ::close(descriptor);
    writing_ = pattern;
    temporary_ = true;
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (!temporary_) return true;
    if (::renameat2(AT_FDCWD, writing_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
        temporary_ = false;
        return true;
    }
    error = errno == EEXIST ? "A file appeared at " + path_ + " during the conversion; it was left as it is."
                            : "The output cannot be put at " + path_ + ": " + std::strerror(errno) + ".";
    return false;
}

}  // namespace qvvideocore
