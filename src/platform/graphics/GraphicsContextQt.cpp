/*
 * Draws paths, gradients, pictures and text with a QPainter, on a stack of surfaces whose bottom
 * entry is the caller's painter and whose upper entries are transparent images. Drawing calls go
 * through withState, which applies transform, opacity and composition mode for one call and then
 * undoes them; clips stay on the painter until the matching restore. A layer, or a single shape
 * with a shadow, is painted into a pushed surface, popped, and then handed to Impl::composite,
 * which blends it onto the surface below. Positions on different surfaces are related through the
 * outer painter's logical coordinates and each surface's origin.
 */
#include "platform/graphics/GraphicsContextQt.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayoutQt.h"

namespace platform {

namespace {

QPainter::CompositionMode qtMode(CompositeOperation op) {
    switch (op) {
        case CompositeOperation::Clear:
            return QPainter::CompositionMode_Clear;
        // Copy replaces what lies beneath even where the source is transparent, which is what
        // Source does in Qt.
        case CompositeOperation::Copy:
            return QPainter::CompositionMode_Source;
        case CompositeOperation::SourceOver:
            return QPainter::CompositionMode_SourceOver;
        case CompositeOperation::SourceIn:
            return QPainter::CompositionMode_SourceIn;
        case CompositeOperation::SourceOut:
            return QPainter::CompositionMode_SourceOut;
        case CompositeOperation::SourceAtop:
            return QPainter::CompositionMode_SourceAtop;
        case CompositeOperation::DestinationOver:
            return QPainter::CompositionMode_DestinationOver;
        case CompositeOperation::DestinationIn:
            return QPainter::CompositionMode_DestinationIn;
        case CompositeOperation::DestinationOut:
            return QPainter::CompositionMode_DestinationOut;
        case CompositeOperation::DestinationAtop:
            return QPainter::CompositionMode_DestinationAtop;
        case CompositeOperation::Xor:
            return QPainter::CompositionMode_Xor;
        // Qt has no saturating "plus darker"; darken keeps the darker of the two, which is the
        // closest it offers.
        case CompositeOperation::PlusDarker:
            return QPainter::CompositionMode_Darken;
        case CompositeOperation::PlusLighter:
            return QPainter::CompositionMode_Plus;
    }
    // Any value without a case above is drawn as plain source-over.
    return QPainter::CompositionMode_SourceOver;
}

// Logical size of what a painter draws on: images count pixels, widgets logical units.
QRectF logicalBounds(const QPaintDevice* device) {
    // Without a device the result is an empty rectangle.
    if (!device) return {};
    double w = device->width(), h = device->height();
    // An image 800 pixels wide with a ratio of 2 is 400 logical units wide. A widget already
    // answers in logical units, so dividing there would halve its extent.
    if (device->devType() == QInternal::Image || device->devType() == QInternal::Pixmap) {
        const double dpr = device->devicePixelRatioF() > 0 ? device->devicePixelRatioF() : 1.0;
        w /= dpr;
        h /= dpr;
    }
    return {0, 0, w, h};
}

QGradientStops qtStops(const Gradient& g) {
    QGradientStops stops;
    for (const GradientStop& s : g.stops()) stops.append({s.location, toQColor(s.color)});
    return stops;
}

// Three box blurs in a row come close to a gaussian blur.
void boxBlur(QImage& image, int radius) {
    // A radius below 1 leaves the image as it is, so a shadow with no blur keeps hard edges.
    if (radius < 1) return;
    const int w = image.width(), h = image.height();
    // Each row or column is copied here before it is overwritten, because the sliding sums still
    // need original values of pixels that were already replaced. The longer side fits both
    // directions.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> QRgb& {
                return reinterpret_cast<QRgb*>(image.scanLine(horizontal ? o : i))[horizontal ? i : o];
            };
            for (int i = 0; i < inner; ++i) line[i] = at(i);
            long sum[4] = {0, 0, 0, 0};
            const int window = 2 * radius + 1;
            auto add = [&](int i, int sign) {
                // Pixels beyond the edge count as transparent, yet the divisor stays the full
                // window, so the blur fades out toward the border.
                if (i < 0 || i >= inner) return;
                const std::uint32_t p = line[i];
                sum[0] += sign * static_cast<long>(qAlpha(p));
                sum[1] += sign * static_cast<long>(qRed(p));
                sum[2] += sign * static_cast<long>(qGreen(p));
                sum[3] += sign * static_cast<long>(qBlue(p));
            };
            // Sums the window around pixel 0; the loop below then drops one pixel and takes in one
            // per step, so the cost does not grow with the radius. With radius 1, alphas 0, 255, 0
            // become 85, 85, 85.
            for (int i = -radius; i <= radius; ++i) add(i, 1);
            for (int i = 0; i < inner; ++i) {
                // All four channels share one window and divisor, so no colour rises above its
                // alpha, as premultiplied pixels require.
                at(i) = qRgba(static_cast<int>(sum[1] / window), static_cast<int>(sum[2] / window),
                              static_cast<int>(sum[3] / window), static_cast<int>(sum[0] / window));
                add(i - radius, -1);
                add(i + radius + 1, 1);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

}  // namespace

struct PainterGraphicsContext::Impl {
    struct Surface {
        // The painter to draw with: the caller's on the bottom surface, the one in `owned` on a
        // layer.
        QPainter* painter = nullptr;
        // Layers only. Held by pointer so the painter's device stays put when the surface moves;
        // declared before the painter so the painter ends first.
        std::unique_ptr<QImage> image;
        std::unique_ptr<QPainter> owned;
        QPointF origin;  // layers: where the image's top-left lies in logical coordinates
        // Saves still open on this surface's painter. They are counted per surface so that a
        // restore cannot undo a save made on another one.
        int saves = 0;
    };

