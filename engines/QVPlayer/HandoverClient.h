// The player's end of the frame hand-over (shared/frameHandover/FrameHandover.h): it creates the
// shared memory for one frame, connects to the receiver, starts a run and then hands over each
// frame with a render call. When no receiver takes the run the player plays on without pictures.
// The memory is removed in stop() and in the destructor, so quit and SIGTERM leave nothing.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qvplayer {

class HandoverClient {
public:
    HandoverClient() = default;
    ~HandoverClient() { stop(); }
    HandoverClient(const HandoverClient&) = delete;
    HandoverClient& operator=(const HandoverClient&) = delete;

    // Creates the memory, connects and sends the start call. False, with the reason in `error`,
    // when frames cannot be handed over.
    bool start(const std::string& name, int width, int height, int aspectTimes100, bool bt709, std::string& error);
    bool isStarted() const { return socket_ >= 0; }
    // The order the receiver asked for at the start.
    std::uint32_t pixelFormat() const { return pixelFormat_; }
    std::uint8_t* frame() const { return memory_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Tells the receiver the frame is written; returns once it has been copied. A receiver that
    // went away ends the hand-over.
    void render();
    // Sends the stop call and removes the memory.
    void stop();

private:
    bool call(std::uint32_t which, const std::int32_t* arguments, std::int32_t& result);
    void release();

    std::string memoryName_;
    int socket_ = -1;
    std::uint8_t* memory_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t pixelFormat_ = 0;
};

}  // namespace qvplayer
