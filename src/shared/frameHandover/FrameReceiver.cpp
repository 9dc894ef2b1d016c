/*
 * Serves frames from one player at a time on a thread of its own. The constructor opens the socket
 * and starts that thread, which accepts a player and answers its calls until it leaves: a start
 * opens the shared memory, each render copies it into the receiver's own buffer, and the end of a
 * run closes it. Other threads share that buffer through a mutex, and a pipe wakes the serving
 * thread when it has to finish. The target is called on the serving thread, so a slow target
 * delays the player's answer.
 */
#include "shared/frameHandover/FrameReceiver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/frameHandover/FrameHandover.h"

namespace handover {

// On failure the reason stays in the error text and no thread is started; the destructor copes
// with such a half-built receiver.
FrameReceiver::FrameReceiver(std::string name, Target* target)
    : name_(std::move(name)), target_(target), pixelFormat_(kPixelFormatYUVS) {
    socketPath_ = socketPath(name_);
    if (socketPath_.empty()) {
        error_ = "The hand-over name " + name_ + " is too long for a socket.";
        return;
    }
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        error_ = std::string("No pipe: ") + std::strerror(errno);
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error_ = std::string("No socket: ") + std::strerror(errno);
        return;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    // A socket file left by a receiver that was killed keeps the name taken.
    ::unlink(socketPath_.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 4) != 0) {
        error_ = "Cannot listen at " + socketPath_ + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    // Started last, because the thread uses the listening socket and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

// The pipe is closed only after the thread has been joined, as the thread polls it until then.
FrameReceiver::~FrameReceiver() {
    terminateConnection();
    for (int fd : wakeFds_)
        if (fd >= 0) ::close(fd);
}

// Only the first call does the work. It waits for the serving thread, so it must not be made from
// one of the target's callbacks, which run on that thread and would wait for themselves.
void FrameReceiver::terminateConnection() {
    if (terminated_.exchange(true)) return;
    if (wakeFds_[1] >= 0) {
        // Nobody reads this byte, so the pipe stays readable and wakes whichever poll the thread
        // is in or enters next.
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(wakeFds_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
}

// Gives nothing before a run's first frame or after its end. The copy is made under the lock, so a
// render cannot change the picture halfway; it waits instead.
bool FrameReceiver::copyLastFrame(std::vector<std::uint8_t>& into, RunFacts& facts) const {
    std::lock_guard lock(frameMutex_);
    if (!hasFrame_ || !copiesFrames_) return false;
    into = frame_;
    facts = frameFacts_;
    return true;
}

void FrameReceiver::serve() {
    while (!terminated_) {
        pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (!(fds[1].revents & POLLIN)) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Returns only when this player is done; until then serveClient itself looks after the
        // listening socket.
        serveClient(client);
        ::close(client);
    }
}

void FrameReceiver::serveClient(int client) {
    RunFacts facts;
    bool running = false;
    while (!terminated_) {
        pollfd fds[3] = {{wakeFds_[0], POLLIN, 0}, {client, POLLIN, 0}, {listenFd_, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (!fds[1].revents) {
            // One player at a time: a second one is turned away and plays without pictures. The
            // current player's calls and its end are read first, so a player that connects right
            // after the last one closed is served.
            if (fds[2].revents & POLLIN) {
                const int other = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (other >= 0) ::close(other);
            }
            continue;
        }
        CallMessage message;
        // A player that closes its end also makes the socket readable; the read then fails and
        // leaves the loop with the run still marked as running.
        if (!readFully(client, &message, sizeof(message))) break;
        AnswerMessage answer;
        std::string refusal;
        switch (static_cast<Call>(message.call)) {
        case Call::Start:
            // A second start on the same connection ends the earlier run first, which closes its
            // memory before start stores a new descriptor.
            if (running) endRun(facts, RunEnd::Restarted);
            refusal = start(message.arguments, facts);
            running = refusal.empty();
            answer.result = running ? 1 : 0;
            answer.pixelFormat = facts.pixelFormat;
            break;
        case Call::Render:
            // A render outside a run copies nothing and is answered with 0.
            if (running && !render(facts)) {
                refusal = "The player's frame memory no longer holds its " + std::to_string(facts.width) + "x" +
                          std::to_string(facts.height) + " frame.";
                endRun(facts, RunEnd::Refused);
                running = false;
            } else {
                answer.result = running ? 1 : 0;
            }
            break;
        case Call::Stop:
            if (running) endRun(facts, RunEnd::Stopped);
            running = false;
            break;
        case Call::ToggleFullscreen:
        case Call::OnTop:
            break;
        default:
            // An unknown call is answered with -1, and the connection goes on.
            answer.result = -1;
        }
        // The player is told after the work, so that it writes the next frame only then.
        const bool answered = writeFully(client, &answer, sizeof(answer));
        if (!refusal.empty()) {
            // The player may live on; the memory of this name is of no use to anyone any more.
            ::shm_unlink(memoryName(name_).c_str());
            if (target_ && !terminated_) target_->receiverDidRefusePlayer(refusal);
            break;
        }
        if (!answered) break;
    }
    // Reached with a run still open when the player left without a stop, an answer could not be
    // sent or the receiver is being terminated.
    if (running) endRun(facts, RunEnd::PlayerGone);
}

namespace {

// Why a start cannot be drawn; empty when it can.
std::string startRefusal(const std::int32_t* arguments) {
    const int width = arguments[0], height = arguments[1], bytesPerPixel = arguments[2];
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (frameBytes(width, height, bytesPerPixel) == 0)
        return "The player announced frames of " + size + " pixels at " + std::to_string(bytesPerPixel) +
               " bytes each, which is no picture.";
    if (bytesPerPixel != kBytesPerPixel)
        return "The player announced frames of " + std::to_string(bytesPerPixel) + " bytes a pixel; only " +
               std::to_string(kBytesPerPixel) + " can be shown.";
    // Two neighbouring pixels share one Cb and one Cr, so a width of 720 passes and 719 is
    // refused.
    if (width % 2 != 0) return "The player announced frames of " + size + " pixels; their width must be even.";
    return {};
}

}  // namespace

// Returns the reason for a refusal, or an empty text once the run is open. The descriptor is kept
// only after all checks have passed, so a refused start leaves nothing to close.
std::string FrameReceiver::start(const std::int32_t* arguments, RunFacts& facts) {
    facts = RunFacts{};
    if (std::string refusal = startRefusal(arguments); !refusal.empty()) return refusal;
    const std::size_t bytes = frameBytes(arguments[0], arguments[1], arguments[2]);
    const int fd = ::shm_open(memoryName(name_).c_str(), O_RDONLY | O_CLOEXEC, 0400);
    if (fd < 0) return "The player's frame memory cannot be opened: " + std::string(std::strerror(errno)) + ".";
    struct stat status {};
    // The memory may be larger than the frame but not smaller: 720x576 at 2 bytes needs 829440
    // bytes. The negative check comes before the cast, which would turn such a size into a huge
    // one.
    if (::fstat(fd, &status) != 0 || status.st_size < 0 || std::size_t(status.st_size) < bytes) {
        ::close(fd);
        return "The player's frame memory is smaller than the frame it announced.";
    }
    memoryFd_ = fd;
    facts.width = arguments[0];
    facts.height = arguments[1];
    facts.bytesPerPixel = arguments[2];
    // The aspect travels as a whole number of hundredths: 178 becomes 1.78.
    facts.aspect = float(arguments[3]) / 100.0f;
    // Any value other than BT709 is taken as BT601.
    facts.colourMatrix = arguments[4] == std::int32_t(ColourMatrix::BT709) ? ColourMatrix::BT709 : ColourMatrix::BT601;
    facts.pixelFormat = pixelFormat_;
    facts.run = ++runs_;
    {
        std::lock_guard lock(frameMutex_);
        // Sizes the buffer for the whole run; render reads exactly this many bytes each time.
        frame_.assign(bytes, 0);
        frameFacts_ = facts;
        hasFrame_ = false;
    }
    rendering_ = true;
    // Called after the lock is released, so the target may call copyLastFrame from its callback
    // without blocking itself.
    if (target_) target_->receiverWillStart(facts);
    return {};
}

bool FrameReceiver::render(const RunFacts& facts) {
    if (memoryFd_ < 0) return false;
    bool first = false;
    {
        std::lock_guard lock(frameMutex_);
        std::size_t done = 0;
        while (done < frame_.size()) {
            // Reading at an explicit offset leaves the descriptor's position alone, so every
            // render starts at the frame's first byte. A read of 0 bytes before the buffer is full
            // means the memory has shrunk, and the run is refused.
            const ssize_t got = ::pread(memoryFd_, frame_.data() + done, frame_.size() - done, off_t(done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += std::size_t(got);
        }
        // True for the first frame of each run, since start and endRun both clear the flag.
        first = !hasFrame_;
        hasFrame_ = true;
    }
    if (target_) target_->receiverDidRender(facts, first);
    return true;
}

void FrameReceiver::closeMemory() {
    if (memoryFd_ >= 0) ::close(memoryFd_);
    memoryFd_ = -1;
}

// The target is told last, when the memory is closed and copyLastFrame already answers false. Once
// termination has begun it is not told at all.
void FrameReceiver::endRun(RunFacts& facts, RunEnd how) {
    rendering_ = false;
    closeMemory();
    {
        std::lock_guard lock(frameMutex_);
        hasFrame_ = false;
    }
    // A player that was killed could not remove its memory.
    if (how == RunEnd::PlayerGone && !terminated_) ::shm_unlink(memoryName(name_).c_str());
    if (target_ && !terminated_) target_->receiverDidEnd(facts, how);
}

}  // namespace handover
