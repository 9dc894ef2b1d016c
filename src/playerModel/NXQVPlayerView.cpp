/*
 * Mouse movement drives this view: the first move builds the control bar and starts a one-second
 * timer, later moves raise a countdown, and each tick lowers it until the bar fades, is removed
 * and the pointer is hidden. The timer and the bar start together in mouseMoved and end together
 * in removeControlBar, so a running timer stands for a bar that is up. Keys and the bar's controls
 * go to the delegate, and the paused state is read back from it rather than kept here.
 */
#include "playerModel/NXQVPlayerView.h"

#include "controls/NXSlider.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/TrackingArea.h"
#include "platform/kit/ViewAnimator.h"
#include "playerModel/NXQVPlayerControlBar.h"

NXQVPlayerView::NXQVPlayerView(const platform::Rect& frame) : View(frame) {
    addTrackingArea(std::make_shared<platform::TrackingArea>(
        platform::Rect(),
        platform::TrackingMouseMoved | platform::TrackingActiveAlways | platform::TrackingInVisibleRect, this));
}

NXQVPlayerView::~NXQVPlayerView() {
    if (timerRcorder_) platform::RunLoop::main().cancel(timerRcorder_);
    // A view that goes while it has the pointer hidden must give it back, since nobody else knows
    // of its hide.
    setCursorShown(true);
}

void NXQVPlayerView::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    context.fillRect(dirtyRect, platform::Color::black());
}

void NXQVPlayerView::setCursorShown(bool shown) {
    // Kept balanced: the pointer is hidden once at most, by this view.
    if (shown == !cursorHidden_) return;
    cursorHidden_ = !shown;
    if (shown)
        platform::Cursor::unhide();
    else
        platform::Cursor::hide();
}

void NXQVPlayerView::hideCursor() { setCursorShown(false); }

void NXQVPlayerView::keyDown(const platform::Event& event) {
    if (!delegate_) return;
    switch (event.keyCode) {
    case platform::KeyCode::Space:
        delegate_->fullScreenModeRequestPauseOrContinue(this);
        // Asked after the request, so the button shows what the delegate really did. The bar is
        // tested because the keys also work while none is up.
        if (controlBar_) controlBar_->setPaused(delegate_->fullScreenModeRequestIsPaused());
        break;
    case platform::KeyCode::Escape:
        // The bar goes first, so the delegate hears that it is hidden before it is asked to leave
        // full screen.
        removeControlBar(true);
        delegate_->fullScreenModeRequestExite(this);
        break;
    case platform::KeyCode::LeftArrow:
        delegate_->fullScreenModeRequestLowerVolume(this);
        break;
    case platform::KeyCode::RightArrow:
        delegate_->fullScreenModeRequestLouderVolume(this);
        break;
    default:
        break;
    }
}

void NXQVPlayerView::mouseMoved(const platform::Event&) {
    if (timerRcorder_) {
        // Catches a bar that has faded but not yet been removed: it is brought back instead of
        // being built again.
        if (controlBar_ && controlBar_->alphaValue() < 0.1) controlBar_->animator().setAlphaValue(1);
        setCursorShown(true);
        // Each move adds one tick, and a mark above 6 falls back to 6: 3 becomes 4, 6 becomes 7,
        // and 7 becomes 6. Steady movement therefore keeps the mark at 6 or 7.
        timeMark_ = timeMark_ > kControlBarTicks ? kControlBarTicks : timeMark_ + 1;
        return;
    }
    // The run loop keeps the closure, so a shared pointer here would keep the view alive. The view
    // must itself be owned by a shared_ptr, for this call and for shared_from_this below.
    std::weak_ptr<View> weak = weak_from_this();
    timerRcorder_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [weak] {
        if (auto self = std::static_pointer_cast<NXQVPlayerView>(weak.lock())) self->timerStep();
    });
    timeMark_ = kControlBarTicks;
    controlBar_ = std::make_shared<NXQVPlayerControlBar>(platform::Rect(0, 0, bounds().width(), kControlBarHeight));
    controlBar_->setAutoresizingMask(platform::ViewWidthSizable);
    controlBar_->initControlSence(std::static_pointer_cast<NXQVPlayerView>(shared_from_this()));
    if (delegate_) {
        controlBar_->durationSlider()->setMaxValue(delegate_->fullScreenModeRequestVideoDuration());
        timeRemember_ = delegate_->fullScreenModeRequestVideoCurrentPlaybackTime();
        controlBar_->durationSlider()->setValue(timeRemember_);
        controlBar_->volumeSlider()->setValue(delegate_->fullScreenModeRequestVideoVolume());
        controlBar_->setPaused(delegate_->fullScreenModeRequestIsPaused());
    }
    // Added transparent, so that the animator has something to fade in from.
    controlBar_->setAlphaValue(0);
    if (delegate_) delegate_->fullScreenModeWillShowControlBar();
    addSubview(controlBar_);
    controlBar_->animator().setAlphaValue(1);
    setCursorShown(true);
}

void NXQVPlayerView::timerStep() {
    timeMark_ -= 1;
    // From 6, six ticks bring the mark to 0 and start the fade; the seventh brings it to -1 and
    // removes the bar, which leaves the fade a second to play.
    if (timeMark_ < 1 && controlBar_) controlBar_->animator().setAlphaValue(0);
    if (timeMark_ < 0) {
        removeControlBar(false);
        timeMark_ = 0;
    }
}

// Can be called with no bar up: the delegate is then told nothing, but the pointer is still set as
// asked.
void NXQVPlayerView::removeControlBar(bool showingCursor) {
    if (timerRcorder_) {
        platform::RunLoop::main().cancel(timerRcorder_);
        // Zero means no timer; with it, the next mouse move builds a new bar.
        timerRcorder_ = 0;
    }
    if (controlBar_) {
        if (delegate_) delegate_->fullScreenModeDidHiddenControlBar();
        controlBar_->removeFromSuperview();
        controlBar_.reset();
    }
    setCursorShown(showingCursor);
}

void NXQVPlayerView::exitFullScreenModeAndClean() { removeControlBar(true); }

void NXQVPlayerView::playbackTimerStep(double seconds) {
    if (!controlBar_) return;
    controlBar_->durationSlider()->setValue(seconds);
    if (delegate_) controlBar_->setPaused(delegate_->fullScreenModeRequestIsPaused());
}

void NXQVPlayerView::onDurationValueChange(platform::Control* sender) {
    if (delegate_ && sender) delegate_->fullScreenModeRequestSeek(this, sender->doubleValue());
}

void NXQVPlayerView::onVolumeValueChange(platform::Control* sender) {
    if (delegate_ && sender) delegate_->fullScreenModeRequestSetVolume(this, float(sender->doubleValue()));
}

void NXQVPlayerView::onPauseAndPlayChange(platform::Control*) {
    if (!delegate_) return;
    delegate_->fullScreenModeRequestPauseOrContinue(this);
    if (controlBar_) controlBar_->setPaused(delegate_->fullScreenModeRequestIsPaused());
}

void NXQVPlayerView::onExitFullScreen(platform::Control*) {
    // Unlike Escape in keyDown, this removes the bar even when there is no delegate.
    removeControlBar(true);
    if (delegate_) delegate_->fullScreenModeRequestExite(this);
}
