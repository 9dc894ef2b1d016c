/*
 * Passes pictures to another process through POSIX shared memory, with a socket for the calls.
 * start() makes and maps the memory, connects and sends the Start call; the caller then writes
 * each picture to frame() and calls render(). call() sends one fixed-size message and waits for
 * its answer, so the calls run strictly in turn. release() undoes whatever part of a run exists
 * and serves failures as well as the normal end.
 */
#include "HandoverClient.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/frameHandover/FrameHandover.h"

namespace qvplayer {

bool HandoverClient::start(const std::string& name, int width, int height, int aspectTimes100, bool bt709,
                           std::string& error) {
    // An earlier run ends before bytes_ changes, because release() needs the old size for
    // munmap().
    stop();
    bytes_ = handover::frameBytes(width, height, handover::kBytesPerPixel);
    if (bytes_ == 0) {
        error = "the picture size cannot be handed over";
        return false;
    }
    memoryName_ = handover::memoryName(name);
    // Memory of the same name that a killed player left is replaced.
    ::shm_unlink(memoryName_.c_str());
    // O_EXCL makes the call fail if the name exists again, so the memory used is newly made.
    const int fd = ::shm_open(memoryName_.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "no shared memory " + memoryName_ + ": " + std::strerror(errno);
        // Cleared so that a later release() does not unlink memory this object did not create.
        memoryName_.clear();
        return false;
    }
    void* memory = MAP_FAILED;
    // New shared memory has length zero and must be given its size before it is mapped. The
    // mapping stays valid after the descriptor is closed.
    if (::ftruncate(fd, off_t(bytes_)) == 0)
        memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    if (memory == MAP_FAILED) {
        error = "cannot map the shared memory: " + std::string(std::strerror(errno));
        release();
        return false;
    }
    memory_ = static_cast<std::uint8_t*>(memory);
    socket_ = handover::connectToReceiver(name, error);
    if (socket_ < 0) {
        release();
        return false;
    }
    width_ = width;
    height_ = height;
    const std::int32_t arguments[handover::kCallArguments] = {
        width, height, handover::kBytesPerPixel, aspectTimes100,
        std::int32_t(bt709 ? handover::ColourMatrix::BT709 : handover::ColourMatrix::BT601)};
    std::int32_t result = 0;
    // A result other than 1 is a refusal. On success call() has also stored the receiver's pixel
    // format.
    if (!call(std::uint32_t(handover::Call::Start), arguments, result) || result != 1) {
        error = "the frame receiver did not take the frames";
        release();
        return false;
    }
    // Whatever else was answered becomes YUVS, so after a successful start one of two orders
    // holds.
    if (pixelFormat_ != handover::kPixelFormat2VUY) pixelFormat_ = handover::kPixelFormatYUVS;
    return true;
}

void HandoverClient::render() {
    if (socket_ < 0) return;
    const std::int32_t none[handover::kCallArguments] = {};
    std::int32_t result = 0;
    // A broken connection closes the run; isStarted() is then false and the player goes on.
    if (!call(std::uint32_t(handover::Call::Render), none, result)) release();
}

void HandoverClient::stop() {
    if (socket_ >= 0) {
        const std::int32_t none[handover::kCallArguments] = {};
        std::int32_t result = 0;
        // The outcome does not matter, since everything is released next.
        call(std::uint32_t(handover::Call::Stop), none, result);
    }
    release();
}

bool HandoverClient::call(std::uint32_t which, const std::int32_t* arguments, std::int32_t& result) {
    handover::CallMessage message;
    message.call = which;
    std::memcpy(message.arguments, arguments, sizeof(message.arguments));
    handover::AnswerMessage answer;
    if (!handover::writeFully(socket_, &message, sizeof(message)) ||
        !handover::readFully(socket_, &answer, sizeof(answer)))
        return false;
    result = answer.result;
    if (which == std::uint32_t(handover::Call::Start)) pixelFormat_ = answer.pixelFormat;
    return true;
}

// Tests and resets each field by itself, so it may run twice or after a start that got only part
// of the way.
void HandoverClient::release() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    if (memory_) ::munmap(memory_, bytes_);
    memory_ = nullptr;
    if (!memoryName_.empty()) ::shm_unlink(memoryName_.c_str());
    memoryName_.clear();
}

}  // namespace qvplayer
