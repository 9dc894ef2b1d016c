/*
 * Paints the whole cell in one pass: white background, highlight behind the selected field, the
 * three numbers with their colons, the optional stepper, and the border last. It changes nothing
 * in the cell. Field positions come from the same geometry functions that trackMouse uses for
 * clicks, so what is drawn and what can be hit stay together. Those functions work from x = 0, so
 * each rectangle is shifted by the frame's origin before use.
 */
#include <cstdio>

#include "VideoEditor/EditorAppearance.h"
#include "VideoEditor/NXTimeCell.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/SystemColors.h"

using platform::AttributedString;
using platform::Color;
using platform::Rect;

namespace {

// Pads to at least two digits but never cuts: 7 gives "07", 123 gives "123".
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The text's rectangle centred in `field`.
Rect centredIn(const AttributedString& text, const Rect& field) {
    const platform::Size size = text.size();
    return {field.midX() - size.width / 2, field.midY() - size.height / 2, size.width, size.height};
}

// The stepper's two halves: an upward triangle above a downward one.
void drawStepper(platform::GraphicsContext& context, const Rect& r) {
    context.fillRect(r, Color::white(0.93));
    // Inset by half the line width, so the 1-point stroke falls wholly inside the rectangle.
    context.setStrokeColor(Color::gray());
    context.strokeRect(r.inset(0.5, 0.5), 1.0);
    context.strokeLine({r.minX() + 2, r.midY()}, {r.maxX() - 2, r.midY()}, 1.0);
    const double cx = r.midX();
    platform::BezierPath up;
    // Larger y is higher up here: with midY at 10.5 the base lies at 13.5 and the tip at 17.5.
    // trackMouse relies on the same direction when it treats the upper half as a step up.
    up.moveTo({cx - 4, r.midY() + 3});
    up.lineTo({cx + 4, r.midY() + 3});
    up.lineTo({cx, r.midY() + 7});
    up.closePath();
    platform::BezierPath down;
    down.moveTo({cx - 4, r.midY() - 3});
    down.lineTo({cx + 4, r.midY() - 3});
    down.lineTo({cx, r.midY() - 7});
    down.closePath();
    context.setFillColor(Color::darkGray());
    context.fillPath(up);
    context.fillPath(down);
}

}  // namespace

void NXTimeCell::drawWithFrame(platform::GraphicsContext& context, const Rect& frame) const {
    context.saveGraphicsState();
    Rect r = frame;
    if (stepCell_) r.size.width -= kStepperWidth;
    context.fillRect(r, Color::whiteColor());

    // The full width, not the narrowed one of `r`: timeRectWidhtIndex already leaves room for the
    // stepper, and subtracting it here too would shift the fields twice.
    const double controlWidth = frame.width();
    if (NXTCFlag.selectIndex >= 0) {
        Rect field = selectionRect(controlWidth).offset(r.minX(), r.minY());
        field = Rect(field.minX(), field.minY() + 2, field.width(), field.height() - 4);
        context.setFillColor(editor_appearance::selectedControlColor());
        context.fillPath(platform::BezierPath::roundedRect(field, 5, 5));
    }

    const platform::TextAttributes digits(
        platform::Font::systemFont(11),
        enabled_ ? editor_appearance::controlTextColor() : editor_appearance::disabledControlTextColor());
    const int values[3] = {hours, minutes, secends};
    Rect textRects[3];
    for (int i = 0; i < 3; ++i) {
        const AttributedString text(twoDigits(values[i]), digits);
        textRects[i] = centredIn(text, timeRectWidhtIndex(i, controlWidth).offset(r.minX(), r.minY()));
        context.drawTextAtPoint(text, textRects[i].origin);
    }
    const AttributedString colon(":");
    for (int i = 0; i < 2; ++i) {
        // Measured from the drawn text rather than the field rectangles, so a colon follows when a
        // number is wider than two digits.
        const double gapStart = textRects[i].maxX();
        const double gapEnd = textRects[i + 1].minX();
        context.drawTextAtPoint(colon, {gapStart + (gapEnd - gapStart) / 2, textRects[i + 1].minY()});
    }

    if (stepCell_) drawStepper(context, Rect(r.maxX(), r.minY(), kStepperWidth, kFieldHeight));

    // A nested state confines the clip and the shadow to the border; the clip also keeps the
    // shadow off the stepper.
    context.saveGraphicsState();
    context.clipToRect(r);
    context.setShadow(platform::Shadow{{0, -1}, 2, Color::darkGray()});
    context.setStrokeColor(Color::darkGray());
    platform::BezierPath border = platform::BezierPath::rect(r);
    border.setLineWidth(0);
    context.strokePath(border);
    context.restoreGraphicsState();
    context.restoreGraphicsState();
}

Color NXTimeCell::highlightColorWithFrame(const Rect&, platform::View*) const {
    return platform::selectedTextBackgroundColor();
}
