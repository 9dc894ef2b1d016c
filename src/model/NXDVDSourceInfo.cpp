#include "model/NXDVDSourceInfo.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/FileManager.h"

std::shared_ptr<NXDVDSourceInfo> NXDVDSourceInfo::sourceInfo() {
    return std::make_shared<NXDVDSourceInfo>();
}

std::shared_ptr<NXDVDSourceInfo> NXDVDSourceInfo::sourceInfoWithPath(const std::string& path) {
    auto source = sourceInfo();
    std::string extension = platform::FileManager::pathExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    source->setSourceType(extension == "iso" ? NXDVDSourceTypeISO : NXDVDSourceTypeFolder);
    source->setPath(path);
    source->setName(
        platform::FileManager::deletingPathExtension(platform::FileManager::lastPathComponent(path)));
    return source;
}

std::string NXDVDSourceInfo::playbackPath() const {
    switch (sourceType_) {
        case NXDVDSourceTypeDisc:
            return devicePath_;
        case NXDVDSourceTypeFolder:
            return platform::FileManager::appendingPathComponent(path_, "VIDEO_TS");
        case NXDVDSourceTypeISO:
            return path_;
        default:
            return "";
    }
}
