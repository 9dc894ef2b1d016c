/*
 * Draws and tracks a horizontal scroller whose knob stops at whole steps, with an arrow at each
 * end. The number of increments sets the knob's proportion, and the integer value is derived from
 * the double value the base class holds; rectForPart turns both into rectangles that drawing, hit
 * testing and dragging share. A press on an arrow sends the action at once and then repeats it by
 * timer until the mouse is released, while a knob drag sends it only when the step changes. Timer
 * and window observers capture this object, so both are cancelled before it goes away.
 */
#include "tableView/NXCoverFlowScroller.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"
#include "platform/kit/Window.h"

using platform::BezierPath;
using platform::Color;
using platform::Gradient;
using platform::Point;
using platform::Rect;
using platform::ScrollerPart;

namespace {

constexpr double barHeight = 16;
constexpr double arrowWidth = 30;
// The slot starts halfway under each 30-point arrow, so no gap shows behind the arrows' curved
// inner edges.
constexpr double slotInset = 15;
// The knob travels from 21 to W - 21, its ends tucked into the arrows' notches.
constexpr double knobTravelInset = 21;
constexpr double minimumKnobWidth = 30;
// Where the half discs of the round ends sit, in from the rectangle's ends.
constexpr double roundEndInset = 8;

bool isArrow(ScrollerPart part) {
    return part == ScrollerPart::DecrementLine || part == ScrollerPart::IncrementLine;
}

// A half disc of the height of `rect` on its left end (around x + 8), the straight edges, and a
// half disc on the right end (around maxX - 8); `leftRound` and `rightRound` say which ends are
// round, the others are square.
BezierPath roundEndedShape(const Rect& rect, bool leftRound, bool rightRound) {
    const double r = rect.height() / 2;
    const double midY = rect.minY() + r;
    BezierPath path;
    if (leftRound) {
        // The radius is half the height, 8 for the 16-point bar, so a centre 8 points in makes the
        // arc just touch the rectangle's end. A bar of another height would need another inset.
        path.appendArc(Point(rect.minX() + roundEndInset, midY), r, 90, 270);
    } else {
        path.moveTo(Point(rect.minX(), rect.maxY()));
        path.lineTo(Point(rect.minX(), rect.minY()));
    }
    if (rightRound) {
        path.appendArc(Point(rect.maxX() - roundEndInset, midY), r, -90, 90);
    } else {
        path.lineTo(Point(rect.maxX(), rect.minY()));
        path.lineTo(Point(rect.maxX(), rect.maxY()));
    }
    path.closePath();
    return path;
}

// A half disc of radius height / 2 around (x, middle), bulging towards `direction` (-1 left, +1 right).
void appendNotch(BezierPath& path, const Rect& rect, double x, int direction) {
    const double r = rect.height() / 2;
    const Point centre(x, rect.minY() + r);
    if (direction < 0)
        path.appendArc(centre, r, 90, 270);
    else
        path.appendArc(centre, r, -90, 90);
    path.closePath();
}

NXCoverFlowScroller::Palette makePalette(double outlineAlpha, Color bodyStart, Color bodyEnd,
                                         double glossEndAlpha, double slotFillAlpha) {
    return {Color::white(1.0, outlineAlpha),
            Gradient(bodyStart, bodyEnd),
            Gradient(Color::white(1.0, 0.3), Color::white(1.0, glossEndAlpha)),
            Color::white(1.0, slotFillAlpha),
            Color::white(1.0, outlineAlpha),
            Color::white(0.0, 0.2)};
}

}  // namespace

const NXCoverFlowScroller::Palette& NXCoverFlowScroller::normalPalette() {
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const Palette palette = makePalette(0.5, Color::white(0.1), Color::white(0.0), 0.1, 0.3);
    return palette;
}

const NXCoverFlowScroller::Palette& NXCoverFlowScroller::inactivePalette() {
    static const Palette palette = makePalette(0.3, Color::white(0.1), Color::white(0.0), 0.0, 0.2);
    return palette;
}

const NXCoverFlowScroller::Palette& NXCoverFlowScroller::pressedArrowPalette() {
    // An arrow has no slot, so the slot colours are the normal ones.
    static const Palette palette = makePalette(1.0, Color::white(0.8), Color::white(0.4), 0.1, 0.3);
    return palette;
}

NXCoverFlowScroller::NXCoverFlowScroller(const Rect& frame) : Scroller(frame) {
    // Laid out from the top like the platform's own scrollers, which puts the gloss on the upper half.
    setFlipped(true);
}

NXCoverFlowScroller::~NXCoverFlowScroller() {
    // Either callback would otherwise run on a destroyed scroller.
    stopRepeating();
    stopObservingWindow();
}

