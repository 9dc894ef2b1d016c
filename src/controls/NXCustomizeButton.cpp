/*
 * The state alone decides the title: setState asks for a redraw, and drawRect derives the title
 * again, stores it if its text differs, and paints the grey shape with the title on top.
 */
#include "controls/NXCustomizeButton.h"

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"

NXCustomizeButton::NXCustomizeButton(const platform::Rect& frame) : Button(frame) {
    // The plain title starts empty; the first drawing puts in the one for the current state.
    setTitle("");
    setBordered(false);
}

void NXCustomizeButton::setState(int state) {
    Button::setState(state);
    setNeedsDisplay(true);
}

platform::AttributedString NXCustomizeButton::titleForState() const {
    const char* key = state() == platform::OnState ? "Customize" : "Cancel";
    platform::AttributedString title(platform::localizedString(key),
                                     platform::TextAttributes(font(), platform::Color::rgb(1, 1, 1, 1)));
    title.setAlignment(platform::TextAlignment::Center);
    return title;
}

void NXCustomizeButton::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    const platform::AttributedString title = titleForState();
    // Only a different title is set, so drawing never asks for another drawing.
    if (attributedTitle().string() != title.string()) setAttributedTitle(title);
    const platform::Rect b = bounds();
    platform::BezierPath shape = platform::BezierPath::roundedRect(b, 6, 6);
    context.saveGraphicsState();
    // The clip rounds the corners of the plain rectangle fill below. It also cuts off the outer
    // half of the 1-point outline, which is centred on the same path.
    context.clipToPath(shape);
    context.setShadow(platform::Shadow{{0, -1}, 1, platform::Color::black()});
    const platform::Color grey = platform::Color::rgb(0.576, 0.576, 0.576, 1.0);
    context.setFillColor(grey);
    context.fillRect(b);
    context.setStrokeColor(grey);
    shape.setLineWidth(1);
    context.strokePath(shape);
    // Restored before the title is drawn, so neither the clip nor the shadow applies to the text.
    context.restoreGraphicsState();
    drawTitle(context, title, b);
}
