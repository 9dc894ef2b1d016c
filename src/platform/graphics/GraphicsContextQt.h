// platform::PainterGraphicsContext: a GraphicsContext drawing through a QPainter. For the
// interface kit (a view's paint event) and BitmapContext; code outside src/platform uses only
// GraphicsContext.
#pragma once

#include <memory>

#include "platform/graphics/GraphicsContext.h"

class QPainter;

namespace platform {

class PainterGraphicsContext : public GraphicsContext {
public:
    // The painter's current coordinates are taken as a y-down space `height` points tall (a
    // widget's or an image's logical coordinates). An unflipped context puts its origin at that
    // space's lower-left corner with y up; a flipped one uses the space as it is. The painter must
    // outlive the context; its state is restored when the context is destroyed.
    PainterGraphicsContext(QPainter& painter, double height, bool flipped);
    ~PainterGraphicsContext() override;

    void fillPath(const BezierPath& path) override;
    void strokePath(const BezierPath& path) override;
    void clipToPath(const BezierPath& path) override;
    void drawLinearGradient(const Gradient& g, Point start, Point end) override;
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius) override;
    void drawImage(const Image& image, const Rect& dest, const Rect& source = {},
                   CompositeOperation op = CompositeOperation::SourceOver, double fraction = 1.0) override;
    void drawText(const AttributedString& text, const Rect& rect) override;

    struct Impl;

protected:
    void didSaveGraphicsState() override;
    void didRestoreGraphicsState() override;
    void beginLayer(const LayerStyle& style) override;
    void endLayer(const LayerStyle& style) override;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
