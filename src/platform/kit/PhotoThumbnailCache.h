// platform::PhotoThumbnailCache: small pictures of photo files for grids of photos. A thumbnail is
// made on the cache's worker threads (the file is decoded straight at the reduced size) and kept,
// so a grid scrolled back, reloaded or opened again draws it at once. A file that cannot be read
// is remembered as such until the cache is cleared.
//
// thumbnail() and request() are called on the main thread; the `ready` callbacks run there too.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/OperationQueue.h"
#include "platform/graphics/Image.h"

namespace platform {

class PhotoThumbnailCache {
public:
    // Thumbnails fit in a square of this many pixels: twice a grid cell's picture, for screens
    // of two pixels per point. 500 photos then keep about 55 MB.
    static constexpr int kThumbnailPixels = 192;

    PhotoThumbnailCache();
    ~PhotoThumbnailCache();

    // The one cache the grids of the program share.
    static PhotoThumbnailCache& shared();

    // What is known of the file: nullopt while it has not been made, an invalid image when the
    // file cannot be read as a picture.
    std::optional<Image> thumbnail(const std::string& path) const;
    // Has the thumbnail made unless it is known or on its way; `ready` runs on the main thread
    // once it is known (not when it was known already).
    void request(const std::string& path, std::function<void()> ready);
    // Forgets every thumbnail; work under way still finishes.
    void clear();
    std::size_t pendingCount() const;

    // The picture of the file fitted into a square of `pixels`; invalid when it cannot be read.
    // Any thread.
    static Image makeThumbnail(const std::string& path, int pixels);

private:
    mutable std::mutex lock_;
    std::map<std::string, Image> made_;
    std::map<std::string, std::vector<std::function<void()>>> waiting_;
    std::unique_ptr<OperationQueue> queue_;
};

}  // namespace platform
