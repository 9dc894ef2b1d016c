#include "model/DNDVDTExtSubtitle.h"

#include "Utilities/DNDetectFileCharset.h"
#include "platform/foundation/FileManager.h"

DNDVDTExtSubtitle::DNDVDTExtSubtitle() {
    resetSubtitleTrackAtt();
}

std::shared_ptr<DNDVDTExtSubtitle> DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(const std::string& path) {
    auto subtitle = std::make_shared<DNDVDTExtSubtitle>();
    subtitle->setPath(path);
    subtitle->setSubtitleName(
        platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(path)));
    return subtitle;
}

void DNDVDTExtSubtitle::setPath(std::string path) {
    path_ = std::move(path);
    codePage_ = DNDetectFileCharset(path_).value_or(extSubtitleDefaultCodepage());
}

void DNDVDTExtSubtitle::resetSubtitleTrackAtt() {
    fontSize_ = static_cast<std::uint32_t>(extSubtitleDefaultFontSize());
    language_ = extSubtitleLanguage();
    codePage_ = extSubtitleDefaultCodepage();
}
