// HLS: a master playlist gives one stream per variant and one "audio" stream per sound
// rendition; a media playlist alone is one stream. A stream's addresses are its segments in
// order, the init segment (EXT-X-MAP) first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Analysis.h"

namespace onlinevideo {

namespace {

// Splits NAME=value pairs at commas, except inside quotes: CODECS="avc1.4d401f,mp4a.40.2" stays
// one value, stored without its quotes. Text without a further equals sign ends the scan, and a
// name given twice keeps its last value.
std::map<std::string, std::string> attributesOf(const std::string& list) {
    std::map<std::string, std::string> attributes;
    std::size_t pos = 0;
    while (pos < list.size()) {
        const auto equals = list.find('=', pos);
        if (equals == std::string::npos) break;
        std::string name = list.substr(pos, equals - pos);
        std::string value;
        std::size_t next = equals + 1;
        if (next < list.size() && list[next] == '"') {
            const auto close = list.find('"', next + 1);
            if (close == std::string::npos)
                throw AnalysisError("The playlist is damaged: an unclosed quote.");
            value = list.substr(next + 1, close - next - 1);
            next = close + 1;
        } else {
            const auto comma = list.find(',', next);
            value = list.substr(next, comma == std::string::npos ? std::string::npos : comma - next);
            next = comma == std::string::npos ? list.size() : comma;
        }
        attributes[name] = value;
        pos = next < list.size() && list[next] == ',' ? next + 1 : next;
    }
    return attributes;
}

// Drops blank lines and trailing carriage returns and spaces. Callers rely on this: they read
// line[0] without a length test and take the next entry as a variant's address.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct MediaPlaylist {
    std::vector<std::string> urls;
    bool fragmentedMP4 = false;
    double seconds = 0;
};

// Collects the segment addresses and sums their lengths in one pass. Playlists that would not give
// a complete, playable download are refused by throwing: byte ranges, encryption, no segments, or
// no end mark. An address relative to the playlist is resolved against url, which therefore has to
// be the playlist's own.
MediaPlaylist readMediaPlaylist(const std::string& url, const std::string& text) {
    const auto lines = linesOf(text);
    if (lines.empty() || lines[0].rfind("#EXTM3U", 0) != 0)
        throw AnalysisError("The playlist at " + url + " is damaged.");
    MediaPlaylist playlist;
    bool endList = false;
    for (const auto& line : lines) {
        if (line.rfind("#EXT-X-BYTERANGE", 0) == 0 ||
            (line.rfind("#EXT-X-MAP:", 0) == 0 && line.find("BYTERANGE") != std::string::npos)) {
            // Parts of one file by range: fetched as whole addresses they would repeat the file.
            throw AnalysisError("The playlist at " + url +
                                " cuts its segments from larger files, which cannot be downloaded.");
        }
        // A key line without METHOD yields an empty string, which differs from NONE, so it too
        // counts as encrypted.
        if (line.rfind("#EXT-X-KEY:", 0) == 0 && attributesOf(line.substr(11))["METHOD"] != "NONE")
            throw AnalysisError("The stream at " + url + " is encrypted and cannot be downloaded.");
        if (line.rfind("#EXT-X-MAP:", 0) == 0) {
            const auto attributes = attributesOf(line.substr(11));
            const auto uri = attributes.find("URI");
            if (uri == attributes.end()) throw AnalysisError("The playlist at " + url + " is damaged.");
            // The init segment is taken only into an empty list, which keeps it first; a repeated
            // EXT-X-MAP adds no address.
            if (playlist.urls.empty()) addPart(playlist.urls, resolveURL(url, uri->second), url);
            playlist.fragmentedMP4 = true;
        } else if (line.rfind("#EXTINF:", 0) == 0) {
            char* end = nullptr;
            const double seconds = std::strtod(line.c_str() + 8, &end);
            // strtod stops at the comma, so "6.006,name" gives 6.006. An unmoved end pointer means
            // there was no number, and the finite test is needed because strtod also accepts "inf"
            // and "nan".
            if (end == line.c_str() + 8 || !std::isfinite(seconds) || seconds < 0)
                throw AnalysisError("The playlist at " + url + " is damaged.");
            playlist.seconds += seconds;
        } else if (line == "#EXT-X-ENDLIST") {
            endList = true;
        } else if (line[0] != '#') {
            addPart(playlist.urls, resolveURL(url, line), url);
        }
    }
    // The init segment alone carries no media, so a fragmented playlist needs at least two
    // addresses where another needs one.
    if (playlist.urls.size() <= (playlist.fragmentedMP4 ? 1u : 0u))
        throw AnalysisError("The playlist at " + url + " lists no segments.");
    // Without the end mark the list may still grow, and its addresses would cover only part of the
    // programme.
    if (!endList)
        throw AnalysisError("The playlist at " + url + " is a live stream, which cannot be downloaded.");
    return playlist;
}

}  // namespace

