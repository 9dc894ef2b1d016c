// platform::GraphicsContext: where drawing goes. A context has a user space (lower-left origin,
// y up, unless it is flipped), a current transform from that space to where it started, and a
// stack of graphics states. Painting contexts draw with Qt (GraphicsContextQt.h, BitmapContext);
// RecordingGraphicsContext writes down what was asked so tests can check it without pixels.
//
// Images and text are always drawn upright, in flipped and unflipped contexts alike.
#pragma once

#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"

namespace platform {

// How new paint combines with what is already there (Porter-Duff), plus the two additive modes.
enum class CompositeOperation {
    Clear,
    Copy,
    SourceOver,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Xor,
    PlusDarker,
    PlusLighter,
};
const char* toString(CompositeOperation op);

// The offset is in the context's base space (not changed by the current transform); a positive
// height moves the shadow up on screen.
struct Shadow {
    Size offset{0, -1};
    double blurRadius = 0;
    Color color = Color::black().withAlpha(1.0 / 3);
    friend bool operator==(const Shadow&, const Shadow&) = default;
};

class GraphicsContext {
public:
    virtual ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // Whether user space runs y downward from the top-left corner.
    bool isFlipped() const { return flipped_; }

    // Every setting below, the current transform and the clip are saved and restored together.
    // A restore without a matching save does nothing.
    void saveGraphicsState();
    void restoreGraphicsState();

    const AffineTransform& currentTransform() const { return state().transform; }
    void setCurrentTransform(const AffineTransform& t);
    // Adds a step applied before the current transform (to user-space coordinates).
    void concat(const AffineTransform& t);
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    void rotate(double degrees);

    Color fillColor() const { return state().fill; }
    void setFillColor(Color c) { mutableState().fill = c; }
    Color strokeColor() const { return state().stroke; }
    void setStrokeColor(Color c) { mutableState().stroke = c; }
    // Sets both, as setting a colour does in most drawing code.
    void setColor(Color c);
    // Multiplies everything drawn, 0..1.
    double alpha() const { return state().alpha; }
    void setAlpha(double a);
    CompositeOperation compositeOperation() const { return state().composite; }
    void setCompositeOperation(CompositeOperation op) { mutableState().composite = op; }
    const std::optional<Shadow>& shadow() const { return state().shadow; }
    void setShadow(std::optional<Shadow> s) { mutableState().shadow = s; }
    bool shouldAntialias() const { return state().antialias; }
    void setShouldAntialias(bool on) { mutableState().antialias = on; }

    virtual void fillPath(const BezierPath& path) = 0;
    // Uses the path's own width, caps, joins and dashes.
    virtual void strokePath(const BezierPath& path) = 0;
    void fillRect(const Rect& r);
    void fillRect(const Rect& r, Color c);  // leaves the fill colour as it was
    void strokeRect(const Rect& r, double lineWidth = 1.0);
    void strokeLine(Point from, Point to, double lineWidth = 1.0);

    // Narrows the clip to the inside of the path (by its winding rule) until the state is restored.
    virtual void clipToPath(const BezierPath& path) = 0;
    void clipToRect(const Rect& r);

    // Fill the current clip. See Gradient for the friendlier forms.
    virtual void drawLinearGradient(const Gradient& g, Point start, Point end) = 0;
    virtual void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                                    double endRadius) = 0;

    // Until the matching end, drawing goes to a separate transparent layer, which is then put
    // down as one picture with the alpha, composite operation and shadow current at begin. Inside
    // the layer those three start from their defaults; the end restores the state of the begin.
    // An end without a begin does nothing.
    void beginTransparencyLayer();
    void endTransparencyLayer();

    // Draws `source` (in the image's own points, lower-left origin; an empty rectangle means the
    // whole image) scaled into `dest`. Nothing happens for an invalid image.
    virtual void drawImage(const Image& image, const Rect& dest, const Rect& source = {},
                           CompositeOperation op = CompositeOperation::SourceOver, double fraction = 1.0) = 0;
    // Draws the image at its own size with its lower-left (top-left when flipped) corner at p.
    void drawImageAtPoint(const Image& image, Point p, CompositeOperation op = CompositeOperation::SourceOver,
                          double fraction = 1.0);
    // The ends keep their own width (height when vertical) scaled to the frame's other extent;
    // the middle segment stretches between them.
    void drawThreePartImage(const Image& start, const Image& middle, const Image& end, const Rect& frame,
                            bool vertical = false, CompositeOperation op = CompositeOperation::SourceOver,
                            double fraction = 1.0);

    // Lays the text out from the top of `rect` (wrapping and truncating as the string says) and
    // clips it to `rect`.
    virtual void drawText(const AttributedString& text, const Rect& rect) = 0;
    // Draws the text at its own size with its lower-left (top-left when flipped) corner at p.
    void drawTextAtPoint(const AttributedString& text, Point p);
    Size measureText(const AttributedString& text) const { return text.size(); }

protected:
    explicit GraphicsContext(bool flipped);

    struct State {
        AffineTransform transform;
        Color fill = Color::black();
        Color stroke = Color::black();
        double alpha = 1.0;
        CompositeOperation composite = CompositeOperation::SourceOver;
        std::optional<Shadow> shadow;
        bool antialias = true;
    };
    const State& state() const { return states_.back(); }
    State& mutableState() { return states_.back(); }
    std::size_t stateDepth() const { return states_.size(); }

    // Let a context mirror the state stack in its own back end.
    virtual void didSaveGraphicsState() {}
    virtual void didRestoreGraphicsState() {}

    struct LayerStyle {
        double alpha = 1.0;
        CompositeOperation composite = CompositeOperation::SourceOver;
        std::optional<Shadow> shadow;
    };
    // Called after the state was saved and reset, and before it is restored.
    virtual void beginLayer(const LayerStyle& style) = 0;
    virtual void endLayer(const LayerStyle& style) = 0;

private:
    bool flipped_;
    std::vector<State> states_;
    struct OpenLayer {
        LayerStyle style;
        std::size_t depth;  // state depth just after the layer's own save
    };
    std::vector<OpenLayer> layers_;
};

}  // namespace platform
