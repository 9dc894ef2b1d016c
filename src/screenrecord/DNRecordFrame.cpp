/*
 * Marks the recorded region with a click-through window that has a hole where the region is. The
 * constructor settles the window's size and the hole, and DNFrameViewExt fills what lies around
 * the hole, either dim or as a solid outline. The region cannot be changed afterwards; another
 * region needs a new DNRecordFrame.
 */
#include "screenrecord/DNRecordFrame.h"

#include <limits>

#include "platform/capture/X11Screen.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Screen.h"

using platform::Rect;

DNFrameViewExt::DNFrameViewExt(const Rect& frame, bool outlineOnly)
    : View(frame), outlineOnly_(outlineOnly) {}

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
    // Under the even-odd rule a point inside both rectangles counts twice and stays unfilled, so
    // only the part of the view outside clearFrame_ gets the colour.
    platform::BezierPath path = platform::BezierPath::rect(bounds());
    path.appendPath(platform::BezierPath::rect(clearFrame_));
    path.setWindingRule(platform::WindingRule::EvenOdd);
    context.setFillColor(outlineOnly_ ? platform::Color::rgb(0.9, 0.1, 0.1, 1)
                                      : platform::Color::rgb(0.1, 0.1, 0.1, 0.3));
    context.fillPath(path);
}

DNRecordFrame::DNRecordFrame(const Rect& region)
    : DNRecordFrame(region, platform::capture::screenHasCompositingManager()) {}

DNRecordFrame::DNRecordFrame(const Rect& region, bool darkensScreen)
    : DNRecordFrame(region, darkensScreen, platform::Screen::mainScreen().frame()) {}

// Darkening takes the whole screen as the window; otherwise the window is the region moved to
// screen coordinates and grown by kOutlineWidth on each side.
DNRecordFrame::DNRecordFrame(const Rect& region, bool darkensScreen, const Rect& screen)
    : Window(darkensScreen
                 ? screen
                 : region.offset(screen.minX(), screen.minY()).inset(-kOutlineWidth, -kOutlineWidth),
             platform::BorderlessWindowMask) {
    // The window's frame brought back to the region's own coordinates, which start at the main
    // screen's corner.
    const Rect area = frame().offset(-screen.minX(), -screen.minY());
    setOpaque(false);
    setHasShadow(false);
    setIgnoresMouseEvents(true);
    setBackgroundColor(platform::Color::clear());
    setLevel(std::numeric_limits<int>::max());
    auto view = std::make_shared<DNFrameViewExt>(Rect(0, 0, area.width(), area.height()), !darkensScreen);
    // The hole in window coordinates. A region at (100, 50) of 640x480 has an outline window
    // starting at (97, 47), so the hole starts at (3, 3); when darkening, the window starts at (0,
    // 0) and the hole stays at (100, 50).
    const Rect clear(region.minX() - area.minX(), region.minY() - area.minY(), region.width(),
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
    // Null if the content view has been replaced by one of another type.
    return dynamic_cast<DNFrameViewExt*>(contentView().get());
}
