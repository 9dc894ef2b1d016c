/*
 * Lowers a number on screen once a second and then runs an action given by the caller. The number
 * lives only in the DNBGView: the window's getter, setter and timer all go through it, and each
 * change asks for a redraw. Set the number and the action before displayCountdown(), since the
 * first tick already works from them.
 */
#include "screenrecord/DNCountDown.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Screen.h"

using platform::Rect;

namespace {
constexpr double kWidth = 300;
constexpr double kHeight = 200;
}  // namespace

DNBGView::DNBGView(const Rect& frame) : View(frame) {}

void DNBGView::setNumber(int number) {
    number_ = number;
    setNeedsDisplay();
}

void DNBGView::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    (void)dirtyRect;
    const Rect area = bounds();
    context.saveGraphicsState();
    // Copy replaces the old pixels with clear ones. With ordinary blending a clear fill changes
    // nothing, and the translucent panel and old digits would pile up at each redraw.
    context.setCompositeOperation(platform::CompositeOperation::Copy);
    context.fillRect(area, platform::Color::clear());
    context.restoreGraphicsState();
    context.setFillColor(platform::Color::rgb(0, 0, 0, 0.6));
    context.fillPath(platform::BezierPath::roundedRect(area, 20, 20));
    const platform::AttributedString text(
        std::to_string(number_),
        platform::TextAttributes(platform::Font::boldSystemFont(80), platform::Color::rgb(1, 0, 0, 1)));
    const platform::Size size = text.size();
    context.drawTextAtPoint(text, {area.midX() - size.width / 2, area.midY() - size.height / 2});
}

std::shared_ptr<DNCountDown> DNCountDown::countDown() {
    return std::make_shared<DNCountDown>();
}

DNCountDown::DNCountDown()
    : Window(Rect((platform::Screen::mainScreen().frame().width() - kWidth) / 2,
                  (platform::Screen::mainScreen().frame().height() - kHeight) / 2, kWidth, kHeight),
             platform::BorderlessWindowMask) {
    setOpaque(false);
    setBackgroundColor(platform::Color::clear());
    setAlphaValue(1.0);
    setLevel(platform::FloatingWindowLevel);
    reserve_ = std::make_shared<DNBGView>(Rect(0, 0, kWidth, kHeight));
    reserve_->setNumber(3);
    contentView()->addSubview(reserve_);
}

DNCountDown::~DNCountDown() {
    if (countdownTimer_) platform::RunLoop::main().cancel(countdownTimer_);
}

void DNCountDown::setCountDownNumber(int number) {
    reserve_->setNumber(number);
}

int DNCountDown::countDownNumber() const {
    return reserve_->number();
}

void DNCountDown::displayCountdown() {
    makeKeyAndOrderFront();
    // A second call during a count only brings the window forward; another timer would make the
    // number fall twice as fast.
    if (countdownTimer_) return;
    // The timer captures a bare `this`, so the window holds a reference to itself until tick()
    // ends the count.
    keepAlive_ = std::static_pointer_cast<DNCountDown>(shared_from_this());
    countdownTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(1.0, [this] { tick(); });
}

void DNCountDown::tick() {
    const int n = reserve_->number();
    // From 3 the ticks show 2 after one second and 1 after two, and the third ends the count. A
    // number of 1 or less ends it at the first tick.
    if (n >= 2) {
        reserve_->setNumber(n - 1);
        return;
    }
    reserve_->setNumber(0);
    platform::RunLoop::main().cancel(countdownTimer_);
    countdownTimer_ = 0;
    // Moving the self-reference into a local breaks the cycle, yet keeps the window alive to the
    // end of this method even if the action drops the last other owner.
    auto keep = std::move(keepAlive_);
    if (action_) action_();
    setAlphaValue(0);
    orderOut();
}
