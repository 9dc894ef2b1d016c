#include "OutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/foundation/ASCIICase.h"

namespace engine_process {

namespace {

// The process's file mode mask, read without changing it: umask() would change it for every
// thread of the program that loaded the engine.
mode_t fileModeMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 022;
}

// The name's extension in lower case, without its dot; empty when it has none.
std::string lowerExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return platform::lowercaseASCII(name.substr(dot + 1));
}

}  // namespace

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
    // mkstemps makes a file for its owner alone; the finished video gets the mode of any new file.
    ::fchmod(descriptor, 0666 & ~fileModeMask());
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

}  // namespace engine_process
