// platform::capture::SoundPlayback: plays captured sound back through the computer's output (SDL2)
// at a volume, so the user hears what is recorded. Without an output device it stays silent and
// says so through isSilent(). At most half a second waits to be played: sound that arrives
// faster is dropped rather than heard late. play() may be called from any one thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::capture {

class SoundPlayback {
public:
    explicit SoundPlayback(int sampleRate);
    ~SoundPlayback();
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    // 0 (silent) to 1.
    void setVolume(float volume);
    float volume() const { return volume_; }
    bool isSilent() const { return device_ == 0; }
    // Two planar float channels.
    void play(const float* left, const float* right, int count);

private:
    std::uint32_t device_ = 0;
    int sampleRate_;
    std::atomic<float> volume_{0.5f};
};

}  // namespace platform::capture
