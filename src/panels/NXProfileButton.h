// NXProfileButton: a push button with a small dark drop-down mark near its right edge, for
// buttons that open the profile chooser. Main thread only.
#pragma once

#include "platform/graphics/BezierPath.h"
#include "platform/kit/Button.h"

class NXProfileButton : public platform::Button {
public:
    explicit NXProfileButton(const platform::Rect& frame = {}) : Button(frame) {}

    // The mark: a triangle 6 points wide and high, pointing down, 20 points from the right edge.
    platform::BezierPath dropDownMarkPath() const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
