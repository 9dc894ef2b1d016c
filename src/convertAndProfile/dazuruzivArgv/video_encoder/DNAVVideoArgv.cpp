#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <typeinfo>

#include "Utilities/DNFileNameWithExtension.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNMediaFormat.h"
#include "Utilities/Utilities.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/TemporaryFiles.h"

using platform::FileManager;

namespace {

// The text decoded from the code page and written as UTF-8; nullopt when the code page is unknown.
std::optional<std::string> convertedToUTF8(const platform::Data& bytes, const std::string& codePage) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(codePage.c_str(), &status);
    if (U_FAILURE(status)) return std::nullopt;
    const char* source = reinterpret_cast<const char*>(bytes.data());
    const auto sourceLength = static_cast<int32_t>(bytes.size());
    // A preflight: the length comes back with an overflow status.
    int32_t length = ucnv_toUChars(converter, nullptr, 0, source, sourceLength, &status);
    std::vector<UChar> text(static_cast<std::size_t>(length) + 1);
    status = U_ZERO_ERROR;
    length = ucnv_toUChars(converter, text.data(), static_cast<int32_t>(text.size()), source, sourceLength,
                           &status);
    ucnv_close(converter);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    status = U_ZERO_ERROR;
    int32_t utf8Length = 0;
    u_strToUTF8(nullptr, 0, &utf8Length, text.data(), length, &status);
    std::string utf8(static_cast<std::size_t>(utf8Length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), utf8Length, nullptr, text.data(), length, &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    return utf8;
}

// Code pages the engine's subtitle reader cannot take, and whether a file needs re-encoding.
bool needsUTF8Copy(const std::string& codePage, const std::string& extension) {
    const std::string page = platform::uppercaseASCII(codePage);
    if (page == "UTF-16" || page == "BIG5" || page == "SHIFT_JIS") return true;
    // The engine honours a code page only for SRT files; other formats must arrive as UTF-8.
    if (page.empty() || page == "UTF-8" || page == "UTF8" || page == "US-ASCII" || page == "ASCII")
        return false;
    return platform::uppercaseASCII(extension) != "SRT";
}

// The stream of the input by its identifier when `byIdentifier`, else by its place among the
// engine's streams of its kind (`place`, or where that is unknown, the chosen track's index).
std::string streamMark(bool bracketed, int input, char kind, std::size_t trackCount, std::int32_t index,
                       std::int32_t identifier, bool byIdentifier, std::int32_t place = -1) {
    if (index < 0 || static_cast<std::size_t>(index) >= trackCount) return {};
    std::string mark = std::to_string(input) + ":";
    if (identifier >= 0 && byIdentifier) {
        mark += "#" + std::to_string(identifier);
    } else {
        mark += std::string(1, kind) + ":" + std::to_string(place >= 0 ? place : index);
    }
    return bracketed ? "[" + mark + "]" : mark;
}

// Whether every picture and sound track has an identifier of its own. A raw DV file's streams
// carry none: the library numbers its sound 0, and the engine knows both its streams as 0, so
// "0:#0" would select the picture as well as the sound.
bool tracksHaveDistinctIdentifiers(const DNFileNode& node) {
    std::vector<std::int32_t> identifiers;
    for (const auto& track : node.videoTracks()) identifiers.push_back(track ? track->vid() : -1);
    for (const auto& track : node.audioTracks()) identifiers.push_back(track ? track->aid() : -1);
    std::sort(identifiers.begin(), identifiers.end());
    return (identifiers.empty() || identifiers.front() >= 0) &&
           std::adjacent_find(identifiers.begin(), identifiers.end()) == identifiers.end();
}

// Safe mode selects by index, which needs none of the inspection's identifiers to be the engine's.
bool byTrackIdentifier(const DNFileNode& node, const DNEncoderConfig& config) {
    return DNCanMapStreamsById(&node) && !config.engineSafeMode && tracksHaveDistinctIdentifiers(node);
}

std::string escaped(const std::string& text, std::string_view specials, bool blanks) {
    std::string out;
    for (char c : text) {
        if (specials.find(c) != std::string_view::npos ||
            (blanks && std::isspace(static_cast<unsigned char>(c))))
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string GenOutputFilePath(const std::string& folder, const std::string& outputName,
                              const std::string& suffix) {
    std::string directory = folder.empty() ? platform::StandardFolders::homeFolder() : folder;
    const std::string name = DNFileNameInsideFolder(outputName);
    std::string nameExtension = FileManager::pathExtension(name);
    std::string base = name;
    if (!nameExtension.empty() &&
        (platform::equalsIgnoringASCIICase(nameExtension, suffix) || DNIsMediaFileExtension(nameExtension))) {
        base = FileManager::deletingPathExtension(name);
    } else {
        nameExtension.clear();
    }
    if (base.empty()) base = "Untitled";

    std::string extension = suffix;
    const std::string nameUpper = platform::uppercaseASCII(nameExtension),
                      suffixUpper = platform::uppercaseASCII(suffix);
    if (!nameExtension.empty() && (nameUpper == suffixUpper || (nameUpper == "MP4" && suffixUpper == "M4V") ||
                                   (nameUpper == "M4V" && suffixUpper == "MP4")))
        extension = nameExtension;
    std::string fileName = extension.empty() ? base : base + "." + extension;
    return DNUniqueFilePath(directory, fileName, 0);
}

std::optional<std::string> GenUTF8SubtitleFile(const std::string& path, std::string& codePage,
                                               DNTemporaryFileList& temporaries) {
    const std::string extension = FileManager::pathExtension(path);
    std::string copy = platform::makeUniqueTemporaryFile("kosub", extension.empty() ? "" : "." + extension);
    if (copy.empty()) {
        DNConsoleLog("convert srt file to utf-8 failed: %s", std::strerror(errno));
        return std::nullopt;
    }
    temporaries.push_back(copy);

    auto bytes = FileManager::readFile(path);
    if (!bytes) {
        DNConsoleLog("can not read srt subtitle file: %s", std::strerror(errno));
        return std::nullopt;
    }
    std::optional<std::string> utf8;
    if (needsUTF8Copy(codePage, extension)) {
        utf8 = convertedToUTF8(*bytes, codePage);
        const std::string page = platform::uppercaseASCII(codePage);
        if (!utf8 && (page == "UTF-16" || page == "BIG5" || page == "SHIFT_JIS")) {
            DNConsoleLog("can not read srt subtitle file: %s", "the text does not decode");
            return std::nullopt;
        }
    }
    std::string error;
    bool written = utf8 ? FileManager::writeAtomically(copy, utf8->data(), utf8->size(), &error)
                        : FileManager::writeAtomically(copy, *bytes, &error);
    if (!written) {
        DNConsoleLog("convert srt file to utf-8 failed: %s", error.c_str());
        return std::nullopt;
    }
    if (utf8) codePage = "UTF-8";
    return copy;
}

std::string GenVideoStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed) {
    const std::int32_t index = node.setting() ? node.setting()->videoIndex() : -1;
    auto track = node.selectedVideoTrack();
    return streamMark(bracketed, 0, 'v', node.videoTracks().size(), index, track ? track->vid() : -1,
                      byTrackIdentifier(node, config), track ? track->enginePlace() : -1);
}

std::string GenAudioStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed) {
    const std::int32_t index = node.setting() ? node.setting()->audioIndex() : -1;
    auto track = node.selectedAudioTrack();
    return streamMark(bracketed, 0, 'a', node.audioTracks().size(), index, track ? track->aid() : -1,
                      byTrackIdentifier(node, config), GenAudioStreamPlace(node));
}

std::int32_t GenAudioStreamPlace(const DNFileNode& node) {
    auto track = node.selectedAudioTrack();
    if (track && track->enginePlace() >= 0) return track->enginePlace();
    return node.setting() ? node.setting()->audioIndex() : -1;
}

std::string GenSubtitleStreamMark(const DNFileNode& node, const DNEncoderConfig& config, bool bracketed,
                                  int input) {
    const std::int32_t index = node.convertedSubtitleIndex();
    const auto& tracks = node.subtitleTracks();
    std::int32_t identifier = -1, place = -1;
    bool byIdentifier = byTrackIdentifier(node, config);
    if (index >= 0 && static_cast<std::size_t>(index) < tracks.size() &&
        tracks[static_cast<std::size_t>(index)]) {
        const DNTSubtitle& track = *tracks[static_cast<std::size_t>(index)];
        identifier = track.sid();
        place = track.enginePlace();
        // The engine counts a program stream's streams in the order their first packets come,
        // which need not be the inspection's, so no index names a subpicture there, in safe mode
        // either; its own number, written in each of its packets, is the engine's identifier of it.
        if (DNIsProgramStreamFile(&node) && track.substreamID() >= 0) {
            identifier = track.substreamID();
            byIdentifier = true;
        }
    }
    return streamMark(bracketed, input, 's', tracks.size(), index, identifier, byIdentifier, place);
}

std::optional<std::string> DNSubtitleCodecForContainer(const DNTSubtitle& track, std::string_view container) {
    const DNSubtitleKind kind = track.kind();
    const auto isOneOf = [&kind](std::initializer_list<std::string_view> codecs) {
        return std::find(codecs.begin(), codecs.end(), kind.codec) != codecs.end();
    };
    if (container == "matroska") {
        if (isOneOf({"subrip", "text", "ass", "webvtt", "dvd_subtitle", "hdmv_pgs_subtitle", "dvb_subtitle"}))
            return "copy";
        // MP4's timed text and the like: as SubRip, which every Matroska player reads.
        if (kind.nature == DNSubtitleNature::Text) return "srt";
    }
    return std::nullopt;
}

std::optional<std::string> GenAudioFilter(const DNFileNode& node) {
    if (!node.setting()) return std::nullopt;
    const std::uint32_t volume = node.setting()->volume();
    if (volume == 100) return std::nullopt;
    // The factor is volume / 100, written exactly: 50 % is 0.5, not a rounded 0.
    std::string factor = std::to_string(volume / 100);
    if (std::uint32_t hundredths = volume % 100; hundredths != 0) {
        std::string decimals = std::to_string(hundredths);
        if (decimals.size() < 2) decimals.insert(0, "0");
        if (decimals.back() == '0') decimals.pop_back();
        factor += "." + decimals;
    }
    return "volume=" + factor + "[audio]";
}

std::optional<std::string> GenSubtitlesFilter(const std::string& path, const std::string& codePage,
                                              DNTemporaryFileList& temporaries) {
    std::string page = codePage;
    auto copy = GenUTF8SubtitleFile(path, page, temporaries);
    if (!copy) return std::nullopt;
    std::string step = "[VA]subtitles=filename=" + DNFilterGraphValue(*copy);
    if (!page.empty() && platform::uppercaseASCII(page) != "UTF-8" &&
        platform::uppercaseASCII(FileManager::pathExtension(*copy)) == "SRT")
        step += ":charenc=" + DNFilterGraphValue(page);
    return step;
}

bool DNIsExactlyFileGroupNode(const NXBasicMediaNode* node) {
    return node != nullptr && typeid(*node) == typeid(DNFileGroupNode);
}

std::string DNFilterGraphValue(const std::string& text) {
    // First for the filter's own "key=value:key=value" parser, then for the graph parser, which
    // takes away one level of escapes before the filter sees its options.
    return escaped(escaped(text, "\\':", true), "\\'[],;", false);
}

std::optional<std::string> DNConcatListLine(const std::string& path) {
    if (path.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    std::string quoted;
    for (char c : path) {
        if (c == '\'') {
            quoted += "'\\''";  // close the quote, an escaped quote, open again
        } else {
            quoted += c;
        }
    }
    return "file '" + quoted + "'\n";
}