    QPainter* outer;
    QTransform base;  // user base space -> the outer painter's logical coordinates
    // Not empty once the constructor has run: endLayer and the destructor leave the bottom entry
    // in place, and withState pops only what it pushed. painter() relies on this.
    std::vector<Surface> surfaces;

    QPainter& painter() { return *surfaces.back().painter; }

    // Where user space lands on the current surface.
    QTransform worldFor(const AffineTransform& ctm) {
        const Surface& s = surfaces.back();
        // Qt applies the left factor first: user space, then base space, then logical coordinates,
        // then a shift to the surface's own top-left. The result depends on the top surface, so it
        // has to be computed again after a push or pop.
        return toQTransform(ctm) * base * QTransform::fromTranslate(-s.origin.x(), -s.origin.y());
    }

    // A transparent surface covering `area` (logical coordinates, whole device when empty).
    Surface makeSurface(QRectF area) {
        const Surface& below = surfaces.back();
        const QRectF all = logicalBounds(outer->device());
        area = area.isEmpty() ? all : area.intersected(all);
        const double dpr = std::max(1.0, outer->device()->devicePixelRatioF());
        // Rounding outward to whole pixels keeps partly covered edge pixels and lets the layer
        // land on the pixel grid without resampling. At ratio 2, an area at x 10.3 and 20 wide
        // spans 20.6 to 60.6 pixels, which becomes 20 to 61: 41 pixels wide with its origin at 10.
        const QRect pixelsArea = QRectF(area.topLeft() * dpr, area.size() * dpr).toAlignedRect();
        Surface s;
        // At least one pixel each way, since a QPainter cannot begin on a null image; an area
        // wholly off the device comes out this small.
        s.image = std::make_unique<QImage>(std::max(1, pixelsArea.width()), std::max(1, pixelsArea.height()),
                                           QImage::Format_ARGB32_Premultiplied);
        s.image->fill(Qt::transparent);
        s.image->setDevicePixelRatio(dpr);
        s.origin = QPointF(pixelsArea.x() / dpr, pixelsArea.y() / dpr);
        s.owned = std::make_unique<QPainter>(s.image.get());
        s.painter = s.owned.get();
        s.painter->setRenderHints(below.painter->renderHints());
        return s;
    }

