/*
 * Holds what both ends of the hand-over must agree on: the names derived from the hand-over name,
 * the limits of a frame and whole transfers over the socket. The socket's folder comes from the
 * environment, so player and receiver meet only where theirs gives the same folder.
 */
#include "shared/frameHandover/FrameHandover.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace handover {

namespace {

// A variable that is set but empty counts as unset, so the result is never empty.
std::string folderForSockets() {
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "/tmp";
}

}  // namespace

std::string socketPath(const std::string& name) {
    std::string path = folderForSockets();
    if (path.back() != '/') path += '/';
    // The leading "/" is dropped, and the others are already "_": "a/b" gives
    // "vantrel-frames-a_b".
    path += "vantrel-frames-" + memoryName(name).substr(1);
    // A path exactly as long as the field is refused too, as its closing zero needs a byte.
    if (path.size() >= sizeof(sockaddr_un::sun_path)) return {};
    return path;
}

std::string memoryName(const std::string& name) {
    std::string result = "/" + name;
    for (std::size_t i = 1; i < result.size(); ++i)
        if (result[i] == '/') result[i] = '_';
    return result;
}

// The upper limits keep the product at 2^31 or below, so it cannot overflow.
std::size_t frameBytes(int width, int height, int bytesPerPixel) {
    if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || width > 16384 || height > 16384 || bytesPerPixel > 8)
        return 0;
    return std::size_t(width) * std::size_t(height) * std::size_t(bytesPerPixel);
}

bool readFully(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

bool writeFully(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // With MSG_NOSIGNAL a peer that has closed gives an error here instead of a SIGPIPE that
        // would end the process.
        const ssize_t put = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= std::size_t(put);
    }
    return true;
}

int connectToReceiver(const std::string& name, std::string& error) {
    const std::string path = socketPath(name);
    if (path.empty()) {
        error = "the hand-over name is too long for a socket";
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return -1;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        error = "no frame receiver at " + path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace handover
