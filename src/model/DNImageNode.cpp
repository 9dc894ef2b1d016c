/*
 * Turns a picture file into a photo entry and formats entries as log lines. The path goes in first
 * and the facts follow only when the image properties can be read, so a failed read still yields a
 * usable entry.
 */
#include "model/DNImageNode.h"

#include <fmt/format.h>

#include "Utilities/Image/DNImageSource.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileManager.h"

namespace {

std::optional<platform::Date> exifDate(const std::string& text) {
    // Built once, on the first call, and reused for later photos. EXIF separates the date parts
    // with colons too, hence the unusual pattern.
    static const platform::DateFormatter formatter("yyyy:MM:dd HH:mm:ss");
    return formatter.dateFromString(text);
}

}  // namespace

std::shared_ptr<DNImageNode> DNImageNode::imageNodeWithContentOfPath(const std::string& path,
                                                                     std::string* unreadableReason) {
    auto node = std::make_shared<DNImageNode>();
    node->setPath(path);
    std::string reason;
    const std::optional<DNImageSourceProperties> properties = DNCopyImageSourceProperties(path, &reason);
    if (!properties) {
        // The reason is collected locally because callers may pass null for it.
        if (unreadableReason) *unreadableReason = reason;
        return node;
    }
    // Without a position in the file the entry's gps stays null, so readers must test it.
    if (properties->gps) {
        const DNImageGPS& gps = *properties->gps;
        // Longitude goes before latitude. Each one-character reference is widened to a string, and
        // the degrees are narrowed to float.
        node->setGps(DNGPS::gpsInfoWithlongtitude_degree1_latitude_degree2(
            std::string(1, gps.longitude.reference), static_cast<float>(gps.longitude.degrees),
            std::string(1, gps.latitude.reference), static_cast<float>(gps.latitude.degrees)));
    }
    node->setResolution(
        DNSize{static_cast<float>(properties->pixelWidth), static_cast<float>(properties->pixelHeight)});
    if (properties->dateTimeOriginal) node->setCreateDate(exifDate(*properties->dateTimeOriginal));
    // Asked only after the properties were read, which is why an unreadable picture keeps size 0
    // even though the file has bytes.
    if (auto bytes = platform::FileManager::fileSize(path)) node->setSize(static_cast<std::int64_t>(*bytes));
    return node;
}

std::string DNImageNode::description() const {
    // Any type other than folder prints as a file. The size is divided by 1024 twice, so 3145728
    // bytes shows as 3.0 Mb.
    return fmt::format("{}: {}, {}, {:.1f} Mb", _type == DNImageNodeTypeFolder ? "Folder->" : "File->", path_,
                       createDate_ ? platform::neutralDateDescription(*createDate_) : std::string("(null)"),
                       static_cast<double>(size_) / (1024.0 * 1024.0));
}
