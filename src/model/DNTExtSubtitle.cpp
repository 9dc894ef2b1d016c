#include "model/DNTExtSubtitle.h"

#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/FileManager.h"

std::shared_ptr<DNTExtSubtitle> DNTExtSubtitle::extSubtitleTrack(const std::string& path) {
    auto track = std::make_shared<DNTExtSubtitle>();
    track->setPath(path);
    // The kind of file, as the information window lists it: "SRT", "ASS".
    track->setFormat(platform::uppercaseASCII(platform::FileManager::pathExtension(path)));
    return track;
}

const std::string& DNTExtSubtitle::language() const {
    static const std::string fallback = extSubtitleLanguage();
    return DNTSubtitle::language().empty() ? fallback : DNTSubtitle::language();
}
