// NXScroller: a dark scroller with a rounded grey knob and no arrows, which shows only its track
// when the document is no taller than its scroll view. The media list and the online-video list
// install it as their vertical scroller. Main thread only.
#pragma once

#include "platform/kit/Scroller.h"

class NXScroller : public platform::Scroller {
public:
    explicit NXScroller(const platform::Rect& frame = {});

    static platform::Color trackColor() { return platform::Color::rgb255(63, 66, 75); }
    static platform::Color knobColor() { return platform::Color::rgb255(126, 129, 135); }

    // Slightly below 0 (no knob) when the enclosing scroll view's document is not taller than the
    // scroll view; the kit's proportion otherwise.
    double knobProportion() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void drawKnob(platform::GraphicsContext& context) override;
};
