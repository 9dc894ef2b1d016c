// NXSlider: the program's own horizontal slider, a thin rounded track filled up to the value and a
// round knob (playback position, volume, the player's bars). While the user drags, readers get
// the value under the mouse and the committed value is replaced at the release; a continuous
// slider sends its action on every tenth drag event (one count shared by all sliders) and every
// slider once at the release. The range starts at 0: the minimum only bounds the value.
// An empty range or a slider without width leaves the value as it was. Subclasses draw through
// the six drawing steps in their own order. Main thread only.
#pragma once

#include <array>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/kit/Control.h"

class NXSlider : public platform::Control {
public:
    explicit NXSlider(const platform::Rect& frame = {});

    // frame := (0, 0, 100, 15).
    void sizeToFit() override;

    double maxValue() const { return maxValue_; }
    void setMaxValue(double value) { maxValue_ = value; }
    double minValue() const { return minValue_; }
    void setMinValue(double value) { minValue_ = value; }

    // Stored as given; during a drag it is not shown and the release replaces it.
    void setValue(double value);
    void setDoubleValue(double value) override { setValue(value); }
    void setFloatValue(float value) { setValue(value); }
    void setIntValue(int value) override { setValue(value); }
    // The value under the mouse while tracking, the committed one otherwise.
    double value() const { return isTrackingMouse_ ? tempValue_ : value_; }
    double doubleValue() const override { return value(); }
    float floatValue() const { return static_cast<float>(value()); }
    int intValue() const override;

    bool isTrackingContinus() const { return isContinus_; }
    void setContinus(bool continuous) { isContinus_ = continuous; }
    void setIsTrackingContinus(bool continuous) { isContinus_ = continuous; }
    // Ignores the mouse when off, but looks the same.
    void setEnabled(bool enabled) override;
    bool isTrackingMouse() const { return isTrackingMouse_; }
    void setIsTrackingMouse(bool tracking) { isTrackingMouse_ = tracking; }

    void setFillColor(platform::Color color) { fillComponets_ = components(color); }
    void setBorderColor(platform::Color color) { borderComponets_ = components(color); }
    void setBackgroundColor(platform::Color color) { bgColorComponets_ = components(color); }
    platform::Color fillColor() const { return color(fillComponets_); }
    platform::Color borderColor() const { return color(borderComponets_); }
    platform::Color backgroundColor() const { return color(bgColorComponets_); }

    // The drawing steps, in the order drawRect takes them.
    virtual void beginClip(platform::GraphicsContext& context);
    virtual void drawBackground(platform::GraphicsContext& context);
    virtual void drawValue(platform::GraphicsContext& context);
    virtual void drawBackgroundBorder(platform::GraphicsContext& context);
    virtual void endClip(platform::GraphicsContext& context);
    virtual void drawKnob(platform::GraphicsContext& context);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

    // The drag events counted toward the next continuous action, for every slider.
    static int dragEventCount();

protected:
    // Where the value is drawn along the track, kept half a knob from each end.
    double valuePosition() const;
    // The track's rounded outline for the cached size.
    platform::BezierPath trackPath() const;

    float height_ = 0;
    float width_ = 0;
    double maxValue_ = 100;
    double minValue_ = 0;
    double value_ = 50;
    double tempValue_ = 0;

private:
    using Components = std::array<float, 4>;
    static Components components(platform::Color c);
    static platform::Color color(const Components& c) { return platform::Color::rgb(c[0], c[1], c[2], c[3]); }
    // The value at a point of the slider; false when the slider has no width or range.
    bool valueAtPoint(platform::Point point, double* value) const;

    Components fillComponets_{116 / 255.0f, 170 / 255.0f, 1.0f, 1.0f};
    Components borderComponets_{24 / 255.0f, 24 / 255.0f, 24 / 255.0f, 1.0f};
    Components bgColorComponets_{34 / 255.0f, 34 / 255.0f, 34 / 255.0f, 1.0f};
    bool isContinus_ = true;
    bool isTrackingMouse_ = false;
};
