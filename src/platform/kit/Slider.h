// platform::Slider: a knob on a bar between a minimum and a maximum, optionally with tick marks
// it may snap to. A continuous slider sends its action while dragged, every slider when the
// mouse is released. Subclasses restyle it through barRect/knobRect and the drawing steps, which
// drawRect takes in turn. Main thread only.
#pragma once

#include "platform/kit/Control.h"

namespace platform {

class Slider : public Control {
public:
    explicit Slider(const Rect& frame = {});

    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    // Clamped to the range and, when only tick values are allowed, to the nearest tick.
    void setDoubleValue(double value) override;
    int numberOfTickMarks() const { return ticks_; }
    void setNumberOfTickMarks(int count);
    bool allowsTickMarkValuesOnly() const { return ticksOnly_; }
    void setAllowsTickMarkValuesOnly(bool only);
    double tickMarkValueAtIndex(int index) const;
    double closestTickMarkValueToValue(double value) const;
    bool isVertical() const { return frame().size.height > frame().size.width; }
    double knobThickness() const { return 16; }

    // The value under a point of the bounds; the minimum when the range or bar is empty.
    double valueForPoint(Point point) const;
    virtual Rect barRect() const;
    virtual Rect knobRect() const;

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    virtual void drawBar(GraphicsContext& context, const Rect& barRect);
    virtual void drawTickMarks(GraphicsContext& context, const Rect& barRect);
    virtual void drawKnob(GraphicsContext& context, const Rect& knobRect);

    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

private:
    double min_ = 0, max_ = 1;
    int ticks_ = 0;
    bool ticksOnly_ = false;
    bool tracking_ = false;
};

}  // namespace platform
