// Helpers of the player program's tests: the clips, the built program, and one run of it with a
// frame receiver in the test process that records every frame and output line with its time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Task.h"
#include "shared/frameHandover/FrameReceiver.h"

namespace qvplayer::testing {

using Clock = std::chrono::steady_clock;

// A clip that make-player-media.sh makes; the fixture DVD's folder.
std::string media(const std::string& name);
std::string dvdFolder();
std::string playerPath();
// A hand-over name no other run uses.
std::string uniqueHandoverName();
bool memoryExists(const std::string& handoverName);

struct ReceivedFrame {
    Clock::time_point time;
    handover::RunFacts facts;
    std::vector<std::uint8_t> bytes;  // kept when the run keeps frames
    double meanLuma = 0;
};

struct OutputLine {
    Clock::time_point time;
    std::string text;
};

// One run of the player with the main preview's arguments after `arguments`, a receiver under a
// fresh name, and the working folder `workingFolder` (the test's temporary folder when empty).
class PlayerRun : public handover::FrameReceiver::Target {
public:
    struct Settings {
        bool keepFrames = true;
        std::uint32_t pixelFormat = 0;  // 0: the receiver's default
        std::string workingFolder;
        std::map<std::string, std::string> environment;
        bool previewArguments = true;  // append "-osdlevel 0 -ao coreaudio -vf screenshot -vo ..."
        // Called on the receiver thread for each frame, right after it was copied.
        std::function<void(const ReceivedFrame&)> onFrame;
    };

    PlayerRun(std::vector<std::string> arguments, Settings settings);
    PlayerRun(std::vector<std::string> arguments) : PlayerRun(std::move(arguments), Settings{}) {}
    ~PlayerRun() override;

    void send(const std::string& command);
    // Waits up to `seconds` for a line that `matches`; false on time out.
    bool waitForLine(const std::function<bool(const std::string&)>& matches, double seconds = 10);
    bool waitForFrames(std::size_t count, double seconds = 10);
    // Waits for the process to end (at most `seconds`, then kills it): the exit status, -1 when killed.
    int waitForExit(double seconds = 20);
    void terminate() { task_.terminate(); }
    void kill() { task_.kill(); }

    const std::string& name() const { return name_; }
    std::vector<ReceivedFrame> frames() const;
    std::vector<OutputLine> lines() const;
    int starts() const;
    // Runs the player ended with its stop call.
    int ends() const;
    // Runs that ended otherwise.
    int brokenEnds() const;
    const handover::FrameReceiver& receiver() const { return *receiver_; }

    void receiverWillStart(const handover::RunFacts&) override;
    void receiverDidRender(const handover::RunFacts&, bool first) override;
    void receiverDidEnd(const handover::RunFacts&, handover::RunEnd how) override;

private:
    Settings settings_;
    std::string name_;
    std::unique_ptr<handover::FrameReceiver> receiver_;
    platform::Task task_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ReceivedFrame> frames_;
    std::vector<OutputLine> lines_;
    int starts_ = 0;
    int ends_ = 0;
    int brokenEnds_ = 0;
    bool exited_ = false;
};

// The Y of the pixel at (x, y) of a packed 4:2:2 frame, and its Cb and Cr.
struct Pixel {
    int y = 0, cb = 0, cr = 0;
};
Pixel pixelAt(const ReceivedFrame& frame, int x, int y);
// The frame number that numbered.mp4 shows in its eight columns.
int frameNumber(const ReceivedFrame& frame);
// The same of a screenshot the player saved; -1 when it cannot be read.
int screenshotFrameNumber(const std::string& path);

// A status line read as the preview driver reads it: the position and the cache fill, or false
// when the line is not a status line.
bool readStatusLine(const std::string& line, double& position, int& cacheFill);

}  // namespace qvplayer::testing
