#include "model/DNGraphicsAudio.h"

#include <limits>
#include <optional>

#include "model/DNParseMediaInfo.h"
#include "model/MediaInfo.h"
#include "platform/foundation/Exception.h"

namespace {

// The length in whole seconds that the media-information library reads; nothing when the file
// cannot be read or holds no sound with a length.
std::optional<std::int32_t> durationOfFile(const std::string& path) {
    const MediaInfoLibrary& library = MediaInfoLibrary::shared();
    if (!library.isLoaded()) return std::nullopt;
    MediaInfo info(library);
    if (!info.isValid() || !info.open(path) || info.count(MediaInfoStreamKind::Audio) == 0)
        return std::nullopt;
    try {
        const double seconds =
            DNParseMediaInfoFloat(info.get(MediaInfoStreamKind::General, 0, "Duration")) / 1000.0;
        if (!(seconds > 0)) return std::nullopt;
        if (seconds >= std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(seconds);
    } catch (const platform::Exception&) {
        return std::nullopt;  // a duration that is no plain number
    }
}

}  // namespace

std::shared_ptr<DNGraphicsAudio> DNGraphicsAudio::graphicsAudio(const std::string& path) {
    auto track = std::make_shared<DNGraphicsAudio>();
    track->setAudioPath(path);
    track->setAudioDuration(durationOfFile(path).value_or(0));
    return track;
}

std::shared_ptr<DNGraphicsAudio> DNGraphicsAudio::readableGraphicsAudio(const std::string& path) {
    const std::optional<std::int32_t> seconds = durationOfFile(path);
    if (!seconds) return nullptr;
    auto track = std::make_shared<DNGraphicsAudio>();
    track->setAudioPath(path);
    track->setAudioDuration(*seconds);
    return track;
}
