// Media file inspection: the facts of a file read through the media-information library, checked
// against the general converter engine's stream counts, and the subtitle files lying beside it.
// Runs on the file loader's thread, one file at a time.
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "model/DNFileNode.h"
#include "model/DNGeneralEngineMediaInfo.h"
#include "model/DNParseMediaInfo.h"
#include "model/DNTExtSubtitle.h"
#include "model/MediaInfo.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/FileManager.h"

namespace {

using Kind = MediaInfoStreamKind;

std::mutex thumbnailQueueLock;
// Guarded by thumbnailQueueLock: installed on the main thread, used by the loader's threads.
DNFileNode::ThumbnailQueue& thumbnailQueue() {
    static DNFileNode::ThumbnailQueue queue;
    return queue;
}

std::int32_t streamCount(const MediaInfo& info, Kind kind) {
    std::size_t count = info.count(kind);
    return count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(count);
}

std::int32_t bitRateMode(const std::string& text) {
    if (text == "VBR" || text == "vbr") return 2;
    if (text == "CBR" || text == "cbr") return 1;
    return 0;
}

// A number as the library writes it ("270.000", "1.422"); NaN for an empty or other text.
double numberOrNaN(const std::string& text) {
    if (text.empty()) return std::nan("");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() ? value : std::nan("");
}

// The pixel aspect the file states, else the one its display aspect implies for the frame; values
// within half a percent of square are rounding and count as square.
double sampleAspect(const std::string& pixelAspect, const std::string& displayAspect, std::int32_t width,
                    std::int32_t height) {
    double value = numberOrNaN(pixelAspect);
    if (!(value > 0) && width > 0 && height > 0) value = numberOrNaN(displayAspect) * height / width;
    return std::fabs(value - 1) < 0.005 ? 1 : value;
}

std::string audioCodecName(const std::string& codec) {
    if (codec.empty()) return "undef";
    if (codec == "MPA1L3" || codec == "MPA2L3") return "MP3";
    if (codec == "MPA1L2") return "MP2";
    if (codec == "161") return "WMA";
    if (codec == "A_AAC/MPEG4/LC") return "AAC";
    return codec;
}

// Case-insensitive match in which '*' stands for any run of characters and '?' for one.
bool likeIgnoringCase(const std::string& text, const std::string& pattern) {
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(text).foldCase();
    icu::UnicodeString wildcard = icu::UnicodeString::fromUTF8(pattern).foldCase();
    std::u32string s, p;
    for (int32_t i = 0; i < folded.length(); i = folded.moveIndex32(i, 1)) s.push_back(folded.char32At(i));
    for (int32_t i = 0; i < wildcard.length(); i = wildcard.moveIndex32(i, 1))
        p.push_back(wildcard.char32At(i));
    std::size_t si = 0, pi = 0, starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == U'*') {
            starP = pi++;
            starS = si;
        } else if (starP != std::u32string::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

// A length as the library writes its own: the two largest units from the first that is not zero
// ("500 ms", "40 s 0 ms", "1 min 40 s", "1 h 2 min").
std::string libraryLengthText(std::int64_t milliseconds) {
    const std::int64_t parts[] = {milliseconds / 3600000, milliseconds / 60000 % 60, milliseconds / 1000 % 60,
                                  milliseconds % 1000};
    const char* const units[] = {"h", "min", "s", "ms"};
    std::size_t first = 0;
    while (first < 3 && parts[first] == 0) ++first;
    std::string text = std::to_string(parts[first]) + " " + units[first];
    if (first < 3) text += " " + std::to_string(parts[first + 1]) + " " + units[first + 1];
    return text;
}

// The picture's length as the engine measured it, which the list shows, and its text for the
// information window.
void takeLength(DNTVideo& picture, std::int32_t milliseconds) {
    picture.setDuration(milliseconds / 1000.0f);
    picture.setDurationString(libraryLengthText(milliseconds));
}

// The library reckons a picture's rate, if at all, from the length it gave: where the engine's
// length replaces that, the rate is the file's size over it, less the sound's known rates.
void rateFromSize(DNTVideo& picture, const std::string& path, const DNFileNode::AudioTracks& sounds) {
    const auto bytes = platform::FileManager::fileSize(path);
    if (!bytes || picture.duration() <= 0) return;
    double bitsPerSecond = static_cast<double>(*bytes) * 8 / picture.duration();
    for (const auto& sound : sounds)
        if (sound) bitsPerSecond -= sound->bitRate();
    picture.setBitRate(bitsPerSecond >= 1 ? static_cast<std::int32_t>(std::lround(bitsPerSecond)) : 0);
}

// The library times a transport stream's picture up to a frame short of its last frame's end
// (4.98 s for 125 frames at 25 fps, which a row shows as 00:00:04); the engine times it to that
// end. Lengths a second or more apart mean that one of the two lost the stream's clock, and the
// library's stays unless it has none.
void completeTransportStreamLength(DNTVideo& picture, std::int32_t engineMilliseconds) {
    const double library = picture.duration(), engine = engineMilliseconds / 1000.0;
    if (engine > library && (library <= 0 || engine < library + 1.0)) takeLength(picture, engineMilliseconds);
}

// Where the container records no length (a WebM written as it goes, a camera's raw H.264
// stream), the library gives none or a guess (half a raw H.264 stream's, read at its field rate),
// and the engine measures the stream from its packets. Where the file's clock jumps, the library
// times it from its first timestamp to its last (two recordings joined give the length of one),
// and the engine across the jumps.
bool takesEngineLength(float libraryLength, std::int32_t engineMilliseconds,
                       const DNEngineStreamCounts& counts) {
    return engineMilliseconds > 0 && (counts.lengthsMeasured || counts.clockJumps || libraryLength <= 0);
}

// Each track's place among the engine's streams of its kind, where every track's identifier
// names one engine stream of its own; none where any does not (then a track is named by its place
// in the list, which is the engine's where both read the file's streams in the same order).
template <class Tracks>
void placeInEngineOrder(const Tracks& tracks, const std::vector<std::int64_t>& identifiers) {
    std::vector<std::int32_t> places;
    for (const auto& track : tracks) {
        if (!track || track->engineIdentifier() < 0) return;
        const auto found = std::find(identifiers.begin(), identifiers.end(), track->engineIdentifier());
        if (found == identifiers.end() ||
            std::find(found + 1, identifiers.end(), *found) != identifiers.end())
            return;
        places.push_back(static_cast<std::int32_t>(found - identifiers.begin()));
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) tracks[i]->setEnginePlace(places[i]);
}

// The track the engine counts first: the first of the list unless the engine orders them otherwise.
template <class Tracks>
auto engineFirst(const Tracks& tracks) {
    for (const auto& track : tracks)
        if (track && track->enginePlace() == 0) return track;
    return tracks.front();
}

}  // namespace

bool DNFileNode::loadMediaFile(const std::string& path) {
    return loadMediaFile(path, MediaInfoLibrary::shared(), &DNGeneralEngineMediaInfo::shared());
}

bool DNFileNode::loadMediaFile(const std::string& path, const MediaInfoLibrary& library,
                               DNGeneralEngineMediaInfo* engine) {
    MediaInfo info(library);
    if (!info.isValid()) return false;
    const bool opened = info.open(path);

    setFileFormat(info.get(Kind::General, 0, "Format"));
    if (auto value = info.get(Kind::General, 0, "Movie"); !value.empty()) setMovie(value);
    if (auto value = info.get(Kind::General, 0, "Performer"); !value.empty()) setPerformer(value);
    if (auto value = info.get(Kind::General, 0, "Comment"); !value.empty()) setComment(value);
    if (!opened) return false;

    const std::int32_t videoCount = streamCount(info, Kind::Video);
    const std::int32_t audioCount = streamCount(info, Kind::Audio);
    const std::int32_t textCount = streamCount(info, Kind::Text);
    if (videoCount == 0) return false;

    setVideoTracks(loadVideoInfo_videoCount(info, videoCount));
    setAudioTracks(loadAudioInfo_audioCount(info, audioCount));
    setSubtitleTracks(loadSubtitleInfo_subtitleCount(info, textCount));

    if (engine) {
        if (auto counts = engine->streamCounts(path)) {
            setSameStreams(counts->videoStreams == videoCount && counts->audioStreams == audioCount);
            setFileSeconds(static_cast<double>(counts->fileMicroseconds) / 1e6);
            placeInEngineOrder(videoTracks(), counts->videoIdentifiers);
            placeInEngineOrder(audioTracks(), counts->audioIdentifiers);
            placeInEngineOrder(subtitleTracks(), counts->subtitleIdentifiers);
            setClockJumps(counts->clockJumps);
            if (!sameStreams()) {
                DNLog(
                    "Warning: The streams number read by dazuruziv is not equal the number parsed by "
                    "medianinfo.");
            }
            if (!videoTracks().empty() && engineFirst(videoTracks())) {
                DNTVideo& picture = *engineFirst(videoTracks());
                if (DNIsTransportStreamFile(this) && !counts->clockJumps)
                    completeTransportStreamLength(picture, counts->videoMilliseconds);
                // The engine's first picture is known among the library's when both count the same.
                if (counts->videoStreams == videoCount) {
                    picture.setStart(counts->videoStartMicroseconds / 1e6);
                    // The library gives no rate for some pictures (H.264 in a transport stream).
                    if (picture.fps() <= 0) picture.setFps(static_cast<float>(counts->videoFramesPerSecond));
                    if (takesEngineLength(picture.duration(), counts->videoMilliseconds, *counts)) {
                        takeLength(picture, counts->videoMilliseconds);
                        rateFromSize(picture, path, audioTracks());
                    }
                }
            }
            // Likewise the first sound, whose length is kept in whole seconds as the library's.
            if (counts->audioStreams == audioCount && !audioTracks().empty() && engineFirst(audioTracks())) {
                DNTAudio& sound = *engineFirst(audioTracks());
                sound.setStart(counts->audioStartMicroseconds / 1e6);
                if (takesEngineLength(sound.duration(), counts->audioMilliseconds, *counts))
                    sound.setDuration(std::floor(counts->audioMilliseconds / 1000.0f));
            }
        }
    }
    return true;
}

DNFileNode::VideoTracks DNFileNode::loadVideoInfo_videoCount(const MediaInfo& info, std::int32_t count) {
    VideoTracks tracks;
    const bool programStream = DNIsProgramStreamFormat(info.get(Kind::General, 0, "Format"));
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Video, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTVideo>();
        if (auto id = get("ID"); !id.empty()) {
            track->setVid(DNParseMediaInfoInteger(id));
            track->setEngineIdentifier(DNParseMediaInfoEngineIdentifier(id, programStream));
        }
        track->setWidth(DNParseMediaInfoInteger(get("Width")));
        track->setHeight(DNParseMediaInfoInteger(get("Height")));
        track->setBitRateMode(bitRateMode(get("BitRate_Mode")));
        if (auto rate = get("BitRate"); !rate.empty()) track->setBitRate(DNParseMediaInfoInteger(rate));
        track->setDuration(DNParseMediaInfoFloat(get("Duration")) / 1000.0f);
        // An edited track's own length, beside the one its edit list gives it.
        track->setDurationCountsLead(!get("Source_Duration").empty());
        track->setFps(DNParseMediaInfoFloat(get("FrameRate")));
        track->setHighestFps(DNParseMediaInfoFloat(get("FrameRate_Maximum")));
        track->setFrameCount(DNParseMediaInfoInteger(get("FrameCount")));
        // Not a picture the engines can convert (a cover image, an empty stream).
        if (track->width() == 0 && track->height() == 0 && track->fps() == 0) continue;
        auto codec = get("Codec/String");
        track->setCodec(codec.empty() ? "undef" : codec);
        track->setCodecCC(get("Codec/CC"));
        auto aspect = get("DisplayAspectRatio/String");
        DNAspectPair pair;
        bool known = DNParseDisplayAspect(aspect, &pair);
        track->setAspectRatio(known ? aspect : std::string("1:1"));
        track->setAw(pair.width);
        track->setAh(pair.height);
        const double turn = numberOrNaN(get("Rotation"));
        track->setRotation(std::isnan(turn) ? 0 : turn);
        track->setSampleAspect(sampleAspect(get("PixelAspectRatio"), get("DisplayAspectRatio"),
                                            track->width(), track->height()));
        auto durationText = get("Duration/String");
        track->setDurationString(durationText.empty() ? "0" : durationText);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

DNFileNode::AudioTracks DNFileNode::loadAudioInfo_audioCount(const MediaInfo& info, std::int32_t count) {
    AudioTracks tracks;
    const bool programStream = DNIsProgramStreamFormat(info.get(Kind::General, 0, "Format"));
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Audio, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTAudio>();
        if (auto id = get("ID"); !id.empty()) {
            track->setAid(DNParseMediaInfoInteger(id));
            track->setEngineIdentifier(DNParseMediaInfoEngineIdentifier(id, programStream));
        }
        track->setSamplingRate(DNParseMediaInfoInteger(get("SamplingRate")));
        track->setBitRate(DNParseMediaInfoInteger(get("BitRate")));
        track->setChannel(DNParseMediaInfoInteger(get("Channel(s)")));
        track->setDuration(
            static_cast<float>(static_cast<std::int64_t>(DNParseMediaInfoFloat(get("Duration")) / 1000.0f)));
        track->setCodec(audioCodecName(get("Codec")));
        track->setCodecCC(get("Codec/CC"));
        track->setLanguage(get("Language/String"));
        auto durationText = get("Duration/String");
        track->setDurationString(durationText.empty() ? "0" : durationText);
        tracks.push_back(std::move(track));
    }
    return tracks;
}

DNFileNode::SubtitleTracks DNFileNode::loadSubtitleInfo_subtitleCount(const MediaInfo& info,
                                                                      std::int32_t count) {
    SubtitleTracks tracks;
    const bool programStream = DNIsProgramStreamFormat(info.get(Kind::General, 0, "Format"));
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Text, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTSubtitle>();
        const std::string identifier = get("ID");
        track->setSid(DNParseMediaInfoInteger(identifier));
        track->setSubstreamID(DNParseMediaInfoSubstream(identifier));
        track->setEngineIdentifier(DNParseMediaInfoEngineIdentifier(identifier, programStream));
        track->setCodecID(get("CodecID"));
        auto format = get("Format");
        track->setFormat(format.empty() ? " " : format);
        track->setLanguage(get("Language/String"));
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void DNFileNode::setThumbnailQueue(ThumbnailQueue queue) {
    std::lock_guard guard(thumbnailQueueLock);
    thumbnailQueue() = std::move(queue);
}

void DNFileNode::fetchThumbnail() {
    ThumbnailQueue queue;
    {
        std::lock_guard guard(thumbnailQueueLock);
        queue = thumbnailQueue();
    }
    if (queue) queue(std::static_pointer_cast<DNFileNode>(shared_from_this()));
}

void DNFileNode::loadExtraSubtitleAtPath(const std::string& folder) {
    if (DNSystemVersion() <= 0x105F) return;
    using platform::FileManager;
    const std::string name = FileManager::deletingPathExtension(FileManager::lastPathComponent(path_)) + "*";
    auto entries = FileManager::contentsOfDirectory(folder);
    if (!entries) return;
    for (const auto& entry : *entries) {
        if (platform::lowercaseASCII(FileManager::pathExtension(entry)) != "srt") continue;
        std::string entryPath = FileManager::appendingPathComponent(folder, entry);
        if (FileManager::isDirectory(entryPath)) continue;
        if (!likeIgnoringCase(FileManager::deletingPathExtension(entry), name)) continue;
        subtitleTracks_.push_back(DNTExtSubtitle::extSubtitleTrack(entryPath));
    }
}
