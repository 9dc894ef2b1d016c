// platform::Scroller: the bar beside a scroll view: a knob whose length shows how much of the
// document is visible (knobProportion) and whose place shows where (doubleValue, 0 at the top or
// left, 1 at the bottom or right). Dragging the knob or clicking the slot changes the value and
// sends the action. Subclasses restyle it through rectForPart and the drawing steps. Main thread.
#pragma once

#include "platform/kit/Control.h"

namespace platform {

enum class ScrollerPart {
    NoPart = 0,
    DecrementPage = 1,
    Knob = 2,
    IncrementPage = 3,
    DecrementLine = 4,
    IncrementLine = 5,
    KnobSlot = 6
};

class Scroller : public Control {
public:
    explicit Scroller(const Rect& frame = {});

    // The breadth of a standard scroller.
    static double scrollerWidth() { return 15; }

    double knobProportion() const { return knobProportion_; }
    void setKnobProportion(double proportion);
    // Clamped to 0..1 (a non-number reads 0).
    void setDoubleValue(double value) override;
    double doubleValue() const override { return position_; }
    bool isVertical() const { return frame().size.height >= frame().size.width; }
    // The part the last press hit.
    ScrollerPart hitPart() const { return hitPart_; }

    virtual Rect rectForPart(ScrollerPart part) const;
    virtual ScrollerPart testPart(Point point) const;

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    virtual void drawKnobSlotInRect(GraphicsContext& context, const Rect& slotRect, bool highlight);
    virtual void drawKnob(GraphicsContext& context);

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

protected:
    // The shortest knob, so it stays easy to grab in long documents.
    virtual double minimumKnobLength() const { return 20; }

private:
    double along(Point p) const;

    double knobProportion_ = 1.0;
    double position_ = 0;
    ScrollerPart hitPart_ = ScrollerPart::NoPart;
    double grabOffset_ = 0;  // where in the knob the drag started
};

}  // namespace platform
