/*
 * Answers format questions by comparing a node's reported names with fixed spellings. Container
 * tests mostly pass through isFileInFormat and codec tests through hasVideoTrack, and both turn a
 * null node into false. Only the node's text is case-folded, so each literal must already be in
 * the case its test uses.
 */
#include "Utilities/DNMediaFormat.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The whole name must match: "Matroska" becomes "MATROSKA" and fits, while a longer name
// containing it would not.
bool isFileInFormat(const DNMediaFormatFacts* node, std::initializer_list<const char*> formats) {
    if (!node || !node->isExactlyFileNode()) return false;
    std::string format = upper(node->containerFormat());
    return std::any_of(formats.begin(), formats.end(), [&](const char* f) { return format == f; });
}

template <class Predicate>
bool hasVideoTrack(const DNMediaFormatFacts* node, Predicate matches) {
    if (!node) return false;
    // The node returns the list by value, so it is held here for begin and end to come from the
    // same vector.
    std::vector<DNMediaFormatFacts::VideoCodec> codecs = node->videoCodecs();
    return std::any_of(codecs.begin(), codecs.end(), matches);
}

}  // namespace

bool DNIsTransportStreamFile(const DNMediaFormatFacts* node) {
    return isFileInFormat(node, {"BDAV", "MPEG-TS"});
}
bool DNIsMatroskaFile(const DNMediaFormatFacts* node) {
    return isFileInFormat(node, {"MATROSKA"});
}
bool DNIsWebMFile(const DNMediaFormatFacts* node) {
    return isFileInFormat(node, {"WEBM"});
}
bool DNIsProgramStreamFile(const DNMediaFormatFacts* node) {
    return node && node->isExactlyFileNode() && DNIsProgramStreamFormat(node->containerFormat());
}
bool DNIsProgramStreamFormat(const std::string& containerFormat) {
    return upper(containerFormat) == "MPEG-PS";
}
bool DNIsRealMediaFile(const DNMediaFormatFacts* node) {
    return isFileInFormat(node, {"REALMEDIA"});
}
bool DNIsRawPictureStreamFile(const DNMediaFormatFacts* node) {
    return isFileInFormat(node, {"AVC", "HEVC"});
}

// Being a negation, it turns each false into a yes: a null node or a file group fails all four
// tests and so can be mapped.
bool DNCanMapStreamsById(const DNMediaFormatFacts* node) {
    // An Ogg file's identifiers are its streams' serial numbers, which the engine does not select by.
    return !(DNIsMatroskaFile(node) || DNIsWebMFile(node) || DNIsProgramStreamFile(node) ||
             isFileInFormat(node, {"OGG"}));
}

bool DNIsAVIFile(const DNMediaFormatFacts* node) {
    return node && upper(node->containerFormat()) == "AVI";
}

bool DNHas2vuyVideoTrack(const DNMediaFormatFacts* node) {
    if (!node || !node->isExactlyFileNode()) return false;
    return hasVideoTrack(node, [](const auto& track) { return lower(track.codec) == "2vuy"; });
}

// Reads the four-character code, where the 2vuy and G2M4 tests read the codec name.
bool DNHasIcodVideoTrack(const DNMediaFormatFacts* node) {
    return hasVideoTrack(node, [](const auto& track) { return lower(track.codecCC) == "icod"; });
}

bool DNHasG2M4VideoTrack(const DNMediaFormatFacts* node) {
    // hasVideoTrack accepts any kind of node, so the file-node condition has to be made here.
    if (!node || !node->isExactlyFileNode()) return false;
    return hasVideoTrack(node, [](const auto& track) { return upper(track.codec) == "G2M4"; });
}
