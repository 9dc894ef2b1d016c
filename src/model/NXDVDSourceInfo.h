// NXDVDSourceInfo: where one DVD is read from: a mounted disc, a folder holding a VIDEO_TS folder,
// or an ISO image. A plain value object; its DVD node holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

enum NXDVDSourceType : std::int32_t {
    NXDVDSourceTypeNone = 0,
    NXDVDSourceTypeDisc = 1,
    NXDVDSourceTypeFolder = 2,
    NXDVDSourceTypeISO = 3,
};

class NXDVDSourceInfo : public platform::Object {
public:
    NXDVDSourceInfo() = default;

    // An empty source: type 0, no texts.
    static std::shared_ptr<NXDVDSourceInfo> sourceInfo();
    // Type 3 for a path ending in ".iso" (any case), else type 2; named after the last path
    // component without its extension.
    static std::shared_ptr<NXDVDSourceInfo> sourceInfoWithPath(const std::string& path);

    // What the preview player opens: the device of a disc, the VIDEO_TS folder of a folder, the
    // image itself; "" for an empty source.
    std::string playbackPath() const;

    std::int32_t sourceType() const { return sourceType_; }
    void setSourceType(std::int32_t value) { sourceType_ = value; }
    // For a disc: its position in the list of mounted volumes, from 0.
    std::int32_t discNumber() const { return discNumber_; }
    void setDiscNumber(std::int32_t value) { discNumber_ = value; }
    // For a disc: its block device, for example /dev/sr0.
    const std::string& devicePath() const { return devicePath_; }
    void setDevicePath(std::string value) { devicePath_ = std::move(value); }
    const std::string& name() const { return name_; }
    void setName(std::string value) { name_ = std::move(value); }
    // The disc's mount point, the folder that holds VIDEO_TS, or the image file.
    const std::string& path() const { return path_; }
    void setPath(std::string value) { path_ = std::move(value); }

private:
    std::int32_t sourceType_ = NXDVDSourceTypeNone;
    std::int32_t discNumber_ = 0;
    std::string devicePath_;
    std::string name_;
    std::string path_;
};
