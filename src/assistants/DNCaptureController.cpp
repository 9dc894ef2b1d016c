#include "assistants/DNCaptureController.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "Utilities/Image/UtilitiesImage.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr float kLongestWait = 10;

// The second to take a video's frame at: halfway, or at the tenth second of a longer video; a
// clip shorter than two seconds gives its first second, which lies inside it however short it is.
std::int32_t captureTimeForDuration(float duration) {
    if (duration > 0) {
        return duration > kLongestWait ? static_cast<std::int32_t>(kLongestWait)
                                       : static_cast<std::int32_t>(duration * 0.5f);
    }
    // No length was read: any early second will do.
    thread_local std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<std::int32_t>(0, 9)(generator);
}

}  // namespace

DNCaptureController& DNCaptureController::shareCaptureQueue() {
    // Kept for the life of the process: a job may still be running while the program ends.
    static DNCaptureController* controller = new DNCaptureController;
    return *controller;
}

void DNCaptureController::installThumbnailQueue() {
    DNFileNode::setThumbnailQueue(
        [](const std::shared_ptr<DNFileNode>& node) { shareCaptureQueue().addJob(node); });
}

DNCaptureController::DNCaptureController() : captureQueue(std::make_unique<platform::OperationQueue>(1)) {
    // No picture is being made while the application is taken down.
    captureQueue->finishBeforeApplicationEnds();
}

DNCaptureController::~DNCaptureController() = default;

void DNCaptureController::setMaxConcurrentThread(std::int32_t count) {
    captureQueue->setMaxConcurrentOperationCount(count);
}

void DNCaptureController::addJob(const std::shared_ptr<DNFileNode>& node) {
    if (!node) return;
    try {
        auto capture = std::make_shared<DNCapture>(node);
        if (node->videoTracks().empty() || !node->videoTracks().front()) {
            handThumbnailToMainThread(node, DNCreatePlaceholderImage(kPlaceholderWidth, kPlaceholderHeight));
            return;
        }
        const DNTVideo& track = *node->videoTracks().front();
        DNSize size =
            DNAspectFitSize(DNSize{static_cast<float>(track.width()), static_cast<float>(track.height())},
                            DNCapture::kDefaultCaptureSize);
        // Without a frame size the engine is asked for the full box width.
        if (!(size.width > 0) || !(size.height > 0)) size = DNCapture::kDefaultCaptureSize;
        capture->setCaptureSize(size);
        capture->setCaptureTime(captureTimeForDuration(track.duration()));
        capture->setDelegate(this);
        {
            std::lock_guard guard(grabberLock_);
            capture->setFrameGrabber(frameGrabber_);
        }
        captureQueue->addOperation([capture] { capture->main(); });
    } catch (const platform::Exception&) {
        std::fputs("error: fetch video thumbnail failed.\n", stderr);
    }
}

void DNCaptureController::captureSucess_withImage(DNCapture& capture, const std::shared_ptr<DNImage>& image) {
    handThumbnailToMainThread(capture.fileNode(), image);
}

void DNCaptureController::captureFailed_withError(DNCapture& capture, const platform::Error& error) {
    (void)error;
    handThumbnailToMainThread(capture.fileNode(),
                              DNCreatePlaceholderImage(kPlaceholderWidth, kPlaceholderHeight));
}

void DNCaptureController::setFrameGrabber(DNCapture::FrameGrabber grabber) {
    std::lock_guard guard(grabberLock_);
    frameGrabber_ = std::move(grabber);
}

void DNCaptureController::waitUntilAllJobsAreFinished() {
    captureQueue->waitUntilAllOperationsAreFinished();
}

void DNCaptureController::handThumbnailToMainThread(const std::shared_ptr<DNFileNode>& node,
                                                    std::shared_ptr<DNImage> image) {
    if (!node) return;
    platform::RunLoop::main().perform([node, image = std::move(image)] { node->setThumbnail(image); });
}
