#include "platform/kit/PhotoThumbnailCache.h"

#include <QImageReader>
#include <QString>
#include <algorithm>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsQt.h"

namespace platform {

namespace {

// Decoding is the slow part; two workers keep the main thread and other work responsive.
int workerCount() {
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::min(2u, processors));
}

}  // namespace

PhotoThumbnailCache::PhotoThumbnailCache() : queue_(std::make_unique<OperationQueue>(workerCount())) {
    queue_->finishBeforeApplicationEnds();
}

PhotoThumbnailCache::~PhotoThumbnailCache() {
    queue_->cancelAllOperations();
    queue_->waitUntilAllOperationsAreFinished();
}

PhotoThumbnailCache& PhotoThumbnailCache::shared() {
    static PhotoThumbnailCache cache;
    return cache;
}

std::optional<Image> PhotoThumbnailCache::thumbnail(const std::string& path) const {
    std::lock_guard guard(lock_);
    if (auto found = made_.find(path); found != made_.end()) return found->second;
    return std::nullopt;
}

void PhotoThumbnailCache::request(const std::string& path, std::function<void()> ready) {
    {
        std::lock_guard guard(lock_);
        if (made_.count(path)) return;
        auto& waiting = waiting_[path];
        const bool underWay = !waiting.empty();
        if (ready)
            waiting.push_back(std::move(ready));
        else if (!underWay)
            waiting.push_back([] {});
        if (underWay) return;
    }
    queue_->addOperation([this, path] {
        Image picture = makeThumbnail(path, kThumbnailPixels);
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard guard(lock_);
            made_[path] = std::move(picture);
            if (auto found = waiting_.find(path); found != waiting_.end()) {
                callbacks = std::move(found->second);
                waiting_.erase(found);
            }
        }
        RunLoop::main().perform([callbacks = std::move(callbacks)] {
            for (const auto& callback : callbacks) callback();
        });
    });
}

void PhotoThumbnailCache::clear() {
    std::lock_guard guard(lock_);
    made_.clear();
}

std::size_t PhotoThumbnailCache::pendingCount() const {
    std::lock_guard guard(lock_);
    return waiting_.size();
}

Image PhotoThumbnailCache::makeThumbnail(const std::string& path, int pixels) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > pixels || full.height() > pixels))
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull()) return Image();
    if (picture.width() > pixels || picture.height() > pixels)
        picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace platform
