#include "convertAndProfile/encoder/DNOutputCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/core.h>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNFileArgvBuild.h"
#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"

namespace {

// What a file really holds, as the engine measures it from its packets: seconds from the start of
// its earliest stream; 0 where a length is unknown.
struct MeasuredMedia {
    std::int32_t videoStreams = 0;
    std::int32_t audioStreams = 0;
    double seconds = 0;
    double pictureStart = 0;
    double pictureSeconds = 0;
    double soundStart = 0;
    double soundSeconds = 0;

    double pictureEnd() const { return pictureSeconds > 0 ? pictureStart + pictureSeconds : 0; }
    double soundEnd() const { return soundSeconds > 0 ? soundStart + soundSeconds : 0; }
};

// OutOfTime: the time ran out before the streams were known. StoppedShort: the streams are known,
// but the reading of the packets did not reach the end in time: the lengths are unknown, but for
// the file's own where its container records one.
enum class Reading { Measured, StoppedShort, Unreadable, OutOfTime, NoEngine };

Reading measure(const std::string& path, MeasuredMedia* media) {
    const DNDAZuruzivInterface* engine = DNDAZuruzivEngine();
    if (engine == nullptr) return Reading::NoEngine;
    DNAVMediaInfo record{};
    const int result = engine->measuredMediaInfo(path.c_str(), &record);
    if (result == DNDAZuruzivMediaInfoTimedOut) return Reading::OutOfTime;
    if (result != 0) return Reading::Unreadable;
    media->videoStreams = record.videoStreams;
    media->audioStreams = record.audioStreams;
    media->seconds = static_cast<double>(record.durationMicroseconds) / 1e6;
    media->pictureStart = record.videoStartMicroseconds / 1e6;
    media->pictureSeconds = record.videoDurationMilliseconds / 1000.0;
    media->soundStart = record.audioStartMicroseconds / 1e6;
    media->soundSeconds = record.audioDurationMilliseconds / 1000.0;
    return record.readingTimedOut ? Reading::StoppedShort : Reading::Measured;
}

// The chosen streams of a source, measured as its outputs are; unknown (0) where the engine cannot
// measure it in time: the inspection keeps the sound's length in whole seconds only, and a
// picture's length with or without the time before it, as the container tells it.
struct SourceStreams {
    MeasuredMedia chosen;  // of the chosen picture and sound only
    // A frame of the picture, 0 without one.
    double frameSeconds = 0;
};

SourceStreams sourceStreamsOf(const DNFileNode& file) {
    SourceStreams streams;
    const auto picture = file.selectedVideoTrack();
    if (picture && picture->steadyFps() > 0) streams.frameSeconds = 1.0 / picture->steadyFps();
    MeasuredMedia& media = streams.chosen;
    if (measure(file.path(), &media) != Reading::Measured) return {MeasuredMedia{}, streams.frameSeconds};
    if (!picture) media.pictureSeconds = 0;
    // The engine measures the file's first sound track.
    const auto sound = file.selectedAudioTrack();
    if (!sound || file.audioTracks().empty() || file.audioTracks().front() != sound) media.soundSeconds = 0;
    return streams;
}

// What the builders keep of the source: the trim's span on the file's clock; the whole file
// without a trim.
struct KeptSpan {
    double start = 0;
    double seconds = 0;  // 0 for the whole file
};

KeptSpan keptSpanOf(const DNFileNode& file) {
    const auto& setting = file.setting();
    const auto span = setting ? setting->trimSpan(file.lengthSeconds()) : std::nullopt;
    if (!span) return {};
    return {span->startMilliseconds / 1000.0, span->lengthMilliseconds / 1000.0};
}

// How much of [from, to) of the source the kept span holds; 0 when nothing or unknown.
double keptOf(const KeptSpan& kept, double from, double to) {
    if (to <= from) return 0;
    const double end = kept.seconds > 0 ? std::min(to, kept.start + kept.seconds) : to;
    return std::max(0.0, end - std::max(from, kept.start));
}

// A picture's output: from the file's start (or the trim's) to the end of its last stream.
double pictureOutputSeconds(const KeptSpan& kept, double end) {
    return end > 0 ? keptOf(kept, 0, end) : 0;
}

}  // namespace

