// The player's sound and its clock. With a sound device (SDL; SDL_AUDIODRIVER=disk writes what
// it plays to a file), the position is the time of the sample being played; without one the
// sound is dropped and the position runs on the monotonic clock. Either way the position starts
// at the time given to reset() and stands still while paused.
// push(), reset(), setPaused() and position() are called on the main thread; SDL's callback
// runs on SDL's audio thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qvplayer {

class AudioOutput {
public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;
    // The frames the device takes from the queue at a time.
    static constexpr int kBufferFrames = 1024;

    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the sound device (signed 16-bit stereo at kSampleRate); false plays silently.
    bool open();
    bool hasDevice() const { return device_ != 0; }

    // Starts the timeline at `seconds` (a start, a seek, a loop), dropping queued sound.
    void reset(double seconds);
    // Queues interleaved samples that start at `seconds`: sound earlier than the end of what is
    // queued is cut, a gap is filled with silence, so every sample plays at its own time.
    void push(const std::int16_t* samples, int frames, double seconds);
    // Seconds of sound queued and not yet played.
    double queuedSeconds() const;
    void setPaused(bool paused);
    // The playing position in seconds.
    double position() const;
    // 0 to 100.
    void setVolume(double volume) { volume_ = volume; }
    void setMute(bool mute) { mute_ = mute; }

private:
    using Clock = std::chrono::steady_clock;
    static void fill(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> queue_;  // interleaved, played from queueStart_
    std::size_t queueStart_ = 0;
    double baseSeconds_ = 0;
    std::int64_t framesPlayed_ = 0;     // since reset, silence included
    std::int64_t framesAtCallback_ = 0; // framesPlayed_ when the last callback began
    int framesInCallback_ = 0;
    Clock::time_point callbackTime_{};
    bool started_ = false;               // a callback ran since reset
    bool paused_ = true;
    // Without a device:
    Clock::time_point wallStart_{};
    double wallBase_ = 0;

    volatile double volume_ = 100;
    volatile bool mute_ = false;
};

}  // namespace qvplayer
