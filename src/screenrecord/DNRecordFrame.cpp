#include "screenrecord/DNRecordFrame.h"

#include <limits>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Screen.h"

using platform::Rect;

DNFrameViewExt::DNFrameViewExt(const Rect& frame) : View(frame) {}

void DNFrameViewExt::setClearFrame(const Rect& frame) {
    clearFrame_ = frame;
    setNeedsDisplay();
}

void DNFrameViewExt::drawRect(platform::GraphicsContext& context, const Rect& dirtyRect) {
    (void)dirtyRect;
    context.saveGraphicsState();
    context.setCompositeOperation(platform::CompositeOperation::Copy);
    context.fillRect(bounds(), platform::Color::clear());
    context.restoreGraphicsState();
    platform::BezierPath path = platform::BezierPath::rect(bounds());
    path.appendPath(platform::BezierPath::rect(clearFrame_));
    path.setWindingRule(platform::WindingRule::EvenOdd);
    context.setFillColor(platform::Color::rgb(0.1, 0.1, 0.1, 0.3));
    context.fillPath(path);
}

DNRecordFrame::DNRecordFrame(const Rect& region)
    : Window(platform::Screen::mainScreen().frame(), platform::BorderlessWindowMask) {
    const Rect screen = platform::Screen::mainScreen().frame();
    setOpaque(false);
    setHasShadow(false);
    setIgnoresMouseEvents(true);
    setBackgroundColor(platform::Color::clear());
    setLevel(std::numeric_limits<int>::max());
    auto view = std::make_shared<DNFrameViewExt>(Rect(0, 0, screen.width(), screen.height()));
    const Rect clear(region.minX() - screen.minX(), region.minY() - screen.minY(), region.width(),
                     region.height());
    view->setClearFrame(clear);
    setContentView(view);
    // Cut out rather than drawn clear: a screen without a compositing manager would show the
    // clear pixels as black, and they would be recorded.
    setExcludedArea(clear);
}

void DNRecordFrame::displayFrame() {
    orderFront();
}

void DNRecordFrame::destroyFrame() {
    orderOut();
}

DNFrameViewExt* DNRecordFrame::frameView() const {
    return dynamic_cast<DNFrameViewExt*>(contentView().get());
}