DNOutputPromise DNOutputPromiseOf(const DNFileNode& file) {
    if (!file.profile()) return {};
    const DNProfile& profile = *file.profile();
    DNOutputPromise promise;
    promise.video = profile.videoCodec() != nullptr;
    promise.audio = profile.audioCodec() && file.selectedAudioTrack();
    const SourceStreams source = sourceStreamsOf(file);
    const MeasuredMedia& chosen = source.chosen;
    const KeptSpan kept = keptSpanOf(file);
    if (!promise.video) {
        promise.seconds = keptOf(kept, chosen.soundStart, chosen.soundEnd());
        return promise;
    }
    if (!promise.audio) {
        promise.seconds = pictureOutputSeconds(kept, chosen.pictureEnd());
        return promise;
    }
    // Both lengths known, or none held.
    if (chosen.soundEnd() <= 0 || chosen.pictureEnd() <= 0) {
        promise.streamGap = std::numeric_limits<double>::infinity();
        return promise;
    }
    promise.seconds = pictureOutputSeconds(kept, std::max(chosen.pictureEnd(), chosen.soundEnd()));
    // A rate the output rounds the picture to may move its end by a frame or two.
    promise.streamGap = std::fabs(chosen.pictureEnd() - chosen.soundEnd()) + 2 * source.frameSeconds;
    return promise;
}

DNOutputPromise DNJoinMemberPicturePromiseOf(const DNFileNode& member) {
    DNOutputPromise promise;
    promise.video = member.profile() && member.profile()->videoCodec() != nullptr;
    promise.seconds = static_cast<double>(DNJoinMemberMilliseconds(member)) / 1000.0;
    return promise;
}

DNOutputPromise DNJoinedOutputPromiseOf(const DNProfile& profile,
                                        const std::vector<std::shared_ptr<DNFileNode>>& members) {
    DNOutputPromise joined;
    joined.video = profile.videoCodec() != nullptr;
    bool known = true;
    for (const auto& member : members) {
        const bool sound = profile.audioCodec() && member->selectedAudioTrack();
        joined.audio = joined.audio || sound;
        // Each member lasts as its builder makes it, its sound or silence as long as it; in a
        // sound-only join a member lasts its sound, and one without sound the silence made as long
        // as its picture.
        const double seconds = joined.video ? static_cast<double>(DNJoinMemberMilliseconds(*member)) / 1000.0
                               : sound      ? sourceStreamsOf(*member).chosen.soundSeconds
                                            : sourceStreamsOf(*member).chosen.pictureEnd();
        known = known && seconds > 0;
        joined.seconds += seconds;
    }
    // One member of unknown length leaves the join's unknown.
    if (!known) joined.seconds = 0;
    return joined;
}

DNConvertFailure DNCheckConvertedOutput(const std::string& path, const DNOutputPromise& promise) {
    MeasuredMedia output;
    switch (measure(path, &output)) {
        case Reading::NoEngine:
            return {DNFailureEngineMissing, {}};
        case Reading::Unreadable:
            return {DNFailureOutputUnreadable, {}};
        case Reading::OutOfTime:
            DNLog("The output %s could not be read in the time given; it is kept unchecked.", path.c_str());
            return {};
        case Reading::StoppedShort: {
            // Its streams are still held to the promise, and its length where its container records
            // one.
            const std::string held =
                output.seconds > 0
                    ? fmt::format("it is held to the {:.1f} s its container records", output.seconds)
                    : std::string("its length is kept unchecked");
            DNLog("The output %s could not be read to its end in the time given; %s.", path.c_str(),
                  held.c_str());
            break;
        }
        case Reading::Measured:
            break;
    }
    if (output.videoStreams + output.audioStreams == 0) return {DNFailureOutputUnreadable, {}};
    if (promise.video && output.videoStreams == 0) return {DNFailureOutputNoPicture, {}};
    if (promise.audio && output.audioStreams == 0) return {DNFailureOutputNoSound, {}};
    // A file whose length is unknown cannot be held to one: the reading did not reach its end in
    // time, and its container records none.
    if (promise.seconds > 0 && output.seconds > 0 &&
        std::fabs(output.seconds - promise.seconds) > DNOutputLengthTolerance)
        return {DNFailureOutputLength, fmt::format("{:.1f}", output.seconds)};
    // The file lasts its longest stream: a picture squeezed or cut short beside its sound (or the
    // other way round) shows only in where each ends. Only what is missing counts: the one that
    // ends first is held to the promised length (where that is unknown, to the other's end); a
    // stream that runs a few frames past it holds all that was asked.
    const double picture = output.pictureEnd();
    const double sound = output.soundEnd();
    if (promise.video && promise.audio && picture > 0 && sound > 0) {
        const double shorter = std::min(picture, sound);
        const double wanted = promise.seconds > 0 ? promise.seconds : std::max(picture, sound);
        if (wanted - shorter > promise.streamGap + DNOutputStreamTolerance)
            return {DNFailureOutputLength, fmt::format("{:.1f}", shorter)};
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
