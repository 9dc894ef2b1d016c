/*
 * Gives the driver a plain view of its own, passes a placement on only when the rectangle changes
 * and keeps the volume from going negative.
 */
#include "playerModel/NXQVPlayerControl.h"

#include "platform/kit/View.h"

NXQVPlayerControl::NXQVPlayerControl() : playbackView_(std::make_shared<platform::View>()) {}

NXQVPlayerControl::~NXQVPlayerControl() = default;

void NXQVPlayerControl::adjust(const platform::Rect& rect) {
    if (lastAdjust_ && *lastAdjust_ == rect) return;
    lastAdjust_ = rect;
    playbackView_->setFrame(rect);
}

void NXQVPlayerControl::setVideoVolume(double volume) {
    volume_ = volume < 0 ? 0 : volume;
}