void NXCoverFlowScroller::setNumberOfIncrements(std::uint32_t increments) {
    numberOfIncrements_ = increments;
    // N increments have N + 1 positions, so 4 increments give a knob of one fifth. With none the
    // proportion is 1, which drawRect takes as a reason to draw nothing.
    setKnobProportion(increments > 0 ? 1.0 / (static_cast<double>(increments) + 1) : 1.0);
    setNeedsDisplay(true);
}

int NXCoverFlowScroller::integerValue() const {
    if (numberOfIncrements_ == 0) return 0;
    const double n = numberOfIncrements_;
    // The clamp bounds the result to 0..n, whatever double value has been set.
    return static_cast<int>(std::clamp(std::floor(n * doubleValue()), 0.0, n));
}

void NXCoverFlowScroller::setIntegerValue(int value) {
    if (numberOfIncrements_ == 0) {
        setDoubleValue(0);
        return;
    }
    // Half a step in, so the floor in integerValue gives the value back for any count.
    const double n = numberOfIncrements_;
    // With 4 increments, value 3 is stored as 3.5 / 4 = 0.875 and read back as floor(3.5) = 3.
    // Storing 3 / 4 style fractions could fail for some counts: 1 / 49 times 49 falls just below 1
    // in doubles and would floor to 0. The last value goes above 1, to 4.5 / 4, and reads back as
    // 4 even if it is capped at 1.
    setDoubleValue((std::clamp(static_cast<double>(value), 0.0, n) + 0.5) / n);
}

Rect NXCoverFlowScroller::rectForPart(ScrollerPart part) const {
    const Rect b = bounds();
    // The view is flipped, so this places the bar along the bottom edge of a taller view.
    const double y = b.maxY() - barHeight;
    switch (part) {
        case ScrollerPart::KnobSlot:
            return Rect(b.minX() + slotInset, y, b.width() - 2 * slotInset, barHeight);
        case ScrollerPart::DecrementLine:
            return Rect(b.minX(), y, arrowWidth, barHeight);
        case ScrollerPart::IncrementLine:
            return Rect(b.maxX() - arrowWidth, y, arrowWidth, barHeight);
        case ScrollerPart::Knob: {
            const double travel = b.width() - 2 * knobTravelInset;
            // In a width of 342 the travel is 300; 4 increments give a knob of 60 and a step of
            // 60, so value 2 sits at 21 + 120 = 141. The step is taken from the widened knob, so
            // even at the minimum width the last position ends exactly at W - 21.
            const double knobWidth = std::max(knobProportion() * travel, minimumKnobWidth);
            const double step = numberOfIncrements_ > 0 ? (travel - knobWidth) / numberOfIncrements_ : 0;
            return Rect(b.minX() + knobTravelInset + integerValue() * step, y, knobWidth, barHeight);
        }
        default:
            return {};
    }
}

