// Media file inspection: the facts of a file read through the media-information library, checked
// against the general converter engine's stream counts, and the subtitle files lying beside it.
// Runs on the file loader's thread, one file at a time.
#include <unicode/unistr.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>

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

// The library times a transport stream's picture up to a frame short of its last frame's end
// (4.98 s for 125 frames at 25 fps, which a row shows as 00:00:04); the engine times it to that
// end. Lengths a second or more apart mean that one of the two lost the stream's clock, and the
// library's stays unless it has none.
void completeTransportStreamLength(DNTVideo& picture, std::int32_t engineMilliseconds) {
    const double library = picture.duration(), engine = engineMilliseconds / 1000.0;
    if (engine > library && (library <= 0 || engine < library + 1.0))
        picture.setDuration(static_cast<float>(engine));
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
            setClockJumps(counts->clockJumps);
            if (!sameStreams()) {
                DNLog(
                    "Warning: The streams number read by dazuruziv is not equal the number parsed by "
                    "medianinfo.");
            }
            if (!videoTracks().empty() && videoTracks().front()) {
                DNTVideo& picture = *videoTracks().front();
                if (DNIsTransportStreamFile(this) && !counts->clockJumps)
                    completeTransportStreamLength(picture, counts->videoMilliseconds);
                // The engine's first picture is the library's first when both count the same.
                if (counts->videoStreams == videoCount) {
                    picture.setStart(counts->videoStartMicroseconds / 1e6);
                    // The library gives no rate for some pictures (H.264 in a transport stream).
                    if (picture.fps() <= 0) picture.setFps(static_cast<float>(counts->videoFramesPerSecond));
                    if (takesEngineLength(picture.duration(), counts->videoMilliseconds, *counts))
                        picture.setDuration(counts->videoMilliseconds / 1000.0f);
                }
            }
            // Likewise the first sound, whose length is kept in whole seconds as the library's.
            if (counts->audioStreams == audioCount && !audioTracks().empty() && audioTracks().front()) {
                DNTAudio& sound = *audioTracks().front();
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
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Video, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTVideo>();
        if (auto id = get("ID"); !id.empty()) track->setVid(DNParseMediaInfoInteger(id));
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
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Audio, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTAudio>();
        if (auto id = get("ID"); !id.empty()) track->setAid(DNParseMediaInfoInteger(id));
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
    for (std::int32_t n = 0; n < count; ++n) {
        auto get = [&](const char* parameter) {
            return info.get(Kind::Text, static_cast<std::size_t>(n), parameter);
        };
        auto track = std::make_shared<DNTSubtitle>();
        const std::string identifier = get("ID");
        track->setSid(DNParseMediaInfoInteger(identifier));
        track->setSubstreamID(DNParseMediaInfoSubstream(identifier));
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
