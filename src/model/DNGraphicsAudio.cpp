#include "model/DNGraphicsAudio.h"

#include <limits>

#include "model/DNParseMediaInfo.h"
#include "model/MediaInfo.h"
#include "platform/foundation/Exception.h"

namespace {

// The length in whole seconds that the media-information library reads; 0 when it cannot.
std::int32_t durationOfFile(const std::string& path) {
    const MediaInfoLibrary& library = MediaInfoLibrary::shared();
    if (!library.isLoaded()) return 0;
    MediaInfo info(library);
    if (!info.isValid() || !info.open(path)) return 0;
    try {
        const double seconds =
            DNParseMediaInfoFloat(info.get(MediaInfoStreamKind::General, 0, "Duration")) / 1000.0;
        if (!(seconds > 0)) return 0;
        if (seconds >= std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(seconds);
    } catch (const platform::Exception&) {
        return 0;  // a duration that is no plain number
    }
}

}  // namespace

std::shared_ptr<DNGraphicsAudio> DNGraphicsAudio::graphicsAudio(const std::string& path) {
    auto track = std::make_shared<DNGraphicsAudio>();
    track->setAudioPath(path);
    track->setAudioDuration(durationOfFile(path));
    return track;
}