// Looks only at the text before the first dot, so avc1.64001f gives h264. The results are spelled
// as libavcodec spells them, which makes them match the names probeMedia reports; an unknown tag
// comes back as its first part.
std::string codecFromTag(const std::string& tag) {
    const std::string base = tag.substr(0, tag.find('.'));
    if (base == "avc1" || base == "avc3") return "h264";
    if (base == "hvc1" || base == "hev1") return "hevc";
    if (base == "mp4a") return "aac";
    if (base == "vp09") return "vp9";
    if (base == "av01") return "av1";
    if (base == "ac-3") return "ac3";
    if (base == "ec-3") return "eac3";
    return base;
}

namespace {

// The picture and sound codecs named in a CODECS attribute.
std::pair<std::string, std::string> codecsOf(const std::string& list) {
    std::string video, audio;
    std::stringstream in(list);
    std::string tag;
    while (std::getline(in, tag, ',')) {
        const std::string codec = codecFromTag(tag);
        // A codec outside this sound list is taken for picture, and the first of each kind wins:
        // "avc1.4d401f,mp4a.40.2" gives h264 and aac. An empty list leaves both names empty, which
        // makes streamOf probe the media.
        if (codec == "aac" || codec == "ac3" || codec == "eac3" || codec == "mp3" || codec == "opus") {
            if (audio.empty()) audio = codec;
        } else if (video.empty()) {
            video = codec;
        }
    }
    return {video, audio};
}

// Builds one stream from a media playlist: fetches and reads it, takes codec and height from the
// master's attributes, and probes the first address only for what they leave open. The audio flag
// decides which codec is required and what the quality says. Throws when the wanted codec stays
// unknown.
FoundStream streamOf(const std::string& url, bool audio, const std::map<std::string, std::string>& attributes,
                     int* duration) {
    const MediaPlaylist playlist = readMediaPlaylist(url, fetchDocument(url));
    FoundStream stream;
    stream.urls = playlist.urls;
    stream.container = playlist.fragmentedMP4 ? "mp4" : "ts";
    auto [video, sound] = codecsOf(attributes.count("CODECS") ? attributes.at("CODECS") : "");
    int height = 0;
    if (const auto resolution = attributes.find("RESOLUTION"); resolution != attributes.end()) {
        const auto x = resolution->second.find('x');
        // 1920x1080 gives 1080; text that is no number gives 0, which counts as unknown.
        if (x != std::string::npos) height = std::max(0, std::atoi(resolution->second.c_str() + x + 1));
    }
    if ((audio ? sound : video).empty() || (!audio && height == 0)) {
        // Nothing said in the master: the first bytes of the stream tell (the init segment holds
        // the codec facts of fragmented MP4).
        const Fetched head = fetch(stream.urls.front(), 0, kHeadBytes);
        const ProbeFacts facts = probeMedia(stream.urls.front(), head);
        // Probed facts fill gaps only, so what the master playlist stated is kept.
        if (video.empty()) video = facts.videoCodec;
        if (sound.empty()) sound = facts.audioCodec;
        if (height == 0) height = facts.height;
    }
    stream.codec = audio ? sound : video;
    stream.quality = audio ? "audio" : std::to_string(height);
    if (stream.codec.empty())
        throw AnalysisError("The playlist at " + url + " holds no " + (audio ? "sound." : "picture."));
    const double bitsPerSecond =
        attributes.count("BANDWIDTH") ? std::atof(attributes.at("BANDWIDTH").c_str()) : 0;
    // The size is an estimate, since the segments are not measured. Sound without a stated
    // BANDWIDTH counts as 128000 bits per second, so 60 seconds give 960000 bytes.
    stream.size = guessedBytes(bitsPerSecond, audio ? 128000 : 1000000, playlist.seconds);
    // The first stream with a nonzero length sets the duration for the whole analysis; later ones
    // leave it alone.
    if (*duration == 0) *duration = wholeSeconds(playlist.seconds);
    return stream;
}

}  // namespace

