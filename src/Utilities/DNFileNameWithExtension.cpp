/*
 * Puts extensions on output names and makes a name fit for one folder. Both modes ask extensionDot
 * where the old extension starts and cut or keep the text there. Comparison folds case through
 * ICU, while the media lists are matched in ASCII lower case.
 */
#include "Utilities/DNFileNameWithExtension.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "Utilities/Utilities.h"

namespace {

// The position of the dot that starts the name's extension, or npos.
std::size_t extensionDot(const std::string& name) {
    std::size_t componentStart = name.rfind('/');
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    std::size_t dot = name.rfind('.');
    // The last dot may belong to a folder: in "a.b/clip" it is at 1, before the component's start
    // at 4, so there is no extension. ".clip" has its dot at the start itself and gets the same
    // answer.
    if (dot == std::string::npos || dot <= componentStart) return std::string::npos;
    return dot;
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b),
                                                       U_FOLD_CASE_DEFAULT) == 0;
}

// Extensions of the audio formats, and of outputs no source has (disc images, DV), besides the
// video extensions the program accepts.
constexpr std::array<std::string_view, 20> kOtherMediaExtensions = {
    "mp3",  "aac", "m4a", "m4r", "wav", "flac", "ogg",  "oga", "wma", "ac3",
    "aiff", "aif", "au",  "caf", "dts", "alac", "opus", "mka", "iso", "dv"};

}  // namespace

bool DNIsMediaFileExtension(const std::string& extension) {
    const std::string lower = DNLowercaseASCII(extension);
    if (std::find(kOtherMediaExtensions.begin(), kOtherMediaExtensions.end(), lower) !=
        kOtherMediaExtensions.end())
        return true;
    // The video check takes a file name, so the bare extension gets a stem.
    return DNIsSupportedVideoFile("name." + lower);
}

std::string DNFileNameWithExtension(const std::string& name, const std::string& extension, int mode) {
    if (extension.empty()) return name;
    std::size_t dot = extensionDot(name);
    if (mode == 1) {
        if (dot == std::string::npos) return name + "." + extension;
        const std::string own = name.substr(dot + 1);
        if (!equalIgnoringCase(own, extension) && !DNIsMediaFileExtension(own)) return name + "." + extension;
        // "clip.MP4" with "mp4" becomes "clip.mp4": the caller's spelling wins here, while mode 0
        // keeps the name's own.
        return name.substr(0, dot) + "." + extension;
    }
    if (mode == 0) {
        if (dot != std::string::npos && equalIgnoringCase(name.substr(dot + 1), extension)) return name;
        return name + "." + extension;
    }
    return name;
}

std::string DNFileNameInsideFolder(std::string name) {
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    // For a name of dots alone the search gives npos and erase clears it all. "../a" is ".._a" by
    // now and ends as "_a".
    name.erase(0, name.find_first_not_of('.'));
    return name;
}
