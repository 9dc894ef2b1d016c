// DNCaptureController: the process-wide queue of thumbnail jobs for file nodes. A job takes one
// frame of the node's first video track through the general converter engine, one job at a time
// on the queue's own thread, so that adding files never waits for frames. A node without a
// picture to take gets the placeholder instead.
//
// Thumbnails are handed to the main thread: a node's "thumbnail" changes, and its observers are
// told, only there. addJob may be called on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "assistants/DNCapture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"

class DNCaptureController : public DNCaptureDelegate {
public:
    static constexpr float kPlaceholderWidth = 300;
    static constexpr float kPlaceholderHeight = 200;

    // The one controller, made on first use.
    static DNCaptureController& shareCaptureQueue();
    // Makes the shared controller the queue that file nodes hand their thumbnail jobs to. Called
    // once at start-up.
    static void installThumbnailQueue();

    DNCaptureController();
    ~DNCaptureController() override;
    DNCaptureController(const DNCaptureController&) = delete;
    DNCaptureController& operator=(const DNCaptureController&) = delete;

    void setMaxConcurrentThread(std::int32_t count);
    // Queues a job for the node's first video track: at second 10, or half way through a video
    // of 10 seconds or less, at a random second from 0 to 9 when the length is unknown, and at
    // none (the placeholder) for a video of a second or less. A node without a video track gets
    // the placeholder at once, without a job.
    void addJob(const std::shared_ptr<DNFileNode>& node);

    // The node's thumbnail becomes the picture, or the placeholder, on the main thread.
    void captureSucess_withImage(DNCapture& capture, const std::shared_ptr<DNImage>& image) override;
    void captureFailed_withError(DNCapture& capture, const platform::Error& error) override;

    // Where the jobs take their frames (the general converter engine unless replaced). Affects
    // the jobs queued afterwards.
    void setFrameGrabber(DNCapture::FrameGrabber grabber);
    // Returns when every queued job has run; not from a job.
    void waitUntilAllJobsAreFinished();

private:
    void handThumbnailToMainThread(const std::shared_ptr<DNFileNode>& node, std::shared_ptr<DNImage> image);

    std::unique_ptr<platform::OperationQueue> captureQueue;  // made by the constructor; locks itself
    std::mutex grabberLock_;
    DNCapture::FrameGrabber frameGrabber_;  // guarded by grabberLock_
};
