/*
 * Divides the bounds into equal segments, draws them and turns a press into a selection. Drawing
 * and hit testing take their geometry from the same segmentRect, so a press lands on the segment
 * seen under it. The selection is an index into the labels, or -1, and mouseDown stores the new
 * index before sending the action, so the receiver reads it already changed.
 */
#include "platform/kit/SegmentedControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"

namespace platform {

SegmentedControl::SegmentedControl(const Rect& frame) : Control(frame) {}

void SegmentedControl::setSegmentCount(int count) {
    // A negative count reads as zero. Growing adds empty labels, shrinking drops the last ones.
    labels_.resize(static_cast<std::size_t>(std::max(0, count)));
    // With segment 2 selected, a count of 2 leaves only 0 and 1, so nothing stays selected.
    if (selected_ >= count) selected_ = -1;
    setNeedsDisplay();
}

std::string SegmentedControl::labelForSegment(int segment) const {
    if (segment < 0 || segment >= segmentCount()) return {};
    return labels_[static_cast<std::size_t>(segment)];
}

void SegmentedControl::setLabel(const std::string& label, int segment) {
    if (segment < 0 || segment >= segmentCount()) return;
    labels_[static_cast<std::size_t>(segment)] = label;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegment(int segment) {
    selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
    setNeedsDisplay();
}

Rect SegmentedControl::segmentRect(int segment) const {
    const Rect b = bounds();
    // A width of 300 with 3 segments gives 100 each, so segment 2 starts at 200. The check avoids
    // dividing by zero.
    const double width = segmentCount() > 0 ? b.width() / segmentCount() : b.width();
    return Rect(b.minX() + width * segment, b.minY(), width, b.height());
}

int SegmentedControl::segmentAtPoint(Point point) const {
    for (int i = 0; i < segmentCount(); ++i)
        if (segmentRect(i).containsPoint(point)) return i;
    return -1;
}

void SegmentedControl::drawRect(GraphicsContext& context, const Rect&) {
    const Rect outline = bounds().inset(0.5, 0.5);
    const auto shape = BezierPath::roundedRect(outline, 4, 4);
    context.saveGraphicsState();
    // The clip cuts the square segment fills to the rounded corners. It is lifted before the
    // outline is stroked, or it would cut off the line's outer half.
    context.clipToPath(shape);
    context.fillRect(bounds(), Color::white(0.97));
    for (int i = 0; i < segmentCount(); ++i) {
        const Rect r = segmentRect(i);
        const bool on = i == selected_;
        if (on) context.fillRect(r, isEnabled() ? Color::rgb(0.24, 0.47, 0.85) : Color::gray());
        if (i > 0) {
            context.setStrokeColor(Color::white(0.6));
            context.strokeLine({r.minX(), r.minY()}, {r.minX(), r.maxY()});
        }
        AttributedString text(labels_[static_cast<std::size_t>(i)],
                              TextAttributes(font(), on ? Color::whiteColor()
                                                        : (isEnabled() ? Color::black() : Color::gray())));
        text.setAlignment(TextAlignment::Center);
        text.setLineBreakMode(LineBreakMode::TruncateTail);
        const double height = text.size().height;
        context.drawText(text, Rect(r.minX() + 2, r.midY() - height / 2, r.width() - 4, height));
    }
    context.restoreGraphicsState();
    context.setStrokeColor(Color::white(0.6));
    context.strokePath(shape);
}

void SegmentedControl::mouseDown(const Event& event) {
    if (!isEnabled()) return;
    const int segment = segmentAtPoint(convertPoint(event.locationInWindow, nullptr));
    // A press outside the segments or on the selected one sends no action.
    if (segment < 0 || segment == selected_) return;
    setSelectedSegment(segment);
    sendAction();
}

}  // namespace platform