BezierPath NXCoverFlowScroller::leftArrowPath(const Rect& rect) {
    BezierPath path = roundEndedShape(rect, true, false);
    // The notch lies inside the rectangle, and the even-odd rule set below turns it into a hole. A
    // click there misses the arrow and can reach the knob's round end.
    appendNotch(path, rect, rect.maxX(), -1);
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

BezierPath NXCoverFlowScroller::rightArrowPath(const Rect& rect) {
    BezierPath path = roundEndedShape(rect, false, true);
    appendNotch(path, rect, rect.minX(), +1);
    path.setWindingRule(platform::WindingRule::EvenOdd);
    return path;
}

BezierPath NXCoverFlowScroller::shapeOfArrow(ScrollerPart arrow) const {
    // Drawing and hit testing both take the outline from here, so what is clickable matches what
    // is visible.
    const Rect rect = rectForPart(arrow);
    return arrow == ScrollerPart::DecrementLine ? leftArrowPath(rect) : rightArrowPath(rect);
}

bool NXCoverFlowScroller::arrowContains(ScrollerPart arrow, Point point) const {
    return shapeOfArrow(arrow).containsPoint(point);
}

ScrollerPart NXCoverFlowScroller::testPart(Point point) const {
    // The arrows are asked first because the knob's rectangle reaches into theirs, from 21 where
    // the arrow ends at 30. The bare slot counts as no part, so a press on it starts neither a
    // drag nor a repeat.
    if (arrowContains(ScrollerPart::DecrementLine, point)) return ScrollerPart::DecrementLine;
    if (arrowContains(ScrollerPart::IncrementLine, point)) return ScrollerPart::IncrementLine;
    if (rectForPart(ScrollerPart::Knob).containsPoint(point)) return ScrollerPart::Knob;
    return ScrollerPart::NoPart;
}

// The knob moves in whole steps and the arrows have rounded ends beyond their rectangles' corners,
// so a partial update would leave pieces behind.
void NXCoverFlowScroller::setNeedsDisplayInRect(const Rect&) {
    setNeedsDisplay(true);
}

const NXCoverFlowScroller::Palette& NXCoverFlowScroller::paletteForKeyState() const {
    // A scroller outside a window gets the inactive colours.
    return window() && window()->isKeyWindow() ? normalPalette() : inactivePalette();
}

void NXCoverFlowScroller::drawRect(platform::GraphicsContext& context, const Rect&) {
    // With no or one item there is nothing to scroll through.
    if (knobProportion() >= 1.0) return;
    // The slot goes first because the arrows, and the knob at either end, cover parts of it.
    drawKnobSlotInRect(context, rectForPart(ScrollerPart::KnobSlot), false);
    drawArrow(context, IncrementArrow, pressedArrow_ == ScrollerPart::IncrementLine);
    drawArrow(context, DecrementArrow, pressedArrow_ == ScrollerPart::DecrementLine);
    drawKnob(context);
}

void NXCoverFlowScroller::drawKnobSlotInRect(platform::GraphicsContext& context, const Rect& slotRect, bool) {
    const Palette& palette = paletteForKeyState();
    // Half a point in, the 1-point outline falls inside the slot's rectangle instead of straddling
    // its edge.
    const Rect inner = slotRect.inset(0.5, 0.5);
    context.fillRect(inner, palette.slotFill);
    context.setStrokeColor(palette.slotOutline);
    context.strokeRect(inner, 1.0);
    context.fillRect(Rect(slotRect.minX(), slotRect.minY() + 1, slotRect.width(), 1), palette.slotShadow);
}

void NXCoverFlowScroller::drawArrow(platform::GraphicsContext& context, Arrow arrow, bool highlight) {
    const bool decrement = arrow == DecrementArrow;
    const ScrollerPart part = decrement ? ScrollerPart::DecrementLine : ScrollerPart::IncrementLine;
    const Palette& palette = highlight ? pressedArrowPalette() : paletteForKeyState();
    const Rect r = rectForPart(part);
    BezierPath shape = shapeOfArrow(part);

    context.saveGraphicsState();
    context.clipToPath(shape);
    palette.body.drawInBezierPath(context, shape, 90);
    // The gloss is 20 points wider than the arrow and runs past its notched side, where the clip
    // cuts it off. Its rounded corners therefore show only at the outer end, 4 points in.
    const Rect glossRect(decrement ? r.minX() + 4 : r.minX() - 24, r.minY(), r.width() + 20, r.height() / 2);
    palette.gloss.drawInBezierPath(context, BezierPath::roundedRect(glossRect, 8, 4), 90);
    // Clipped to the shape, only the inner half of the line shows.
    shape.setLineWidth(2);
    context.setStrokeColor(palette.outline);
    context.strokePath(shape);
    // Ends the clip before the arrowhead is filled.
    context.restoreGraphicsState();

    // The head is 6 points long and points outwards: for the left arrow the tip is at 9 and the
    // base at 15.
    const double tipX = decrement ? r.minX() + 9 : r.maxX() - 9;
    const double baseX = decrement ? r.minX() + 15 : r.maxX() - 15;
    BezierPath head;
    head.moveTo(Point(tipX, r.midY()));
    head.lineTo(Point(baseX, r.minY() + 5));
    head.lineTo(Point(baseX, r.maxY() - 5));
    head.closePath();
    context.setFillColor(palette.outline);
    context.fillPath(head);
}

void NXCoverFlowScroller::drawKnob(platform::GraphicsContext& context) {
    const Rect r = rectForPart(ScrollerPart::Knob);
    const Palette& palette = paletteForKeyState();
    BezierPath shape = roundEndedShape(r, true, true);

    context.saveGraphicsState();
    context.clipToPath(shape);
    palette.body.drawInBezierPath(context, shape, 90);
    const Rect glossRect(r.minX() + 4, r.minY(), r.width() - 8, r.height() / 2);
    palette.gloss.drawInBezierPath(context, BezierPath::roundedRect(glossRect, 8, 4), 90);
    shape.setLineWidth(2);
    context.setStrokeColor(palette.outline);
    context.strokePath(shape);
    context.restoreGraphicsState();
}

void NXCoverFlowScroller::mouseDown(const platform::Event& event) {
    if (!isEnabled()) return;
    // The kit's scroller records the hit part through testPart above.
    Scroller::mouseDown(event);
    const Point p = convertPoint(event.locationInWindow, nullptr);
    if (hitPart() == ScrollerPart::Knob) {
        // Remembers where in the knob it was grabbed, so the knob doesn't jump to put its left
        // edge under the pointer on the first drag.
        grabOffset_ = p.x - rectForPart(ScrollerPart::Knob).minX();
        return;
    }
    if (!isArrow(hitPart())) return;
    // heldArrow_ stays set until the mouse is released; pressedArrow_ is cleared whenever the
    // pointer slides off and decides the highlight and whether repeats are sent.
    heldArrow_ = pressedArrow_ = hitPart();
    setNeedsDisplay(true);
    sendAction();
    // Cancels a timer left from an earlier press, whose handle would be overwritten below and
    // could then no longer be cancelled.
    stopRepeating();
    repeatTimer_ = platform::RunLoop::main().performAfterDelay(arrowRepeatDelay, [this] {
        // The same field first holds the delay and then the repeating timer, so stopRepeating
        // cancels whichever is pending.
        repeatTimer_ = platform::RunLoop::main().scheduleRepeatingTimer(arrowRepeatInterval,
                                                                        [this] { repeatArrowAction(); });
        // Sends the first repeat as the delay ends, without waiting for the new timer.
        repeatArrowAction();
    });
}

void NXCoverFlowScroller::repeatArrowAction() {
    // The arrow only repeats while the pointer stays on it.
    if (pressedArrow_ != ScrollerPart::NoPart) sendAction();
}

void NXCoverFlowScroller::mouseDragged(const platform::Event& event) {
    const Point p = convertPoint(event.locationInWindow, nullptr);
    if (heldArrow_ != ScrollerPart::NoPart) {
        // Off the arrow the timer keeps running but sends nothing; moving back on resumes the
        // repeats without a new delay. The other arrow never takes over.
        const ScrollerPart under = arrowContains(heldArrow_, p) ? heldArrow_ : ScrollerPart::NoPart;
        if (under != pressedArrow_) {
            pressedArrow_ = under;
            setNeedsDisplay(true);
        }
        return;
    }
    if (hitPart() != ScrollerPart::Knob || numberOfIncrements_ == 0) return;
    const Rect knob = rectForPart(ScrollerPart::Knob);
    const double travel = bounds().width() - 2 * knobTravelInset - knob.width();
    // A scroller too narrow for the knob to move would otherwise divide by zero or a negative
    // length.
    if (!(travel > 0)) return;
    // The knob snaps to the step nearest to where the pointer has carried it.
    const double fraction =
        std::clamp((p.x - grabOffset_ - bounds().minX() - knobTravelInset) / travel, 0.0, 1.0);
    // With 240 points of free travel and 4 increments, a knob carried 100 points from its start
    // gives 1.67 and snaps to step 2.
    const int step = static_cast<int>(std::lround(fraction * numberOfIncrements_));
    // Drag events within one step send no action.
    if (step == integerValue()) return;
    setIntegerValue(step);
    sendAction();
}

void NXCoverFlowScroller::mouseUp(const platform::Event& event) {
    Scroller::mouseUp(event);
    // Comes before the early return, so no repeat outlives a release, whichever part was held.
    stopRepeating();
    if (heldArrow_ == ScrollerPart::NoPart) return;
    heldArrow_ = pressedArrow_ = ScrollerPart::NoPart;
    setNeedsDisplay(true);
}

void NXCoverFlowScroller::stopRepeating() {
    if (repeatTimer_) platform::RunLoop::main().cancel(repeatTimer_);
    // Zero stands for no timer, which makes repeated calls harmless.
    repeatTimer_ = 0;
}

void NXCoverFlowScroller::stopObservingWindow() {
    auto& center = platform::NotificationCenter::defaultCenter();
    if (becameKeyObserver_) center.removeObserver(becameKeyObserver_);
    if (resignedKeyObserver_) center.removeObserver(resignedKeyObserver_);
    becameKeyObserver_ = resignedKeyObserver_ = 0;
}

// The colours follow the window's key state.
void NXCoverFlowScroller::viewDidMoveToWindow() {
    Scroller::viewDidMoveToWindow();
    // The old window's observers must go before new ones are stored: the handles would be
    // overwritten, and the destructor could no longer remove them. Leaving a window ends here with
    // none registered.
    stopObservingWindow();
    if (!window()) return;
    auto& center = platform::NotificationCenter::defaultCenter();
    auto redraw = [this](const platform::Notification&) { setNeedsDisplay(true); };
    becameKeyObserver_ = center.addObserver(platform::WindowDidBecomeKeyNotification, window(), redraw);
    resignedKeyObserver_ = center.addObserver(platform::WindowDidResignKeyNotification, window(), redraw);
}
