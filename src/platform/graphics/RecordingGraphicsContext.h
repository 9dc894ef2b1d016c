// platform::RecordingGraphicsContext: a context that draws nothing and writes down each drawing
// operation with where it landed, so a test can say "filled this rectangle red" or "drew these
// images at these rectangles" without comparing pixels.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

struct DrawingRecord {
    enum class Kind {
        Fill,
        Stroke,
        Clip,
        LinearGradient,
        RadialGradient,
        BeginLayer,
        EndLayer,
        Image,
        Text,
    };
    Kind kind = Kind::Fill;
    // Where it landed, in the context's base space (the current transform applied): the path's
    // bounds, the image's or text's destination, the clip's bounds. Zero for layers and gradients.
    Rect rect;
    // Whether the shape was one axis-aligned rectangle after the transform.
    bool isRectangle = false;
    // The path in base space, for Fill, Stroke and Clip.
    BezierPath path;
    // Fill or stroke colour; the first run's colour for text.
    Color color;
    double alpha = 1.0;
    CompositeOperation operation = CompositeOperation::SourceOver;
    std::optional<Shadow> shadow;
    double lineWidth = 0;          // Stroke
    std::vector<double> lineDash;  // Stroke
    WindingRule windingRule = WindingRule::NonZero;
    std::string text;                 // Text: the string; Image: the image's name
    Rect sourceRect;                  // Image
    double fraction = 1.0;            // Image
    std::vector<GradientStop> stops;  // gradients
    Point start, end;                 // gradients, in base space
    double startRadius = 0, endRadius = 0;

    // One line, e.g. "fill rect {{0, 0}, {10, 10}} rgba(1, 0, 0, 1)".
    std::string description() const;
};
const char* toString(DrawingRecord::Kind kind);

class RecordingGraphicsContext : public GraphicsContext {
public:
    explicit RecordingGraphicsContext(bool flipped = false);

    const std::vector<DrawingRecord>& records() const { return records_; }
    // The records of one kind, in order.
    std::vector<DrawingRecord> records(DrawingRecord::Kind kind) const;
    // Every record's description, one per line.
    std::string transcript() const;
    void clear() { records_.clear(); }

    void fillPath(const BezierPath& path) override;
    void strokePath(const BezierPath& path) override;
    void clipToPath(const BezierPath& path) override;
    void drawLinearGradient(const Gradient& g, Point start, Point end) override;
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius) override;
    void drawImage(const Image& image, const Rect& dest, const Rect& source = {},
                   CompositeOperation op = CompositeOperation::SourceOver, double fraction = 1.0) override;
    void drawText(const AttributedString& text, const Rect& rect) override;

protected:
    void beginLayer(const LayerStyle& style) override;
    void endLayer(const LayerStyle& style) override;

private:
    DrawingRecord base(DrawingRecord::Kind kind) const;
    DrawingRecord pathRecord(DrawingRecord::Kind kind, const BezierPath& path) const;

    std::vector<DrawingRecord> records_;
};

}  // namespace platform
