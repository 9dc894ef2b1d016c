/*
 * Turns drawing calls into a list of records instead of pixels. The drawing overrides start from a
 * record prefilled with the context's current alpha, composite operation and shadow, convert
 * geometry with the transform in force at that moment, and append the result to one shared vector.
 * Later changes to the transform or colours therefore leave earlier records alone. Reading goes
 * the other way: the transcript joins the one-line text of the records in call order.
 */
#include "platform/graphics/RecordingGraphicsContext.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/graphics/Image.h"

namespace platform {

// The words returned here open each line of a transcript, so changing one changes the text that
// comparisons with a transcript see.
const char* toString(DrawingRecord::Kind kind) {
    switch (kind) {
        case DrawingRecord::Kind::Fill:
            return "fill";
        case DrawingRecord::Kind::Stroke:
            return "stroke";
        case DrawingRecord::Kind::Clip:
            return "clip";
        case DrawingRecord::Kind::LinearGradient:
            return "linearGradient";
        case DrawingRecord::Kind::RadialGradient:
            return "radialGradient";
        case DrawingRecord::Kind::BeginLayer:
            return "beginLayer";
        case DrawingRecord::Kind::EndLayer:
            return "endLayer";
        case DrawingRecord::Kind::Image:
            return "image";
        case DrawingRecord::Kind::Text:
            return "text";
    }
    // Reached only by a value outside the enumerators. With no default case above, a compiler can
    // warn when a new kind is left out of the switch.
    return "?";
}

// Builds the line from the kind's own details first, then the compositing state. Values at their
// defaults are mostly left out, so a plain fill stays short, while one at half alpha ends in "
// alpha 0.5".
std::string DrawingRecord::description() const {
    std::string out = toString(kind);
    switch (kind) {
        case Kind::Fill:
        case Kind::Stroke:
        case Kind::Clip:
            out += isRectangle ? " rect " + toString(rect) : " path " + path.description();
            // A clip paints nothing, so its record never gets a colour and none is printed.
            if (kind != Kind::Clip) out += " " + color.toString();
            if (kind == Kind::Stroke) out += fmt::format(" width {}", lineWidth);
            if (windingRule == WindingRule::EvenOdd) out += " evenOdd";
            break;
        case Kind::LinearGradient:
            out += " " + toString(start) + " -> " + toString(end);
            for (const GradientStop& s : stops) out += fmt::format(" {}@{}", s.color.toString(), s.location);
            break;
        case Kind::RadialGradient:
            out += fmt::format(" {} r{} -> {} r{}", toString(start), startRadius, toString(end), endRadius);
            for (const GradientStop& s : stops) out += fmt::format(" {}@{}", s.color.toString(), s.location);
            break;
        case Kind::BeginLayer:
        case Kind::EndLayer:
            break;
        case Kind::Image:
            out += " \"" + text + "\" in " + toString(rect);
            // An empty source rectangle is what drawImage takes by default, so only an explicit
            // part of the image is mentioned.
            if (!sourceRect.isEmpty()) out += " from " + toString(sourceRect);
            if (fraction != 1.0) out += fmt::format(" fraction {}", fraction);
            break;
        case Kind::Text:
            out += " \"" + text + "\" in " + toString(rect) + " " + color.toString();
            break;
    }
    // Clip and EndLayer records do carry these values, but they are not printed: base() copies the
    // state into a clip as well, and a layer's style already appears on its BeginLayer line.
    if (kind != Kind::Clip && kind != Kind::EndLayer) {
        if (operation != CompositeOperation::SourceOver)
            out += std::string(" op ") + platform::toString(operation);
        if (alpha != 1.0) out += fmt::format(" alpha {}", alpha);
        if (shadow) out += " shadow";
    }
    return out;
}

RecordingGraphicsContext::RecordingGraphicsContext(bool flipped) : GraphicsContext(flipped) {}

// Returns copies, which stay valid after clear() or further drawing, unlike references into the
// list that the overload without arguments hands out.
std::vector<DrawingRecord> RecordingGraphicsContext::records(DrawingRecord::Kind kind) const {
    std::vector<DrawingRecord> out;
    for (const DrawingRecord& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::string RecordingGraphicsContext::transcript() const {
    std::string out;
    for (const DrawingRecord& r : records_) out += r.description() + "\n";
    return out;
}

// Captures the state common to all kinds. Callers overwrite what their operation defines for
// itself, as the layer methods and drawImage do.
DrawingRecord RecordingGraphicsContext::base(DrawingRecord::Kind kind) const {
    DrawingRecord r;
    r.kind = kind;
    r.alpha = alpha();
    r.operation = compositeOperation();
    r.shadow = shadow();
    return r;
}

// Shared by fill, stroke and clip. The path is transformed before it is tested for being a
// rectangle, so the answer is about the shape as it landed: a 10 by 10 square turned by 45 degrees
// is no longer one, and rect then holds its bounds, about 14.14 on a side.
DrawingRecord RecordingGraphicsContext::pathRecord(DrawingRecord::Kind kind, const BezierPath& path) const {
    DrawingRecord r = base(kind);
    r.path = path.transformed(currentTransform());
    r.windingRule = path.windingRule();
    Rect asRect;
    r.isRectangle = r.path.isRect(&asRect);
    r.rect = r.isRectangle ? asRect : r.path.bounds();
    return r;
}

void RecordingGraphicsContext::fillPath(const BezierPath& path) {
    if (path.isEmpty()) return;
    DrawingRecord r = pathRecord(DrawingRecord::Kind::Fill, path);
    r.color = fillColor();
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::strokePath(const BezierPath& path) {
    if (path.isEmpty()) return;
    DrawingRecord r = pathRecord(DrawingRecord::Kind::Stroke, path);
    // Colour and line attributes are added by the caller because pathRecord also serves fills and
    // clips.
    r.color = strokeColor();
    // The width as it lands, for the usual uniform scale.
    const Size unit = currentTransform().transformSize({1, 0});
    // The length of the transformed unit vector (1, 0) is the scale. At a uniform scale of 2 it
    // becomes (2, 0), so a width of 3 is recorded as 6; a pure rotation gives length 1 and keeps
    // the width. With unequal scales only the one along x counts.
    r.lineWidth = path.lineWidth() * std::hypot(unit.width, unit.height);
    r.lineDash = path.lineDash();
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::clipToPath(const BezierPath& path) {
    // Unlike fills and strokes, a clip to an empty path is recorded too.
    records_.push_back(pathRecord(DrawingRecord::Kind::Clip, path));
}

void RecordingGraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    DrawingRecord r = base(DrawingRecord::Kind::LinearGradient);
    r.stops = g.stops();
    r.start = currentTransform().transformPoint(start);
    r.end = currentTransform().transformPoint(end);
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::drawRadialGradient(const Gradient& g, Point startCenter, double startRadius,
                                                  Point endCenter, double endRadius) {
    DrawingRecord r = base(DrawingRecord::Kind::RadialGradient);
    r.stops = g.stops();
    r.start = currentTransform().transformPoint(startCenter);
    r.end = currentTransform().transformPoint(endCenter);
    const Size unit = currentTransform().transformSize({1, 0});
    // One factor serves both radii, measured as for stroke widths: at a uniform scale of 3, radii
    // 0 and 5 become 0 and 15.
    const double k = std::hypot(unit.width, unit.height);
    r.startRadius = startRadius * k;
    r.endRadius = endRadius * k;
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::beginLayer(const LayerStyle& style) {
    DrawingRecord r = base(DrawingRecord::Kind::BeginLayer);
    // The layer's own style replaces the context state that base() filled in; endLayer does the
    // same, so both records of a pair carry matching values when given the same style.
    r.alpha = style.alpha;
    r.operation = style.composite;
    r.shadow = style.shadow;
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::endLayer(const LayerStyle& style) {
    DrawingRecord r = base(DrawingRecord::Kind::EndLayer);
    r.alpha = style.alpha;
    r.operation = style.composite;
    r.shadow = style.shadow;
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::drawImage(const Image& image, const Rect& dest, const Rect& source,
                                         CompositeOperation op, double fraction) {
    if (!image.isValid() || dest.isEmpty()) return;
    DrawingRecord r = base(DrawingRecord::Kind::Image);
    r.rect = currentTransform().transformRect(dest);
    r.isRectangle = true;
    // Kept as given, without the transform, because it selects a part of the image and not a place
    // in the context.
    r.sourceRect = source;
    r.text = image.name();
    // The operation passed in replaces the context's. The fraction stays separate from the
    // context's alpha, so a record can show both.
    r.operation = op;
    r.fraction = fraction;
    records_.push_back(std::move(r));
}

void RecordingGraphicsContext::drawText(const AttributedString& text, const Rect& rect) {
    if (text.empty()) return;
    DrawingRecord r = base(DrawingRecord::Kind::Text);
    r.rect = currentTransform().transformRect(rect);
    r.text = text.string();
    // The return for empty text above must come first, since front() on an empty list of runs
    // would be undefined.
    r.color = text.runs().front().attributes.foregroundColor;
    records_.push_back(std::move(r));
}

}  // namespace platform
