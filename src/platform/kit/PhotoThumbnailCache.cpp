/*
 * Keeps one record per path in two maps under one mutex: waiting_ holds the callbacks of paths
 * still being decoded, made_ the results, failures included. The first request for a path queues
 * one operation, and later ones only add their callbacks to it. The worker decodes without the
 * lock, moves the path from waiting_ to made_ in a single locked step, and then hands the
 * callbacks to the main run loop.
 */
#include "platform/kit/PhotoThumbnailCache.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QBuffer>
#include <QImageReader>
#include <algorithm>

#include "platform/foundation/Processors.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsQt.h"

namespace platform {

namespace {

// Decoding is the slow part: at most two workers, no more than the processors this process may
// run on.
int workerCount() {
    return std::min(usableProcessorCount(), 2);
}

// A worker yields to the main thread when they share a processor: the interface stays smooth
// while thumbnails are made.
void lowerThisThreadsPriority() {
    // On Linux a nice value set for a thread id applies to that thread alone, so the main thread
    // keeps its own. The thread-local flag limits this to one system call per worker thread.
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

}  // namespace

PhotoThumbnailCache::PhotoThumbnailCache() : queue_(std::make_unique<OperationQueue>(workerCount())) {
    queue_->finishBeforeApplicationEnds();
}

PhotoThumbnailCache::~PhotoThumbnailCache() {
    // The operations capture `this` and use the mutex and both maps, so the wait must end before
    // the members are destroyed.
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
        // A known path returns without calling `ready`, so a caller looks at thumbnail() as well.
        if (made_.count(path)) return;
        auto& waiting = waiting_[path];
        const bool underWay = !waiting.empty();
        // An empty list means operator[] has just created the entry. A request without a callback
        // therefore stores one that does nothing; otherwise the next request would also find an
        // empty list and queue a second decode.
        if (ready)
            waiting.push_back(std::move(ready));
        else if (!underWay)
            waiting.push_back([] {});
        if (underWay) return;
    }
    queue_->addOperation([this, path] {
        lowerThisThreadsPriority();
        Image picture = makeThumbnail(path, kThumbnailPixels);
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard guard(lock_);
            // The result is stored before the callbacks are posted, so a callback that asks
            // thumbnail() finds it, unless clear() came between. A clear() during the decode does
            // not stop this store.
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
    QByteArray bytes = pictureFileBytes(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Only larger pictures are reduced: 4000 by 3000 is decoded at 192 by 144 for a limit of 192.
    // The size is taken before the orientation is applied, but a quarter turn still fits because
    // the limit is a square.
    if (full.isValid() && (full.width() > pixels || full.height() > pixels))
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatio));
    QImage picture = reader.read();
    if (picture.isNull()) return Image();
    // Catches a picture whose size the reader could not tell in advance, which was therefore
    // decoded at full size.
    if (picture.width() > pixels || picture.height() > pixels)
        picture = picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

}  // namespace platform
