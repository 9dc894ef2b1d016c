// DNImageNode: one photo of a slideshow with the facts its file states (capture date, size, pixel
// size, position), or one photo folder holding such photo entries. Made on the loader's thread
// and handed to the main thread with the slideshow node; from then on changed on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Utilities/Utilities.h"
#include "model/DNGPS.h"
#include "model/DNImageNodeDelegate.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

enum DNImageNodeType : std::int32_t {
    DNImageNodeTypePhoto = 0,
    DNImageNodeTypeFolder = 1,
};

class DNImageNode : public platform::Object, public DNImageNodeDelegate {
public:
    // A photo entry without a path or facts.
    DNImageNode() = default;

    // A photo entry for the file with the facts read from it. A file that is no readable picture
    // gives an entry with its path alone; `unreadableReason`, when given, then says why.
    static std::shared_ptr<DNImageNode> imageNodeWithContentOfPath(const std::string& path,
                                                                   std::string* unreadableReason = nullptr);

    // "File->: <path>, <date>, <size> Mb" or "Folder->: ...", for the log.
    std::string description() const;

    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // The moment the photo was taken, from its EXIF date (read in the user's time zone).
    const std::optional<platform::Date>& createDate() const { return createDate_; }
    void setCreateDate(std::optional<platform::Date> date) { createDate_ = date; }
    // The file's size in bytes; 0 for folders and files that are no picture.
    std::int64_t size() const { return size_; }
    void setSize(std::int64_t size) { size_ = size; }
    // Pixel width and height; zero when unknown.
    DNSize resolution() const { return resolution_; }
    void setResolution(DNSize resolution) { resolution_ = resolution; }
    const std::shared_ptr<DNGPS>& gps() const { return gps_; }
    void setGps(std::shared_ptr<DNGPS> gps) { gps_ = std::move(gps); }
    const std::string& mimeType() const { return mimeType_; }
    void setMimeType(std::string mimeType) { mimeType_ = std::move(mimeType); }
    std::int32_t type() const { return _type; }
    void setType(std::int32_t type) { _type = type; }
    // A folder's photo entries; empty for a photo.
    const ImageNodes& imageNodes() const override { return imageNodes_; }
    ImageNodes& imageNodes() { return imageNodes_; }
    void setImageNodes(ImageNodes nodes) override { imageNodes_ = std::move(nodes); }

private:
    std::string path_;
    std::optional<platform::Date> createDate_;
    std::int64_t size_ = 0;
    DNSize resolution_;
    std::shared_ptr<DNGPS> gps_;
    std::string mimeType_;
    std::int32_t _type = DNImageNodeTypePhoto;
    ImageNodes imageNodes_;
};
