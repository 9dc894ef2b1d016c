#include "model/DNTExtSubtitle.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/FileManager.h"

std::shared_ptr<DNTExtSubtitle> DNTExtSubtitle::extSubtitleTrack(const std::string& path) {
    auto track = std::make_shared<DNTExtSubtitle>();
    track->setPath(path);
    // The kind of file, as the information window lists it: "SRT", "ASS".
    std::string kind = platform::FileManager::pathExtension(path);
    std::transform(kind.begin(), kind.end(), kind.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    track->setFormat(kind);
    return track;
}

const std::string& DNTExtSubtitle::language() const {
    static const std::string fallback = extSubtitleLanguage();
    return DNTSubtitle::language().empty() ? fallback : DNTSubtitle::language();
}
