// DNGraphicsAudio: one background music file of a photo slideshow, with its length. Made on the
// thread that adds the music and used on the main thread afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class DNGraphicsAudio : public platform::Object {
public:
    DNGraphicsAudio() = default;

    // A track for the file, its length read from the file (0 when that cannot be read).
    static std::shared_ptr<DNGraphicsAudio> graphicsAudio(const std::string& path);
    // The same for a file that holds sound of a known length; null for any other file, which the
    // renderer could not use.
    static std::shared_ptr<DNGraphicsAudio> readableGraphicsAudio(const std::string& path);

    const std::string& audioPath() const { return audioPath_; }
    void setAudioPath(std::string path) { audioPath_ = std::move(path); }
    // Whole seconds.
    std::int32_t audioDuration() const { return audioDuration_; }
    void setAudioDuration(std::int32_t seconds) { audioDuration_ = seconds; }

private:
    std::string audioPath_;
    std::int32_t audioDuration_ = 0;
};
