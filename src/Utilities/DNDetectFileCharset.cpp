/*
 * Guesses a text file's character set by feeding its beginning to a DllDetector and returning the
 * name it reports. Any failure on the way, from creating the detector to an empty name, gives
 * nullopt. The detector and the file are held by owning objects, so the early returns release them
 * too.
 */
#include "Utilities/DNDetectFileCharset.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "Utilities/DllDetector.h"

namespace {

// Lets unique_ptr release the detector through its own delete function.
struct DetectorDeleter {
    void operator()(DllDetector* detector) const { DllDetectorDelete(detector); }
};

class OpenFile {
public:
    // O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor.
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    // For " UTF-8\n" the first kept index is 1 and the last 5, which gives 5 characters.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads up to size bytes; a file that shrank since its size was read gives fewer.
std::size_t readAll(int fd, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::read(fd, buffer + done, size - done);
        // A signal interrupted the read before any data arrived, so it is tried again.
        if (got < 0 && errno == EINTR) continue;
        // End of file and real errors both stop here, and the bytes read so far still count.
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::optional<std::string> DNDetectFileCharset(const std::string& path) {
    char name[1024] = {};
    DllDetector* made = nullptr;
    if (DllDetectorCreate(&made) != 0) return std::nullopt;
    std::unique_ptr<DllDetector, DetectorDeleter> detector(made);

    OpenFile file(path);
    int fd = file.fd();
    if (fd < 0) return std::nullopt;

    struct stat info {};
    // Rejecting sizes of zero or less first keeps a negative one from turning huge in the unsigned
    // cast below.
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return std::nullopt;
    // Subtitle files are small; a huge file picked by mistake is judged by its beginning instead of
    // being read whole into memory.
    constexpr std::size_t kMostBytesRead = 16u << 20;
    auto size = std::min(static_cast<std::size_t>(info.st_size), kMostBytesRead);
    // nothrow turns a failed allocation into null, so it ends as nullopt rather than an exception.
    // The extra byte stays zero behind the data.
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size + 1]());
    if (!bytes) return std::nullopt;
    std::size_t got = readAll(fd, bytes.get(), size);
    if (got == 0) return std::nullopt;

    // The detector sees the text at once.
    if (DllDetectorHandleData(detector.get(), bytes.get(), got) != 0) return std::nullopt;
    DllDetectorDataEnd(detector.get());
    std::string charset;
    // The name is copied into the string before the detector is reset.
    if (DllDetectorGetCharset(detector.get(), name, sizeof name) == 0) charset = name;
    DllDetectorReset(detector.get());

    charset = trimmed(charset);
    if (charset.empty()) return std::nullopt;
    return charset;
}