// Walks the lines once, building variants as they appear but only noting sound renditions, which
// are built after the loop. If neither a variant nor a media line turned up, the address is itself
// a media playlist and goes to streamOf as one stream, which fetches it anew.
Analysis analyseHLS(const std::string& url, const std::string& text) {
    const auto lines = linesOf(text);
    if (lines.empty() || lines[0].rfind("#EXTM3U", 0) != 0)
        throw AnalysisError("The playlist at " + url + " is damaged.");
    Analysis analysis;
    analysis.title = lastPathComponent(url);
    // Cuts the last extension, so show.part1.m3u8 gives show.part1. A name whose only dot comes
    // first is kept whole.
    if (const auto dot = analysis.title.rfind('.'); dot != std::string::npos && dot > 0)
        analysis.title.resize(dot);
    bool master = false;
    std::map<std::string, std::string> audioCodecByGroup;
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> audioRenditions;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("#EXT-X-STREAM-INF:", 0) == 0) {
            master = true;
            auto attributes = attributesOf(line.substr(18));
            if (i + 1 >= lines.size() || lines[i + 1][0] == '#')
                throw AnalysisError("The playlist at " + url + " is damaged: a variant without address.");
            // Advancing i here consumes the address line, so the loop goes on with the line after
            // it.
            const std::string variant = resolveURL(url, lines[++i]);
            // Checked before streamOf, so a variant beyond the limit costs no request.
            checkRoomForStream(analysis, url);
            if (attributes.count("AUDIO") && attributes.count("CODECS")) {
                const std::string sound = codecsOf(attributes["CODECS"]).second;
                // emplace keeps the first codec seen for a group, even when later variants name
                // the same group with another one.
                if (!sound.empty()) audioCodecByGroup.emplace(attributes["AUDIO"], sound);
            }
            analysis.streams.push_back(streamOf(variant, false, attributes, &analysis.duration));
        } else if (line.rfind("#EXT-X-MEDIA:", 0) == 0) {
            master = true;
            auto attributes = attributesOf(line.substr(13));
            if (attributes["TYPE"] == "AUDIO" && attributes.count("URI"))
                audioRenditions.emplace_back(resolveURL(url, attributes["URI"]), attributes);
        }
    }
    // Renditions wait until here because their media lines may stand before the variants that tell
    // the group's codec.
    for (auto& [address, attributes] : audioRenditions) {
        // The codec is handed on as a CODECS attribute because streamOf reads it from there. The
        // short names ac3, eac3, mp3 and opus pass through codecFromTag unchanged. A group without
        // a known codec leaves the attribute unset, and streamOf probes the sound.
        if (const auto codec = audioCodecByGroup.find(attributes["GROUP-ID"]);
            codec != audioCodecByGroup.end())
            attributes["CODECS"] = codec->second == "aac" ? "mp4a.40.2" : codec->second;
        checkRoomForStream(analysis, url);
        analysis.streams.push_back(streamOf(address, true, attributes, &analysis.duration));
    }
    if (!master) {
        // A media playlist on its own is one stream.
        std::map<std::string, std::string> none;
        analysis.streams.push_back(streamOf(url, false, none, &analysis.duration));
    }
    // Reached with no streams when a master holds media lines but neither a variant nor a sound
    // rendition with its own address.
    if (analysis.streams.empty()) throw AnalysisError("The playlist at " + url + " lists no streams.");
    return analysis;
}

}  // namespace onlinevideo
