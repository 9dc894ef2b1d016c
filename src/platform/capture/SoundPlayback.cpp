/*
 * Queues captured sound on an SDL output device opened in the constructor; a device number of zero
 * marks failure and turns play() and the destructor into no-ops.
 */
#include "platform/capture/SoundPlayback.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace platform::capture {

SoundPlayback::SoundPlayback(int sampleRate) : sampleRate_(sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        // Balances the successful init here, since the destructor returns early when there is no
        // device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SoundPlayback::~SoundPlayback() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayback::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void SoundPlayback::play(const float* left, const float* right, int count) {
    if (device_ == 0 || count <= 0) return;
    // Half a second in bytes: at 48000 Hz, 48000 * 2 * 4 / 2 = 192000. The check precedes
    // queueing, so the last block accepted may pass it.
    const std::uint32_t limit = static_cast<std::uint32_t>(sampleRate_) * 2 * sizeof(float) / 2;
    if (SDL_GetQueuedAudioSize(device_) > limit) return;
    // Read once, so a concurrent setVolume() cannot change the gain within a block.
    const float gain = volume_;
    std::vector<float> interleaved(static_cast<std::size_t>(count) * 2);
    for (int i = 0; i < count; ++i) {
        interleaved[2 * i] = left[i] * gain;
        interleaved[2 * i + 1] = right[i] * gain;
    }
    SDL_QueueAudio(device_, interleaved.data(),
                   static_cast<std::uint32_t>(interleaved.size() * sizeof(float)));
}

}  // namespace platform::capture
