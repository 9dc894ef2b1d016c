/*
 * Runs the built player as a child process and records what comes back from it, so that tests can
 * wait on it and inspect it afterwards. A run opens its receiver under a fresh name, then launches
 * the player with that name among its arguments. Output lines, process exit and receiver callbacks
 * fill state guarded by one mutex and signal one condition variable, on which the wait methods
 * sleep. The free functions build fixtures on first use and turn pixels, screenshots and status
 * lines into values to compare.
 */
#include "PlayerTestSupport.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "playerModel/QVPlayerOutputLine.h"
#include "shared/frameHandover/FrameHandover.h"

namespace qvplayer::testing {

std::string media(const std::string& name) {
    static std::once_flag made;
    // If the script fails, the exception leaves the flag unset, so the next call runs the script
    // again.
    std::call_once(made, [] {
        const std::string command = std::string("'") + PLAYER_FIXTURE_SCRIPT + "' '" + PLAYER_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    });
    return std::string(PLAYER_FIXTURE_DIR) + "/" + name;
}

std::string dvdFolder() {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("DVD fixture script failed");
    });
    return std::string(DVD_FIXTURE_DIR) + "/TINYDVD";
}

std::string playerPath() { return std::string(VANTREL_TEST_BUNDLE_DIR) + "/Contents/fws/QVPlayer"; }

std::string uniqueHandoverName() {
    static std::atomic<int> counter{0};
    // The process id keeps test processes running side by side apart, and the counter keeps the
    // runs within one process apart.
    return "player-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

bool memoryExists(const std::string& handoverName) {
    // Without O_CREAT the check cannot bring the memory into being itself. Any failure to open
    // counts as absent.
    const int fd = ::shm_open(handover::memoryName(handoverName).c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

PlayerRun::PlayerRun(std::vector<std::string> arguments, Settings settings)
    : settings_(std::move(settings)), name_(uniqueHandoverName()) {
    // The receiver must be listening before the player is launched below, since the player is
    // given its name.
    receiver_ = std::make_unique<handover::FrameReceiver>(name_, this);
    if (!receiver_->isListening()) throw std::runtime_error(receiver_->error());
    if (settings_.pixelFormat) receiver_->setPixFormat(settings_.pixelFormat);
    if (settings_.previewArguments) {
        // The trailing "-vo" takes the argument pushed next as its value, so nothing may be added
        // between them.
        for (const char* word : {"-osdlevel", "0", "-ao", "coreaudio", "-vf", "screenshot", "-vo"})
            arguments.emplace_back(word);
        arguments.push_back("corevideo:shared_buffer:buffer_name=\"" + name_ + "\"");
        arguments.emplace_back("-volume");
        arguments.emplace_back("100.00");
    }
    task_.setLaunchPath(playerPath());
    task_.setArguments(std::move(arguments));
    const char* tmp = std::getenv("TMPDIR");
    task_.setCurrentDirectoryPath(settings_.workingFolder.empty() ? std::string(tmp ? tmp : "/tmp")
                                                                  : settings_.workingFolder);
    task_.setEnvironment(settings_.environment);
    task_.setOutputLineHandler([this](const std::string& line, bool isError) {
        if (isError) return;
        std::lock_guard lock(mutex_);
        lines_.push_back({Clock::now(), line});
        changed_.notify_all();
    });
    task_.setTerminationHandler([this](int, platform::Task::TerminationReason) {
        std::lock_guard lock(mutex_);
        exited_ = true;
        changed_.notify_all();
    });
    // Launched last, once both handlers are set, so that neither early output nor a quick exit is
    // missed.
    if (!task_.launch()) throw std::runtime_error(task_.launchError());
}

PlayerRun::~PlayerRun() {
    if (task_.isRunning()) task_.kill();
    task_.waitUntilExit();
    // receiver_ is declared before mutex_ and frames_, so it is destroyed after them. The
    // connection is ended here, while the members its callbacks use still exist.
    receiver_->terminateConnection();
}

void PlayerRun::send(const std::string& command) { task_.writeToStandardInput(command); }

bool PlayerRun::waitForLine(const std::function<bool(const std::string&)>& matches, double seconds) {
    std::unique_lock lock(mutex_);
    // The scan starts at the run's first line, so a line printed before this call matches too,
    // even one an earlier call found. Within a call each line is tested once. `matches` runs with
    // mutex_ held and must not call lines() or frames().
    std::size_t seen = 0;
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (; seen < lines_.size(); ++seen)
            if (matches(lines_[seen].text)) return true;
        return false;
    });
}

bool PlayerRun::waitForFrames(std::size_t count, double seconds) {
    std::unique_lock lock(mutex_);
    // The count is the total since the run began; a caller wanting more frames adds to
    // frames().size().
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return frames_.size() >= count; });
}

