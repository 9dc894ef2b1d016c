// platform::ProgressIndicator: a bar that fills from its minimum to its maximum value, or, while
// indeterminate, shows motion; or a spinning wheel. The motion steps on the run loop's clock.
// Main thread only.
#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/kit/Control.h"

namespace platform {

enum class ProgressIndicatorStyle { Bar = 0, Spinning = 1 };

class ProgressIndicator : public View {
public:
    explicit ProgressIndicator(const Rect& frame = {});
    ~ProgressIndicator() override;

    ProgressIndicatorStyle style() const { return style_; }
    void setStyle(ProgressIndicatorStyle style);
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    double minValue() const { return min_; }
    void setMinValue(double value);
    double maxValue() const { return max_; }
    void setMaxValue(double value);
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    void incrementBy(double delta) { setDoubleValue(value_ + delta); }
    // The part of the bar that is filled, 0 to 1; 0 when the range is empty.
    double fraction() const;
    bool isDisplayedWhenStopped() const { return displayedWhenStopped_; }
    void setDisplayedWhenStopped(bool displayed);
    ControlSize controlSize() const { return controlSize_; }
    void setControlSize(ControlSize size) { controlSize_ = size; }

    // Starting twice keeps one timer; stopping resets the motion.
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return timer_ != 0; }
    // How far the motion has stepped since it started.
    int animationStep() const { return step_; }

    void sizeToFit();
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    ProgressIndicatorStyle style_ = ProgressIndicatorStyle::Bar;
    bool indeterminate_ = true;
    double min_ = 0, max_ = 100, value_ = 0;
    bool displayedWhenStopped_ = true;
    ControlSize controlSize_ = ControlSize::Regular;
    TimerId timer_ = 0;
    int step_ = 0;
};

}  // namespace platform
