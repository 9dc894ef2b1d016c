// FrameReceiver: the receiving end of the frame hand-over (FrameHandover.h). It listens on the
// socket of its hand-over name from a thread of its own, serves one player at a time, opens the
// player's shared memory at the start call, reads every frame out of it on render and tells its
// target. Frames are read, never mapped: memory the player shrinks mid-run gives a short read,
// where a mapping would fault.
// A run is one start to its end: the player's stop, the player's socket closing (a killed player;
// the receiver then removes the memory the player left), a new start, the player refused, or
// terminateConnection(). Each run ends exactly once.
// A player is refused, and its connection closed, for a start the receiver cannot draw (anything
// but whole 4:2:2 frames of 2 bytes a pixel) or memory that does not hold the announced frame.
// The target's operations run on the receiver thread, in the order of the calls; after
// terminateConnection() returns none runs any more. Other operations may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shared/frameHandover/FrameHandover.h"

namespace handover {

struct RunFacts {
    int width = 0;
    int height = 0;
    int bytesPerPixel = 0;
    float aspect = 0;              // display aspect as the player gave it, divided by 100
    std::uint32_t pixelFormat = 0; // the order the frames come in
    ColourMatrix colourMatrix = ColourMatrix::BT601;
    std::uint64_t run = 0;         // counts the receiver's runs from 1
};

// How a run ended.
enum class RunEnd { Stopped, PlayerGone, Restarted, Refused };

class FrameReceiver {
public:
    class Target {
    public:
        virtual ~Target() = default;
        // A start call mapped the frame memory; frames follow.
        virtual void receiverWillStart(const RunFacts&) {}
        // A frame was copied; `first` for the first frame of the run.
        virtual void receiverDidRender(const RunFacts&, bool /*first*/) {}
        // The run ended: the player's stop, the player gone without one, or a new start.
        virtual void receiverDidEnd(const RunFacts&, RunEnd) {}
        // The player was refused, for `reason` (words for the user); a run going on ended first.
        virtual void receiverDidRefusePlayer(const std::string& /*reason*/) {}
    };

    // Listens at once; isListening() says whether it could.
    FrameReceiver(std::string name, Target* target);
    ~FrameReceiver();
    FrameReceiver(const FrameReceiver&) = delete;
    FrameReceiver& operator=(const FrameReceiver&) = delete;

    const std::string& name() const { return name_; }
    bool isListening() const { return listenFd_ >= 0; }
    // Why the receiver does not listen.
    const std::string& error() const { return error_; }

    // kPixelFormatYUVS (the default) or kPixelFormat2VUY; the order asked at the next start.
    void setPixFormat(std::uint32_t format) { pixelFormat_ = format; }
    bool isRendering() const { return rendering_; }

    // Whether copyLastFrame() gives the last frame (the default). A target that reads each frame
    // in receiverDidRender, from renderingFrame(), needs none.
    void setCopiesFrames(bool copies) { copiesFrames_ = copies; }
    // The last frame read in this run, with its facts; false when none (or none is given).
    bool copyLastFrame(std::vector<std::uint8_t>& into, RunFacts& facts) const;
    // The frame just read: only inside receiverDidRender, on the receiver thread; it holds
    // frameBytes() of the run's facts.
    const std::uint8_t* renderingFrame() const { return frame_.data(); }

    // Ends the thread at once and unmaps; no target operation runs after it returns.
    void terminateConnection();

private:
    void serve();
    void serveClient(int client);
    // Empty when the run started, else why the player is refused.
    std::string start(const std::int32_t* arguments, RunFacts& facts);
    bool render(const RunFacts& facts);
    void endRun(RunFacts& facts, RunEnd how);
    void closeMemory();

    std::string name_;
    Target* target_;
    std::string error_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::string socketPath_;
    std::atomic<std::uint32_t> pixelFormat_;
    std::atomic<bool> rendering_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> copiesFrames_{true};
    std::uint64_t runs_ = 0;

    // The player's memory in the current run (receiver thread only).
    int memoryFd_ = -1;

    // Written on the receiver thread only, under the lock.
    mutable std::mutex frameMutex_;
    std::vector<std::uint8_t> frame_;
    RunFacts frameFacts_;
    bool hasFrame_ = false;

    std::thread thread_;
};

}  // namespace handover