int PlayerRun::waitForExit(double seconds) {
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return exited_; })) {
            // The termination handler takes mutex_, so the lock is given up before killing and
            // waiting.
            lock.unlock();
            task_.kill();
            task_.waitUntilExit();
            return -1;
        }
    }
    task_.waitUntilExit();
    // A player ended by a signal gives -1, the same as one that timed out.
    return task_.terminationReason() == platform::Task::TerminationReason::Exit ? task_.terminationStatus() : -1;
}

std::vector<ReceivedFrame> PlayerRun::frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<OutputLine> PlayerRun::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

int PlayerRun::brokenEnds() const {
    std::lock_guard lock(mutex_);
    return brokenEnds_;
}

int PlayerRun::starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
}

int PlayerRun::ends() const {
    std::lock_guard lock(mutex_);
    return ends_;
}

void PlayerRun::receiverWillStart(const handover::RunFacts&) {
    std::lock_guard lock(mutex_);
    ++starts_;
    changed_.notify_all();
}

void PlayerRun::receiverDidRender(const handover::RunFacts&, bool) {
    ReceivedFrame frame;
    frame.time = Clock::now();
    std::vector<std::uint8_t> bytes;
    // A frame that cannot be copied is not recorded and wakes no waiter.
    if (!receiver_->copyLastFrame(bytes, frame.facts)) return;
    std::uint64_t luma = 0;
    const bool cbFirst = frame.facts.pixelFormat == handover::kPixelFormat2VUY;
    // Luma is every second byte: from byte 1 when Cb comes first (Cb Y Cr Y), otherwise from byte
    // 0 (Y Cb Y Cr). A 64x48 frame has 6144 bytes, so the sum is divided by 3072.
    for (std::size_t i = cbFirst ? 1 : 0; i < bytes.size(); i += 2) luma += bytes[i];
    frame.meanLuma = bytes.empty() ? 0 : double(luma) / double(bytes.size() / 2);
    if (settings_.keepFrames) frame.bytes = std::move(bytes);
    // Called before the lock is taken, so the callback may use the run's accessors; this frame is
    // not among frames() yet. Its bytes are empty when keepFrames is off.
    if (settings_.onFrame) settings_.onFrame(frame);
    std::lock_guard lock(mutex_);
    frames_.push_back(std::move(frame));
    changed_.notify_all();
}

void PlayerRun::receiverDidEnd(const handover::RunFacts&, handover::RunEnd how) {
    std::lock_guard lock(mutex_);
    ++(how == handover::RunEnd::Stopped ? ends_ : brokenEnds_);
    changed_.notify_all();
}

Pixel pixelAt(const ReceivedFrame& frame, int x, int y) {
    // Two neighbouring pixels share four bytes, so x is rounded down to even to find the pair.
    // With width 64, (11, 10) gives (640 + 10) * 2 = 1300, and in 2vuy its luma is byte 1303. Rows
    // are taken as unpadded, and the frame must have kept its bytes.
    const std::size_t pair = (std::size_t(y) * std::size_t(frame.facts.width) + std::size_t(x & ~1)) * 2;
    const std::uint8_t* p = frame.bytes.data() + pair;
    if (frame.facts.pixelFormat == handover::kPixelFormat2VUY) return {p[(x & 1) ? 3 : 1], p[0], p[2]};
    return {p[(x & 1) ? 2 : 0], p[1], p[3]};
}

int frameNumber(const ReceivedFrame& frame) {
    int number = 0;
    // Each column is 8 pixels wide and sampled at its centre, the lowest bit leftmost. Frame 150 =
    // 128 + 16 + 4 + 2 is bright at x = 12, 20, 36 and 60.
    for (int bit = 0; bit < 8; ++bit)
        if (pixelAt(frame, bit * 8 + 4, frame.facts.height / 2).y > 128) number |= 1 << bit;
    return number;
}

int screenshotFrameNumber(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return -1;
    const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    int number = -1;
    // The chain stops at the first step that fails, leaving -1. Only RGB24 is accepted because the
    // loop below steps three bytes a pixel.
    if (decoder && avcodec_parameters_to_context(decoder, format->streams[0]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0 && av_read_frame(format, packet) >= 0 &&
        avcodec_send_packet(decoder, packet) >= 0 && avcodec_receive_frame(decoder, picture) >= 0 &&
        picture->format == AV_PIX_FMT_RGB24) {
        number = 0;
        // linesize may include padding, so the middle row is found through it and not through the
        // width.
        const std::uint8_t* row = picture->data[0] + picture->linesize[0] * (picture->height / 2);
        for (int bit = 0; bit < 8; ++bit)
            if (row[(bit * 8 + 4) * 3] > 128) number |= 1 << bit;
    }
    // These calls accept null pointers, so failed and successful reads share one clean-up.
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return number;
}

bool readStatusLine(const std::string& line, double& position, int& cacheFill) {
    const QVPlayerOutputLine read = QVPlayerReadOutputLine(line);
    // On false, position and cacheFill keep the caller's values.
    if (read.kind != QVPlayerOutputLine::Kind::Status) return false;
    position = read.position;
    cacheFill = read.cacheFill;
    return true;
}

}  // namespace qvplayer::testing