    // Puts a finished surface down on the one below it.
    void composite(Surface& layer, double alpha, CompositeOperation op, const std::optional<Shadow>& shadow) {
        // The painter must finish before its image is read. The layer must also be off the stack
        // by now, because painter() and surfaces.back() below have to mean the surface that
        // receives it.
        layer.owned->end();
        QPainter& p = painter();
        const Surface& below = surfaces.back();
        p.save();
        // Layer origins are logical coordinates, so only the receiving surface's origin is taken
        // off. The user transform was already applied while the layer was painted.
        p.setWorldTransform(QTransform::fromTranslate(-below.origin.x(), -below.origin.y()));
        p.setOpacity(alpha);
        if (shadow && shadow->color.alpha > 0) {
            // The copy shares its pixels until the tint painter writes to it, so the layer's own
            // image stays intact for the second draw.
            QImage shade = *layer.image;
            {
                QPainter tint(&shade);
                // SourceIn keeps the layer's coverage and swaps its colours for the shadow's, with
                // the two alphas multiplied.
                tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
                tint.fillRect(QRectF(QPointF(0, 0), QSizeF(shade.size()) / shade.devicePixelRatio()),
                              toQColor(shadow->color));
            }
            const double dpr = shade.devicePixelRatio();
            // Half the blur radius in device pixels, used for each box. A blur radius of 8 at
            // ratio 2 gives 8 pixels, and the three rounds spread 24 pixels, or 12 logical units.
            boxBlur(shade, static_cast<int>(std::lround(shadow->blurRadius * dpr / 2)));
            p.setCompositionMode(qtMode(op));
            // Up on screen is toward smaller y here.
            p.drawImage(layer.origin + QPointF(shadow->offset.width, -shadow->offset.height), shade);
        }
        // The layer goes down after its shadow so that it lies on top. The opacity set above
        // applies to both draws.
        p.setCompositionMode(qtMode(op));
        p.drawImage(layer.origin, *layer.image);
        p.restore();
    }
};

PainterGraphicsContext::PainterGraphicsContext(QPainter& painter, double height, bool flipped)
    : GraphicsContext(flipped), impl_(std::make_unique<Impl>()) {
    impl_->outer = &painter;
    // Paired with the last restore in the destructor; it brings back the render hints set here
    // along with everything else.
    painter.save();
    // Unflipped contexts mirror y: at height 100, user point (10, 20) lands at (10, 80). The
    // painter's own transform comes after this, so a translation or scale set by the caller still
    // holds.
    const QTransform flip = flipped ? QTransform() : QTransform(1, 0, 0, -1, 0, height);
    impl_->base = flip * painter.worldTransform();
    Impl::Surface s;
    s.painter = &painter;
    impl_->surfaces.push_back(std::move(s));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

PainterGraphicsContext::~PainterGraphicsContext() {
    // Layers left open are dropped; the caller's painter gets its state back.
    while (impl_->surfaces.size() > 1) {
        impl_->surfaces.back().owned->end();
        impl_->surfaces.pop_back();
    }
    // The saves left open on the caller's painter are unwound first, since QPainter restores in
    // reverse order; the last restore then matches the constructor's save.
    auto& s = impl_->surfaces.back();
    while (s.saves-- > 0) s.painter->restore();
    impl_->outer->restore();
}

void PainterGraphicsContext::didSaveGraphicsState() {
    impl_->painter().save();
    ++impl_->surfaces.back().saves;
}

void PainterGraphicsContext::didRestoreGraphicsState() {
    auto& s = impl_->surfaces.back();
    // A restore without a save on this surface is ignored; on the bottom surface it would
    // otherwise pop the constructor's own save.
    if (s.saves == 0) return;
    --s.saves;
    s.painter->restore();
}

namespace {

// Runs `paint` with the painter set up for the current state. With a shadow, the drawing goes to
// a surface over `area` first, so that shadow and shape are put down together.
template <typename Paint>
void withState(PainterGraphicsContext::Impl& impl, const AffineTransform& ctm, double alpha,
               CompositeOperation op, const std::optional<Shadow>& shadow, bool antialias, QRectF area,
               Paint&& paint) {
    // A fully transparent shadow takes the direct path and saves the extra surface.
    if (shadow && shadow->color.alpha > 0) {
        const QTransform world = impl.worldFor(ctm);
        const QRectF onSurface = world.mapRect(area);
        const QPointF origin = impl.surfaces.back().origin;
        // Room for blur and offset in any direction. Blur radius 8 with offset (3, 4) gives 16 + 5
        // + 2 = 23, while the blur itself reaches about 12.
        const double grow =
            shadow->blurRadius * 2 + std::hypot(shadow->offset.width, shadow->offset.height) + 2;
        // Everything around the shape that its shadow can reach, in logical coordinates.
        const QRectF logical = onSurface.translated(origin).adjusted(-grow, -grow, grow, grow);
        impl.surfaces.push_back(impl.makeSurface(logical));
        QPainter& p = impl.painter();
        p.setRenderHint(QPainter::Antialiasing, antialias);
        // worldFor is asked again because the pushed surface has its own origin; `world` from
        // above belongs to the surface below.
        p.setWorldTransform(impl.worldFor(ctm));
        paint(p);
        PainterGraphicsContext::Impl::Surface layer = std::move(impl.surfaces.back());
        impl.surfaces.pop_back();
        // Opacity and operator are applied only here, not while painting into the layer. The clip
        // set on the surface below also acts here, so it cuts the shadow as well as the shape.
        impl.composite(layer, alpha, op, shadow);
        return;
    }
    // `area` plays no part without a shadow. Since save and restore enclose the call, `paint` may
    // change the painter's transform or clip freely.
    QPainter& p = impl.painter();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.setWorldTransform(impl.worldFor(ctm));
    p.setOpacity(alpha);
    p.setCompositionMode(qtMode(op));
    paint(p);
    p.restore();
}

QPen penFor(const BezierPath& path, Color color) {
    QPen pen(toQColor(color));
    pen.setWidthF(path.lineWidth());
    pen.setCapStyle(path.lineCapStyle() == LineCap::Round    ? Qt::RoundCap
                    : path.lineCapStyle() == LineCap::Square ? Qt::SquareCap
                                                             : Qt::FlatCap);
    pen.setJoinStyle(path.lineJoinStyle() == LineJoin::Round   ? Qt::RoundJoin
                     : path.lineJoinStyle() == LineJoin::Bevel ? Qt::BevelJoin
                                                               : Qt::SvgMiterJoin);
    pen.setMiterLimit(path.miterLimit());
    if (!path.lineDash().empty()) {
        // Qt measures dashes in line widths.
        const double unit = path.lineWidth() > 0 ? path.lineWidth() : 1.0;
        QList<qreal> pattern;
        // With a line width of 2, dashes of 6 and 4 become 3 and 2. The lower bound keeps a
        // zero-length dash slightly positive.
        for (double d : path.lineDash()) pattern << std::max(d / unit, 1e-3);
        // Appending the list to itself keeps the sequence: 5, 3, 1 becomes 5, 3, 1, 5, 3, 1, with
        // dash and gap swapping roles in the second half.
        if (pattern.size() % 2) pattern << pattern;  // Qt wants dash and gap pairs
        pen.setDashPattern(pattern);
        pen.setDashOffset(path.lineDashPhase() / unit);
    }
    return pen;
}

}  // namespace

void PainterGraphicsContext::fillPath(const BezierPath& path) {
    if (path.isEmpty()) return;
    const QPainterPath q = toQPainterPath(path);
    const Color color = fillColor();
    withState(*impl_, currentTransform(), alpha(), compositeOperation(), shadow(), shouldAntialias(),
              q.boundingRect(), [&](QPainter& p) { p.fillPath(q, toQColor(color)); });
}

void PainterGraphicsContext::strokePath(const BezierPath& path) {
    if (path.isEmpty()) return;
    const QPainterPath q = toQPainterPath(path);
    const QPen pen = penFor(path, strokeColor());
    const double w = path.lineWidth() + path.miterLimit();
    withState(*impl_, currentTransform(), alpha(), compositeOperation(), shadow(), shouldAntialias(),
              q.boundingRect().adjusted(-w, -w, w, w), [&](QPainter& p) { p.strokePath(q, pen); });
}

void PainterGraphicsContext::clipToPath(const BezierPath& path) {
    QPainter& p = impl_->painter();
    const QTransform saved = p.worldTransform();
    // The path is in user space, so the user transform has to be in force while the clip is set.
    // QPainter keeps the clip where it landed when the transform is put back afterwards.
    p.setWorldTransform(impl_->worldFor(currentTransform()));
    // Each further clip narrows the present one. It goes with the painter's state, so
    // didRestoreGraphicsState brings back the wider clip.
    p.setClipPath(toQPainterPath(path), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p.setWorldTransform(saved);
}

namespace {

// The whole surface in user space, for painting a brush across the clip.
QRectF userSpaceCover(PainterGraphicsContext::Impl& impl, const QTransform& world) {
    const auto& s = impl.surfaces.back();
    QRectF device = !s.image ? logicalBounds(impl.outer->device())
                             : QRectF(QPointF(0, 0), QSizeF(s.image->size()) / s.image->devicePixelRatio());
    bool invertible = false;
    const QTransform inverse = world.inverted(&invertible);
    // A transform that flattens the plane, such as a scale of 0, gives an empty rectangle, and the
    // gradient methods then draw nothing.
    if (!invertible) return {};
    // Under a rotation this is the bounding box of the turned surface: larger than needed, but
    // without gaps.
    return inverse.mapRect(device);
}

}  // namespace

void PainterGraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end) {
    if (g.stops().empty()) return;
    QLinearGradient gradient(toQt(start), toQt(end));
    gradient.setStops(qtStops(g));
    // Padding carries the end colours on past both points: from x 0 to 100, a pixel at -20 takes
    // the first stop and one at 150 the last. The fill therefore covers the entire surface and
    // only the clip bounds it.
    gradient.setSpread(QGradient::PadSpread);
    const QRectF cover = userSpaceCover(*impl_, impl_->worldFor(currentTransform()));
    if (cover.isEmpty()) return;
    withState(*impl_, currentTransform(), alpha(), compositeOperation(), std::nullopt, shouldAntialias(),
              cover, [&](QPainter& p) { p.fillRect(cover, QBrush(gradient)); });
}

void PainterGraphicsContext::drawRadialGradient(const Gradient& g, Point startCenter, double startRadius,
                                                Point endCenter, double endRadius) {
    if (g.stops().empty()) return;
    // Qt takes the outer circle first and the focal circle second, so the end circle precedes the
    // start one; stop 0 lies on the start circle and stop 1 on the end circle.
    QRadialGradient gradient(toQt(endCenter), std::max(0.0, endRadius), toQt(startCenter),
                             std::max(0.0, startRadius));
    gradient.setStops(qtStops(g));
    gradient.setSpread(QGradient::PadSpread);
    const QRectF cover = userSpaceCover(*impl_, impl_->worldFor(currentTransform()));
    if (cover.isEmpty()) return;
    withState(*impl_, currentTransform(), alpha(), compositeOperation(), std::nullopt, shouldAntialias(),
              cover, [&](QPainter& p) { p.fillRect(cover, QBrush(gradient)); });
}

void PainterGraphicsContext::beginLayer(const LayerStyle&) {
    // The layer covers the clip's extent, or the whole surface without a clip.
    QPainter& p = impl_->painter();
    QRectF area;
    if (p.hasClipping()) {
        const QRectF clip = p.clipBoundingRect();  // in p's current logical coordinates
        area = p.worldTransform().mapRect(clip).translated(impl_->surfaces.back().origin);
        // An empty area means the whole device to makeSurface, so a clip that lets nothing through
        // asks for a tiny layer instead.
        if (area.isEmpty()) area = QRectF(0, 0, 1, 1);
    }
    impl_->surfaces.push_back(impl_->makeSurface(area));
}

void PainterGraphicsContext::endLayer(const LayerStyle& style) {
    // The bottom surface is the caller's painter, not a layer, so an unmatched end does nothing.
    if (impl_->surfaces.size() <= 1) return;
    Impl::Surface layer = std::move(impl_->surfaces.back());
    impl_->surfaces.pop_back();
    while (layer.saves-- > 0) layer.painter->restore();
    impl_->composite(layer, style.alpha, style.composite, style.shadow);
}

namespace {

// Maps a y-down box of `size` at the origin onto `rect` in user space, upright either way.
QTransform boxToUser(const Rect& rect, bool flipped) {
    const Rect r = rect.standardized();
    if (flipped) return QTransform::fromTranslate(r.minX(), r.minY());
    // For a rect at (10, 20) sized 30 by 40, box corner (0, 0) goes to (10, 60) and (30, 40) to
    // (40, 20): the top of the box meets the larger y.
    return QTransform(1, 0, 0, -1, r.minX(), r.maxY());
}

}  // namespace

void PainterGraphicsContext::drawImage(const Image& image, const Rect& dest, const Rect& source,
                                       CompositeOperation op, double fraction) {
    // Written as a negation so that a NaN fraction is turned away too.
    if (!image.isValid() || dest.isEmpty() || !(fraction > 0)) return;
    const Rect d = dest.standardized();
    const QTransform local = boxToUser(d, isFlipped());
    Rect src = source.isEmpty() ? Rect({0, 0}, image.size()) : source.standardized();
    src = src.intersection(Rect({0, 0}, image.size()));
    if (src.isEmpty()) return;
    QImage pixels;
    if (image.isVector()) {
        // As many pixels along each axis as the picture covers on the device: a picture stretched
        // one way is rendered stretched, not at the larger scale in both directions.
        const QTransform world = local * impl_->worldFor(currentTransform());
        const double dpr = std::max(1.0, impl_->painter().device()->devicePixelRatioF());
        // The length of the transformed unit x vector is the scale along that axis, even under
        // rotation. A 16 by 16 picture drawn 32 by 8 at ratio 2 lands on 64 by 16 pixels, giving
        // sx 4 and sy 1.
        const double landedWidth = std::hypot(world.m11(), world.m12()) * d.width() * dpr;
        const double landedHeight = std::hypot(world.m21(), world.m22()) * d.height() * dpr;
        const double sx = std::clamp(landedWidth / src.width(), 0.01, 64.0);
        const double sy = std::clamp(landedHeight / src.height(), 0.01, 64.0);
        // The whole picture is rendered, with the scale chosen so that the source part alone fills
        // the target. The small subtraction stops rounding noise such as 64.0000000001 from
        // becoming 65 pixels.
        pixels = vectorQImageOfPixelSize(image, static_cast<int>(std::ceil(image.size().width * sx - 1e-6)),
                                         static_cast<int>(std::ceil(image.size().height * sy - 1e-6)));
    } else {
        pixels = nativeQImage(image);
    }
    if (pixels.isNull()) return;
    const double kx = pixels.width() / image.size().width;
    const double ky = pixels.height() / image.size().height;
    // Source rectangles count from the picture's lower-left corner.
    const Rect top = flipRect(src, image.size().height);
    // From points to the picture's pixels: in a picture 16 points high with 32 pixel rows, the
    // bottom 4 points start 12 points from the top, at row 24.
    const QRectF from(top.origin.x * kx, top.origin.y * ky, top.width() * kx, top.height() * ky);
    // Changing the ratio would copy the pixels; cached renderings already have 1.
    if (pixels.devicePixelRatio() != 1.0) pixels.setDevicePixelRatio(1.0);
    const QRectF to(0, 0, d.width(), d.height());
    const double a = alpha() * std::clamp(fraction, 0.0, 1.0);
    withState(*impl_, currentTransform(), a, op, shadow(), shouldAntialias(), local.mapRect(to),
              [&](QPainter& p) {
                  // The box mapping goes in front of the user transform already set by withState,
                  // so the picture stands upright in flipped and unflipped contexts alike.
                  p.setWorldTransform(local * p.worldTransform());
                  p.drawImage(to, pixels, from);
              });
}

void PainterGraphicsContext::drawText(const AttributedString& text, const Rect& rect) {
    if (text.empty() || rect.isEmpty()) return;
    const Rect r = rect.standardized();
    const QTransform local = boxToUser(r, isFlipped());
    LaidOutText laid = layoutText(text, r.width(), impl_->painter().device());
    const QRectF box(0, 0, r.width(), r.height());
    withState(*impl_, currentTransform(), alpha(), compositeOperation(), shadow(), shouldAntialias(),
              local.mapRect(box), [&](QPainter& p) {
                  p.setWorldTransform(local * p.worldTransform());
                  // Keeps overlong text inside the rect. On a shadow's fresh surface there is no
                  // clip to intersect, so the box becomes the clip.
                  p.setClipRect(box, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
                  laid.layout->draw(&p, QPointF(0, 0));
              });
}

}  // namespace platform
