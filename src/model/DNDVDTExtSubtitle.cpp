/*
 * Fills a subtitle entry from a file path; the character set comes from setPath, the name from the
 * path itself.
 */
#include "model/DNDVDTExtSubtitle.h"

#include "platform/foundation/FileManager.h"

std::shared_ptr<DNDVDTExtSubtitle> DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(const std::string& path) {
    auto subtitle = std::make_shared<DNDVDTExtSubtitle>();
    subtitle->setPath(path);
    subtitle->setSubtitleName(
        platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(path)));
    return subtitle;
}

void DNDVDTExtSubtitle::resetSubtitleTrackAtt() {
    // Path and subtitle name survive the reset.
    resetFileAtt();
    language_ = extSubtitleLanguage();
}
