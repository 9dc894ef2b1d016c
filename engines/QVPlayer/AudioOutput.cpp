/*
 * Plays queued samples through an SDL callback and derives the playing position from the frames
 * that callback has taken. push() places samples on a timeline counted in frames from the time
 * given to reset(), and fill() consumes them on SDL's thread; mutex_ guards the queue and the
 * counters they share. Between callbacks position() estimates from the time elapsed, and without a
 * device it runs on wall time instead.
 */
#include "AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvplayer {

AudioOutput::~AudioOutput() {
    if (device_) {
        // Closing the device ends the callbacks, which use this object's queue and mutex, before
        // those members are destroyed.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool AudioOutput::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    wanted.samples = kBufferFrames;
    wanted.callback = &AudioOutput::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // Allowing no changes makes SDL convert to the hardware's format itself, so fill() can count
    // on 16-bit stereo. SDL opens the device paused, which agrees with paused_ starting as true.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void AudioOutput::reset(double seconds) {
    std::lock_guard lock(mutex_);
    queue_.clear();
    queueStart_ = 0;
    baseSeconds_ = seconds;
    framesPlayed_ = 0;
    framesAtCallback_ = 0;
    framesInCallback_ = 0;
    started_ = false;
    wallBase_ = seconds;
    wallStart_ = Clock::now();
}

void AudioOutput::push(const std::int16_t* samples, int frames, double seconds) {
    if (!device_ || frames <= 0) return;
    std::lock_guard lock(mutex_);
    // Both values are frame numbers since reset(). With 48000 frames played and 4800 queued the
    // queue ends at 52800: sound for 1.2 s (57600, base 0) gets 4800 frames of silence before it,
    // sound for 1.05 s (50400) loses its first 2400.
    const std::int64_t queuedEnd = framesPlayed_ + std::int64_t((queue_.size() - queueStart_) / kChannels);
    const std::int64_t wantedAt = std::llround((seconds - baseSeconds_) * kSampleRate);
    std::int64_t skip = 0;
    if (wantedAt > queuedEnd) {
        queue_.insert(queue_.end(), std::size_t(wantedAt - queuedEnd) * kChannels, 0);
    } else {
        // Capped at the block's length, so a block that is late as a whole adds nothing.
        skip = std::min<std::int64_t>(queuedEnd - wantedAt, frames);
    }
    queue_.insert(queue_.end(), samples + skip * kChannels, samples + std::int64_t(frames) * kChannels);
    // Played samples are dropped only after about a million (some 11 s), as erasing moves all that
    // remain.
    if (queueStart_ > (1u << 20)) {
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(queueStart_));
        queueStart_ = 0;
    }
}

double AudioOutput::queuedSeconds() const {
    std::lock_guard lock(mutex_);
    return double(queue_.size() - queueStart_) / kChannels / kSampleRate;
}

void AudioOutput::setPaused(bool paused) {
    {
        std::lock_guard lock(mutex_);
        // A repeated pause must end here, or the same stretch of wall time would be added twice.
        if (paused == paused_) return;
        if (paused) {
            wallBase_ += std::chrono::duration<double>(Clock::now() - wallStart_).count();
        } else {
            wallStart_ = Clock::now();
        }
        paused_ = paused;
        // The callback's time no longer runs while paused; it starts again at the next callback.
        started_ = false;
        framesAtCallback_ = framesPlayed_;
    }
    // Called with mutex_ released: SDL takes its device lock here and also holds it while fill()
    // waits for mutex_, so holding both could deadlock.
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

double AudioOutput::position() const {
    std::lock_guard lock(mutex_);
    if (!device_) {
        if (paused_) return wallBase_;
        return wallBase_ + std::chrono::duration<double>(Clock::now() - wallStart_).count();
    }
    double frames = double(framesAtCallback_);
    if (started_ && !paused_) {
        const double since = std::chrono::duration<double>(Clock::now() - callbackTime_).count();
        // The estimate stops at the end of the buffer handed over: 10 ms after a callback adds 480
        // frames, 50 ms adds 1024 and not 2400.
        frames += std::min(since * kSampleRate, double(framesInCallback_));
    }
    return baseSeconds_ + frames / kSampleRate;
}

void AudioOutput::fill(void* opaque, std::uint8_t* stream, int length) {
    auto* self = static_cast<AudioOutput*>(opaque);
    const int frames = length / int(sizeof(std::int16_t) * kChannels);
    // SDL mixes into what the stream already holds, so it starts as silence; whatever the queue
    // cannot fill stays silent.
    std::memset(stream, 0, std::size_t(length));
    std::lock_guard lock(self->mutex_);
    const std::size_t available = (self->queue_.size() - self->queueStart_) / kChannels;
    const std::size_t taken = std::min<std::size_t>(available, std::size_t(frames));
    // Scales 0 to 100 onto SDL's 0 to 128, so 50 gives 64. Muted samples are still taken from the
    // queue below, which keeps sound and clock in step.
    const int volume = self->mute_ ? 0 : int(std::lround(std::clamp(double(self->volume_), 0.0, 100.0) * SDL_MIX_MAXVOLUME / 100));
    if (taken > 0 && volume > 0)
        SDL_MixAudioFormat(stream, reinterpret_cast<const std::uint8_t*>(self->queue_.data() + self->queueStart_),
                           AUDIO_S16SYS, std::uint32_t(taken * kChannels * sizeof(std::int16_t)), volume);
    self->queueStart_ += taken * kChannels;
    // Silence counts as time, so that the picture goes on when the sound runs short; push()
    // makes up for it by cutting the sound that arrives late.
    self->framesAtCallback_ = self->framesPlayed_;
    // Added only after framesAtCallback_ has kept the old count, the frame at which this buffer
    // starts.
    self->framesPlayed_ += frames;
    self->framesInCallback_ = frames;
    self->callbackTime_ = Clock::now();
    self->started_ = true;
}

}  // namespace qvplayer
