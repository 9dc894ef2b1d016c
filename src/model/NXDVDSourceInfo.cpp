/*
 * Builds a source from a path and works out what the player should open for it. A source made from
 * a path is an image or a folder, never a disc; a disc needs its type and device path set by the
 * caller, since playbackPath reads only the field that fits the type.
 */
#include "model/NXDVDSourceInfo.h"

#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"

std::shared_ptr<NXDVDSourceInfo> NXDVDSourceInfo::sourceInfo() {
    return std::make_shared<NXDVDSourceInfo>();
}

std::shared_ptr<NXDVDSourceInfo> NXDVDSourceInfo::sourceInfoWithPath(const std::string& path) {
    auto source = sourceInfo();
    const std::string extension = DNLowercaseASCII(platform::FileManager::pathExtension(path));
    // "/films/Alien.ISO" has the lowercased extension "iso", so it becomes an image named "Alien".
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
