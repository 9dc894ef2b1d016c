/*
 * Paints a flat track and a rounded knob in place of the kit's look, and drops the knob when there
 * is nothing to scroll. knobProportion signals that case with a negative number, which fails the
 * range test in drawRect.
 */
#include "controls/NXScroller.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/ScrollView.h"

NXScroller::NXScroller(const platform::Rect& frame) : Scroller(frame) {}

double NXScroller::knobProportion() const {
    auto* scrollView = dynamic_cast<platform::ScrollView*>(superview());
    const platform::View* document = scrollView ? scrollView->documentView().get() : nullptr;
    // Outside a scroll view there is no document either, so the first test ends the check before
    // scrollView is dereferenced.
    if (!document || document->frame().height() <= scrollView->frame().height()) return -0.0001;
    return Scroller::knobProportion();
}

void NXScroller::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    context.fillRect(dirtyRect, trackColor());
    const double proportion = knobProportion();
    // A knob that would fill 99% or more of the track is left out too.
    if (proportion > 0 && proportion < 0.99) drawKnob(context);
}

void NXScroller::drawKnob(platform::GraphicsContext& context) {
    const platform::Rect knob = rectForPart(platform::ScrollerPart::Knob).inset(1, 1);
    if (knob.isEmpty()) return;
    const double radius = knob.width() / 2;
    context.setFillColor(knobColor());
    context.fillPath(platform::BezierPath::roundedRect(knob, radius, radius));
}
