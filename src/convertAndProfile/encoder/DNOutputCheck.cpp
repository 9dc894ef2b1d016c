#include "convertAndProfile/encoder/DNOutputCheck.h"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"

namespace {

double pictureSeconds(const DNFileNode& file) {
    const auto track = file.selectedVideoTrack();
    return track ? track->duration() : 0;
}

// The streams a file of the profile holds; the length is the file's whole length.
DNOutputPromise wholePromiseOf(const DNFileNode& file, const DNProfile& profile) {
    DNOutputPromise promise;
    promise.video = profile.videoCodec() != nullptr;
    const auto sound = profile.audioCodec() ? file.selectedAudioTrack() : nullptr;
    promise.audio = sound != nullptr;
    const double soundSeconds = sound ? sound->duration() : 0;
    // A file runs as long as its longest stream; a sound-only output as long as the sound.
    promise.seconds =
        !promise.video && soundSeconds > 0 ? soundSeconds : std::max(pictureSeconds(file), soundSeconds);
    // The inspection gives the sound's length in whole seconds, the fraction cut off; a sound
    // whose length it did not learn is not held to the picture's.
    if (promise.video && promise.audio)
        promise.streamGap =
            soundSeconds > 0 ? std::fabs(soundSeconds - pictureSeconds(file)) + 1.0 : promise.seconds;
    return promise;
}

}  // namespace

DNOutputPromise DNOutputPromiseOf(const DNFileNode& file) {
    if (!file.profile()) return {};
    DNOutputPromise promise = wholePromiseOf(file, *file.profile());
    // The builders place the trim by the picture's length, and leave it out without one.
    const double picture = pictureSeconds(file);
    const auto& setting = file.setting();
    if (const auto span = setting && picture > 0 ? setting->trimSpan(picture) : std::nullopt) {
        const double start = span->startMilliseconds / 1000.0;
        const double length = span->lengthMilliseconds / 1000.0;
        promise.seconds = std::max(0.0, std::min(length, promise.seconds - start));
    }
    return promise;
}

DNOutputPromise DNJoinedOutputPromiseOf(const DNProfile& profile,
                                        const std::vector<std::shared_ptr<DNFileNode>>& members) {
    DNOutputPromise joined;
    joined.video = profile.videoCodec() != nullptr;
    for (const auto& member : members) {
        const DNOutputPromise part = wholePromiseOf(*member, profile);
        joined.audio = joined.audio || part.audio;
        // Each member's sound, or silence, lasts its picture; a member without a picture its sound.
        const double seconds = joined.video && pictureSeconds(*member) > 0 ? pictureSeconds(*member) : part.seconds;
        joined.seconds += seconds;
    }
    return joined;
}

DNConvertFailure DNCheckConvertedOutput(const std::string& path, const DNOutputPromise& promise) {
    const DNDAZuruzivInterface* engine = DNDAZuruzivEngine();
    if (engine == nullptr) return {DNFailureEngineMissing, {}};
    DNAVMediaInfo record{};
    if (engine->mediaInfo(path.c_str(), &record) != 0 || record.videoStreams + record.audioStreams == 0)
        return {DNFailureOutputUnreadable, {}};
    if (promise.video && record.videoStreams == 0) return {DNFailureOutputNoPicture, {}};
    if (promise.audio && record.audioStreams == 0) return {DNFailureOutputNoSound, {}};
    // A file whose length is unknown cannot be held to one: its container does not tell it, or a
    // raw stream could not be read to its end in time (the engine never gives a length guessed
    // from the bitrate).
    if (promise.seconds > 0 && record.durationMicroseconds > 0) {
        const double seconds = static_cast<double>(record.durationMicroseconds) / 1e6;
        if (seconds < promise.seconds - DNOutputLengthTolerance ||
            seconds > promise.seconds + DNOutputLengthTolerance)
            return {DNFailureOutputLength, fmt::format("{:.1f}", seconds)};
    }
    // The container lasts its longest stream: a picture squeezed or cut short beside its sound
    // (or the other way round) shows only in the streams' own lengths.
    const double picture = record.videoDurationMilliseconds / 1000.0;
    const double sound = record.audioDurationMilliseconds / 1000.0;
    if (promise.video && promise.audio && picture > 0 && sound > 0 &&
        std::fabs(picture - sound) > promise.streamGap + DNOutputStreamTolerance) {
        // The one further from the promised length is the one that strays.
        const double stray =
            promise.seconds > 0 && std::fabs(sound - promise.seconds) > std::fabs(picture - promise.seconds)
                ? sound
                : picture;
        return {DNFailureOutputLength, fmt::format("{:.1f}", stray)};
    }
    return {};
}

DNConvertFailure DNSettleConvertedOutput(const std::string& path, const DNOutputPromise& promise,
                                         bool existedBefore) {
    DNConvertFailure failure = DNCheckConvertedOutput(path, promise);
    if (failure.empty()) return failure;
    DNLog("The output %s is not what was promised (picture %s, sound %s, %.1f s): %s", path.c_str(),
          promise.video ? "yes" : "no", promise.audio ? "yes" : "no", promise.seconds,
          DNFilledFormat(failure.reason, {failure.detail}).c_str());
    if (existedBefore) {
        DNLog("%s was there before the conversion, so it is left as it is.", path.c_str());
    } else if (platform::FileManager::fileExists(path)) {
        platform::FileManager::removeItem(path);
        DNLog("The broken output %s was removed.", path.c_str());
    }
    return failure;
}
