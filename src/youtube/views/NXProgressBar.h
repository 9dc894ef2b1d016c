// NXProgressBar: the progress bar of a download row: a rounded track, the filled part and, once
// more than 8 % is done, the percentage in white inside the fill. Takes values from 0 to 1 (others
// are clamped). Main thread only.
#pragma once

#include "platform/kit/Control.h"

class NXProgressBar : public platform::Control {
public:
    explicit NXProgressBar(const platform::Rect& frame = {});

    double progress() const { return curProgress_; }
    void setDoubleValue(double value) override;
    double doubleValue() const override { return curProgress_; }
    // The width of the filled part, and the percentage drawn ("" at 8 % or less).
    double fillWidth() const;
    std::string percentNotice() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    double curProgress_ = 0;
};
