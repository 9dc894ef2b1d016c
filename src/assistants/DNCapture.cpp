/*
 * Runs one thumbnail job from frame to report: main gets encoded bytes from the given grabber, or
 * from the converter engine when none is set, and onDidFinishedCapture decodes them and tells the
 * delegate of the picture or the failure.
 */
#include "assistants/DNCapture.h"

#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"

DNCapture::DNCapture(std::string path) : captureFile_(std::move(path)) {}

DNCapture::DNCapture(std::shared_ptr<DNFileNode> node) : fileNode_(std::move(node)) {
    // A null node leaves the path empty instead of being dereferenced.
    if (fileNode_) captureFile_ = fileNode_->path();
}

DNCapture::~DNCapture() = default;

void DNCapture::main() {
    std::optional<platform::Data> result;
    try {
        if (captureTime_ >= 0) {
            result = frameGrabber_ ? frameGrabber_(captureFile_, captureSize_, captureTime_)
                                   : DAZuruzivExtractImage(captureFile_, captureSize_, captureTime_);
        }
    } catch (const platform::Exception&) {
        // A grab that throws counts as no frame, so the delegate still hears of a failure.
        result.reset();
    }
    onDidFinishedCapture(result);
}

void DNCapture::cancel() {
    if (captureTask_ && captureTask_->isRunning()) captureTask_->interrupt();
}

void DNCapture::onDidFinishedCapture(const std::optional<platform::Data>& data) {
    platform::Image picture;
    if (data && !data->empty()) picture = platform::Image::fromData(*data);
    if (picture.isValid()) {
        if (delegate_)
            delegate_->captureSucess_withImage(*this, std::make_shared<DNImage>(picture, picture.size()));
        return;
    }
    if (delegate_) delegate_->captureFailed_withError(*this, platform::Error{"Cannot capture image.", 0, {}});
}
