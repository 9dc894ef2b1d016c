/*
 * Draws a tree of layers into a picture and shows that picture as the content of a view. The view
 * keeps one root layer fitted to its bounds and listens for changes in it, so that a change marks
 * the view for display. Each draw then lays out the tree, builds a transform from root coordinates
 * to pixels and walks the layers recursively, a parent before its sublayers, with opacity
 * multiplied on the way down.
 */
#include "platform/kit/LayerView.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/kit/Layer.h"

namespace platform {

namespace {

// Drops the z row and column: a layer's own points have z = 0 and the picture needs no depth. The
// fourth column stays, since it carries the perspective divide.
QTransform planeTransform(const Transform3D& t) {
    return QTransform(t.m11, t.m12, t.m14, t.m21, t.m22, t.m24, t.m41, t.m42, t.m44);
}

void paintLayer(QPainter& painter, Layer& layer, const QTransform& toDevice, bool flipped, double opacity) {
    if (layer.isHidden()) return;
    opacity *= layer.opacity();
    if (opacity <= 0) return;
    // A layer reaching behind the eye cannot be projected; it is left out.
    constexpr LayerValues shown = LayerValues::Presentation;
    // When the projection fails, the return also skips everything below this layer.
    const Rect b = layer.presentedBounds();
    if (layer.superlayer() && !layer.quadInRoot(b, shown)) return;
    const QTransform toRoot =
        layer.superlayer() ? planeTransform(layer.transformToRoot(shown)) : QTransform();
    // Qt applies the left factor first: layer to root, then root to device.
    const QTransform q = toRoot * toDevice;
    painter.save();
    painter.setTransform(q);
    painter.setOpacity(opacity);
    if (layer.masksToBounds()) painter.setClipRect(toQt(b), Qt::IntersectClip);
    if (layer.backgroundColor()) painter.fillRect(toQt(b), toQColor(*layer.backgroundColor()));
    if (layer.contents()) {
        QImage image = toQImage(layer.contents(), 2.0);
        image.setDevicePixelRatio(1.0);  // placed by the transform below, pixel for pixel
        // A null image has zero width and height, so this test also guards the divisions below.
        if (!image.isNull() && b.width() > 0 && b.height() > 0) {
            // Pictures stay upright: their top row goes to the top edge of the bounds.
            const double sx = b.width() / image.width(), sy = b.height() / image.height();
            // With y up the top edge is maxY, hence the negative step. For bounds from y 0 to 100
            // and a picture of 50 rows, sy is 2: row 0 lands at 100 and row 50 at 0.
            const QTransform imageToLayer = flipped ? QTransform(sx, 0, 0, sy, b.minX(), b.minY())
                                                    : QTransform(sx, 0, 0, -sy, b.minX(), b.maxY());
            painter.setTransform(imageToLayer * q);
            painter.drawImage(QPointF(0, 0), image);
        }
    }
    painter.restore();
    for (Layer* sub : layer.sublayersInDrawingOrder(shown)) {
        // The restore above dropped this layer's own clip, so it is set again around each
        // sublayer. It is set under this layer's transform and stays in place when the transform
        // is reset.
        if (layer.masksToBounds()) {
            painter.save();
            painter.setTransform(q);
            painter.setClipRect(toQt(b), Qt::IntersectClip);
            painter.resetTransform();
            paintLayer(painter, *sub, toDevice, flipped, opacity);
            painter.restore();
        } else {
            paintLayer(painter, *sub, toDevice, flipped, opacity);
        }
    }
}

}  // namespace

Image renderLayerTree(Layer& root, Size size, double scale, bool flipped) {
    // Rounded up so that a partly covered last pixel is kept: 10.5 points at scale 1 give 11
    // pixels.
    const int w = static_cast<int>(std::ceil(size.width * scale));
    const int h = static_cast<int>(std::ceil(size.height * scale));
    if (w <= 0 || h <= 0) return Image();
    root.layoutIfNeeded();
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is handed on.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // Root coordinates to device pixels, from the root's bounds origin, y turned over unless
        // the root is flipped.
        const Point o = root.presentedBounds().origin;
        // Unflipped, with height 100, origin 0 and scale 2, y = 100 maps to row 0 and y = 0 to row
        // 200.
        const QTransform toDevice =
            flipped ? QTransform(scale, 0, 0, scale, -o.x * scale, -o.y * scale)
                    : QTransform(scale, 0, 0, -scale, -o.x * scale, (size.height + o.y) * scale);
        paintLayer(painter, root, toDevice, flipped, 1.0);
    }
    return imageFromQImage(image, scale);
}

LayerView::LayerView(const Rect& frame) : View(frame) {
    setLayer(Layer::layer());
}

LayerView::~LayerView() {
    // The layer is shared and may outlive the view, while the handler holds a bare pointer to the
    // view.
    if (layer_) layer_->setChangeHandler(nullptr);
}

void LayerView::setLayer(std::shared_ptr<Layer> layer) {
    if (layer_) layer_->setChangeHandler(nullptr);
    // Null is replaced by a fresh layer, so the other methods can use layer_ without a test.
    layer_ = layer ? std::move(layer) : Layer::layer();
    layer_->removeFromSuperlayer();
    fitRoot();
    layer_->setChangeHandler([this] { setNeedsDisplay(true); });
    setNeedsDisplay(true);
}

// With the anchor in the middle and the position at the centre, the layer covers the bounds
// exactly: a 200 by 100 view at origin 0 puts it at (100, 50).
void LayerView::fitRoot() {
    const Rect b = bounds();
    layer_->setAnchorPoint({0.5, 0.5});
    layer_->setBounds(b);
    layer_->setPosition(b.center());
}

void LayerView::setFrameSize(Size size) {
    // The base class goes first because fitRoot reads the new bounds.
    View::setFrameSize(size);
    fitRoot();
}

Image LayerView::renderLayers(double scale) {
    return renderLayerTree(*layer_, bounds().size, scale, isFlipped());
}

void LayerView::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    // The whole tree is drawn at two pixels per point whatever the dirty rectangle: a 200 by 100
    // view makes a 400 by 200 picture.
    const Image picture = renderLayerTree(*layer_, b.size, 2.0, isFlipped());
    if (picture) context.drawImage(picture, b);
}

}  // namespace platform
