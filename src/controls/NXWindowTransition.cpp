/*
 * Runs window flips one after another through a single flip view and a temporary mask window. A
 * request either starts at once or waits in a queue; starting it takes both pictures, works out
 * the place, raises the mask and sets two main run loop timers. The first timer shows the real
 * second window and runs the completion action, the second removes the mask and starts the next
 * request. The animating flag stays set from the raising of the mask until its removal, and that
 * is what keeps flips apart.
 */
#include "controls/NXWindowTransition.h"

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Screen.h"
#include "platform/kit/View.h"

using platform::Point;
using platform::Rect;
using platform::Window;

std::shared_ptr<NXWindowTransition> NXWindowTransition::transition() {
    // Never destroyed: its views must not outlive the graphical application at exit.
    static auto* const shared =
        new std::shared_ptr<NXWindowTransition>(std::make_shared<NXWindowTransition>());
    return *shared;
}

NXWindowTransition::NXWindowTransition() {
    qcview_ = std::make_shared<controls::WindowFlipView>();
    const double scale = platform::Screen::mainScreen().backingScaleFactor();
    screenScaleFactor_ = scale > 0 ? scale : 1;
}

NXWindowTransition::~NXWindowTransition() {
    qcview_->stopRendering();
    if (maskWindow_) maskWindow_->orderOut();
}

platform::Image NXWindowTransition::pictureOfWindow(Window& window, double scale) {
    platform::Image picture = window.imageOfWindow(scale);
    if (picture.isValid()) picture.setSize(window.frame().size);
    return picture;
}

void NXWindowTransition::flipWindow(const std::shared_ptr<Window>& from, const std::shared_ptr<Window>& to,
                                    bool isForward, const std::shared_ptr<NXAction>& endAction) {
    enqueue({from, to, isForward, endAction ? endAction->copy() : nullptr});
}

void NXWindowTransition::flipWindow(const std::shared_ptr<Window>& from, const std::shared_ptr<Window>& to,
                                    bool isForward) {
    enqueue({from, to, isForward, std::nullopt});
}

void NXWindowTransition::enqueue(Request request) {
    if (animating_) {
        pending_.push_back(std::move(request));
        return;
    }
    start(request);
}

void NXWindowTransition::start(const Request& request) {
    // The held action changes when the flip starts, not when it is queued, so a waiting request
    // cannot replace the completion of the running flip.
    if (request.endAction) action_ = *request.endAction;
    // Requests hold their windows weakly, so either may be gone by the time a queued flip starts.
    // A missing window gives an empty picture, and the place then comes from the other one.
    auto from = request.from.lock();
    auto to = request.to.lock();
    // Both pictures are taken before animationWillStart orders the first window out.
    const platform::Image fromPicture = from ? pictureOfWindow(*from, screenScaleFactor_) : platform::Image();
    const platform::Image toPicture = to ? pictureOfWindow(*to, screenScaleFactor_) : platform::Image();
    tmpFrom_ = from;
    tmpGoing_ = to;

    Rect rect = from ? from->frame() : (to ? to->frame() : Rect());
    const platform::Size going = to ? to->frame().size : rect.size;
    // Grows the area around its own centre until the second window fits: 400 wide against 600 is
    // inset by -100 on each side. Width and height grow independently, and a smaller second window
    // changes nothing.
    if (going.width > rect.width()) rect = rect.inset(-(going.width - rect.width()) / 2, 0);
    if (going.height > rect.height()) rect = rect.inset(0, -(going.height - rect.height()) / 2);
    // On whole points, rounded down going forward and up coming back: a window that flips to
    // another and back lands where it was, where halves rounded alike would creep a point a trip.
    const Point centred{rect.minX() + rect.width() / 2 - going.width / 2,
                        rect.minY() + rect.height() / 2 - going.height / 2};
    // For example, a window 101 wide at x = 0 flips to one 50 wide: 50.5 - 25 = 25.5, floored to
    // 25. Coming back, the centre is 50 and 50 - 50.5 = -0.5, raised to 0, the starting place.
    maskOrgin_ = request.forward ? Point{std::floor(centred.x), std::floor(centred.y)}
                                 : Point{std::ceil(centred.x), std::ceil(centred.y)};
    transilateImage(fromPicture, toPicture, rect, request.forward ? 0 : 1);
}

void NXWindowTransition::transilateImage(const platform::Image& from, const platform::Image& to,
                                         const Rect& frame, int kind) {
    animating_ = true;
    auto mask = std::make_shared<Window>(Rect(), platform::BorderlessWindowMask);
    mask->setBackgroundColor(platform::Color::clear());
    mask->setLevel(platform::FloatingWindowLevel);
    mask->setOpaque(false);
    mask->setHasShadow(false);
    mask->setIgnoresMouseEvents(true);
    // Adds a fifth of the size on every side, so an area of 500 by 300 gets a mask of 700 by 420.
    mask->setFrame(frame.inset(-frame.width() / 5, -frame.height() / 5), false);
    maskWindow_ = mask;

    qcview_->setFactor(kind == 0 ? 1 : -1);
    qcview_->setScale(screenScaleFactor_);
    qcview_->removeFromSuperview();
    qcview_->setFrame(Rect(platform::ZeroPoint, mask->frame().size));
    qcview_->setImageFrom(from);
    qcview_->setImageTo(to);
    mask->contentView()->addSubview(qcview_);
    mask->makeKeyAndOrderFront();
    qcview_->startRendering(kDidEndDelay);
    // The mask is already in front and rendering when this hides the first window, so the place is
    // not left bare between the two.
    animationWillStart();

    std::weak_ptr<NXWindowTransition> weak = weak_from_this();
    // This timer fires 0.02 seconds before the one that closes the mask, so the real window is in
    // place underneath before the mask goes. Both hold the animator weakly and do nothing once it
    // is gone.
    platform::RunLoop::main().performAfterDelay(kDidEndDelay, [weak] {
        if (auto self = weak.lock()) self->animationDidEnd();
    });
    platform::RunLoop::main().performAfterDelay(kCloseMaskDelay, [weak] {
        if (auto self = weak.lock()) self->closeMaskWindow();
    });
}

void NXWindowTransition::animationWillStart() {
    if (auto from = tmpFrom_.lock()) from->orderOut();
    platform::NotificationCenter::defaultCenter().post(NXWindowTransilationAnimationWillStart);
}

void NXWindowTransition::animationDidEnd() {
    if (auto going = tmpGoing_.lock()) {
        // Ordered in fully transparent and moved before it becomes visible, so the window does not
        // flash at its old position.
        going->setAlphaValue(0);
        going->makeKeyAndOrderFront();
        going->setFrameOrigin(maskOrgin_);
        going->setAlphaValue(1);
    }
    platform::NotificationCenter::defaultCenter().post(NXWindowTransilationAnimationDidEnded);
    // Takes the action out before running it, so it runs once and whatever it sets up is not
    // cleared afterwards. A flip requested from inside it is queued, because the animating flag is
    // still set until closeMaskWindow.
    auto action = std::move(action_);
    action_.reset();
    if (action) action->exe();
}

void NXWindowTransition::closeMaskWindow() {
    qcview_->stopRendering();
    qcview_->removeFromSuperview();
    if (maskWindow_) maskWindow_->orderOut();
    maskWindow_.reset();
    // Cleared only after the view has left the old mask, since the next flip puts the same view
    // into a new one.
    animating_ = false;
    if (!pending_.empty()) {
        Request next = std::move(pending_.front());
        pending_.pop_front();
        start(next);
    }
}
