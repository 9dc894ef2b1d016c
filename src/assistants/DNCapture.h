// DNCapture: one thumbnail job: a frame of a file's video taken through the general converter
// engine, turned into a picture and reported to the delegate. Jobs run on the capture queue's
// thread (DNCaptureController); the delegate is told on that thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Utilities/Image/DNImage.h"
#include "Utilities/Utilities.h"
#include "model/DNFileNode.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/Value.h"

class DNCapture;

class DNCaptureDelegate {
public:
    virtual ~DNCaptureDelegate() = default;
    virtual void captureSucess_withImage(DNCapture& capture, const std::shared_ptr<DNImage>& image) {
        (void)capture;
        (void)image;
    }
    virtual void captureFailed_withError(DNCapture& capture, const platform::Error& error) {
        (void)capture;
        (void)error;
    }
};

class DNCapture : public platform::Object {
public:
    // The encoded frame of the file at the second, `size` pixels wide; nothing when none came out.
    using FrameGrabber =
        std::function<std::optional<platform::Data>(const std::string& path, DNSize size, int second)>;

    static constexpr DNSize kDefaultCaptureSize{342, 222};

    // A capture of a bare file, or of a node's file: second 0 at 342 x 222.
    explicit DNCapture(std::string path);
    explicit DNCapture(std::shared_ptr<DNFileNode> node);
    ~DNCapture() override;

    // The job: takes the frame (none for a negative capture time) and reports the outcome.
    void main();
    // Interrupts the capture task when one runs. The job itself still runs to its end.
    void cancel();
    // Tells the delegate of the picture the data makes, or of the failure ("Cannot capture image.",
    // code 0) when there is no data or it is no picture.
    void onDidFinishedCapture(const std::optional<platform::Data>& data);

    // Not owned: the delegate must outlive the job.
    DNCaptureDelegate* delegate() const { return delegate_; }
    void setDelegate(DNCaptureDelegate* delegate) { delegate_ = delegate; }
    // The second to take the frame at; negative takes none.
    std::int32_t captureTime() const { return captureTime_; }
    void setCaptureTime(std::int32_t seconds) { captureTime_ = seconds; }
    DNSize captureSize() const { return captureSize_; }
    void setCaptureSize(DNSize size) { captureSize_ = size; }
    const std::shared_ptr<DNFileNode>& fileNode() const { return fileNode_; }
    void setFileNode(std::shared_ptr<DNFileNode> node) { fileNode_ = std::move(node); }
    const std::shared_ptr<platform::Task>& captureTask() const { return captureTask_; }
    void setCaptureTask(std::shared_ptr<platform::Task> task) { captureTask_ = std::move(task); }
    const std::string& captureFile() const { return captureFile_; }
    void setCaptureFile(std::string path) { captureFile_ = std::move(path); }
    // The general converter engine's frame grab unless another is given.
    void setFrameGrabber(FrameGrabber grabber) { frameGrabber_ = std::move(grabber); }

private:
    std::int32_t captureTime_ = 0;
    DNCaptureDelegate* delegate_ = nullptr;
    DNSize captureSize_ = kDefaultCaptureSize;
    std::shared_ptr<DNFileNode> fileNode_;
    std::shared_ptr<platform::Task> captureTask_;
    std::string captureFile_;
    FrameGrabber frameGrabber_;
};
