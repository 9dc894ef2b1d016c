/*
 * Keeps the wanted screen input (area, frame-rate limit, click marks) in one record and hands it
 * whole to a single capture session when an accepted change needs it. Regions in points become
 * pixel areas before they are stored there. The record survives a failed attempt, so starting a
 * recording can try the same input again. The session reports back through handlers that reach the
 * recorder weakly and pass the news on to its delegate.
 */
#include "screenrecord/DNScreenRecorder.h"

#include <cmath>

#include "platform/capture/CapturePresets.h"
#include "platform/kit/Screen.h"
#include "screenrecord/DNCapturePreviewView.h"

using platform::capture::ScreenArea;

ScreenArea DNScreenRecorder::screenAreaForRegion(const platform::Rect& region,
                                                 const platform::Rect& desktopFrame, double scale) {
    const platform::Rect bounds(platform::ZeroPoint, desktopFrame.size);
    platform::Rect r = region.isEmpty() ? bounds : region.intersection(bounds);
    if (r.isEmpty()) r = bounds;
    // The desktop is taken as one scale throughout: X places screens at pixel positions.
    const double left = desktopFrame.minX() + r.minX();
    // The y axis turns over here. A 400x300 region at (100, 50) on a 1440x900 screen placed at
    // (1920, 0) has its left at 2020 and its top at 900 - 350 = 550; at scale 2 the area is 4040,
    // 1100, 800, 600.
    const double top = desktopFrame.minY() + (desktopFrame.height() - r.maxY());
    return {static_cast<int>(std::lround(left * scale)), static_cast<int>(std::lround(top * scale)),
            static_cast<int>(std::lround(r.width() * scale)),
            static_cast<int>(std::lround(r.height() * scale))};
}

ScreenArea DNScreenRecorder::mainScreenArea(const platform::Rect& region) {
    const platform::Screen screen = platform::Screen::mainScreen();
    return screenAreaForRegion(region, screen.desktopFrame(), screen.backingScaleFactor());
}

std::shared_ptr<DNScreenRecorder> DNScreenRecorder::create(std::string& error) {
    std::shared_ptr<DNScreenRecorder> recorder(new DNScreenRecorder());
    recorder->captureSession_ = platform::capture::CaptureSession::create();
    recorder->wanted_.frameRateLimit = 24;
    recorder->wanted_.area = mainScreenArea({});
    // Runs before the handlers are set, so a failure here reaches the caller as a null result with
    // the reason, not through the delegate.
    if (!recorder->restartScreenInput(error)) return nullptr;
    // The recorder owns the session and the session gets these handlers; a shared pointer captured
    // in them would tie the two in a cycle.
    std::weak_ptr<DNScreenRecorder> weak = recorder;
    recorder->captureSession_->setFinishedHandler(
        [weak](const std::string& path, const std::string& failure) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate_.lock())
                d->screenRecorder_didFinishRecordingToOutputFile(self.get(), path, failure);
        });
    recorder->captureSession_->setInputFailedHandler([weak](const std::string& message) {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = self->delegate_.lock()) d->screenRecorder_inputDidFail(self.get(), message);
    });
    return recorder;
}

DNScreenRecorder::~DNScreenRecorder() {
    if (captureSession_) {
        captureSession_->setFinishedHandler({});
        captureSession_->setPreviewHandler({});
    }
}

bool DNScreenRecorder::restartScreenInput(std::string& error) {
    return captureSession_->setScreenInput(wanted_, error);
}

void DNScreenRecorder::addCaptureVideoPreview(const std::shared_ptr<DNCapturePreviewView>& view) {
    preview_ = view;
    std::weak_ptr<DNCapturePreviewView> weak = view;
    captureSession_->setPreviewHandler([weak](const platform::PixelImage& frame) {
        if (auto v = weak.lock()) v->setFrameImage(frame.toImage());
    });
}

void DNScreenRecorder::setSessionPreset(std::size_t presetIndex) {
    captureSession_->setPresetIndex(presetIndex);
}

void DNScreenRecorder::setMaxScreenInputFramerate(double framesPerSecond) {
    // Limits are compared after conversion, so values that give the same limit do not restart the
    // input. A change during a recording is dropped, not kept for later.
    const int limit = platform::capture::frameRateLimit(framesPerSecond);
    if (limit == wanted_.frameRateLimit || isRecording()) return;
    wanted_.frameRateLimit = limit;
    // The reason is not passed on: when the session is left without a picture input, startRecord
    // tries again and reports.
    std::string ignored;
    restartScreenInput(ignored);
}

void DNScreenRecorder::setCaptureMouseClicks(bool marks) {
    if (marks == wanted_.clickMarks || isRecording()) return;
    wanted_.clickMarks = marks;
    std::string ignored;
    restartScreenInput(ignored);
}

bool DNScreenRecorder::addDislayInputTocaptureSession_cropRect(const platform::Rect& cropRect,
                                                               std::string& error) {
    const ScreenArea area = mainScreenArea(cropRect);
    // An unchanged area is enough only while the session still has its picture; after an input was
    // lost, the same region starts it anew.
    if (area == captureSession_->screenInput().area && captureSession_->hasPictureInput()) return true;
    wanted_.area = area;
    return restartScreenInput(error);
}

bool DNScreenRecorder::setAudioDevice(const std::string& uniqueId, std::string& error) {
    // An empty id that is already set needs no work, but a named device must also still be
    // delivering, else it is set again.
    if (uniqueId == captureSession_->soundInputId() && (uniqueId.empty() || captureSession_->hasSoundInput()))
        return true;
    return captureSession_->setSoundInput(uniqueId, error);
}

bool DNScreenRecorder::startRecord(const std::string& path, std::string& error) {
    if (!captureSession_->hasPictureInput() && !restartScreenInput(error)) return false;
    return captureSession_->startRecording(path, error);
}

void DNScreenRecorder::stopRecord() {
    captureSession_->stopRecording();
}

bool DNScreenRecorder::isRecording() const {
    return captureSession_->isRecording();
}

const platform::capture::ScreenInput& DNScreenRecorder::screenInput() const {
    return captureSession_->screenInput();
}
