/*
 * Keeps the layer tree consistent, works out where layers land in the root's coordinates and finds
 * the layer under a point. Setters and tree edits report through changed(), which climbs to the
 * root's handler. Geometry starts in localTransform and is composed upward by
 * transformToSuperlayer and transformToRoot; quadInRoot carries corners out along that map, and
 * convertPointFromRoot inverts it for hitTest. A superlayer shares ownership of its sublayers, but
 * the link up is a raw pointer, so insertion, removal and destruction must keep both sides in
 * step.
 */
#include "platform/kit/Layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The plane z = 0 of a layer through a 4x4 map is a 2-D projective map; this is its 3x3 matrix
// for row vectors (x, y, 1).
struct Projective {
    double h[3][3];

    // The third row and column drop out because points enter with z = 0 and their resulting depth
    // is not needed.
    explicit Projective(const Transform3D& t)
        : h{{t.m11, t.m12, t.m14}, {t.m21, t.m22, t.m24}, {t.m41, t.m42, t.m44}} {}

    std::optional<Projective> inverted() const {
        const auto& a = h;
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        // A plane seen edge-on, such as one given a quarter turn about the vertical axis without
        // perspective, has determinant 0. Written as a negation, the test also rejects NaN.
        if (!(std::abs(det) > 1e-12)) return std::nullopt;
        Projective r = *this;
        r.h[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det;
        r.h[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        r.h[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        r.h[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) / det;
        r.h[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        r.h[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        r.h[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) / det;
        r.h[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        r.h[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
        return r;
    }

    // (x, y, w) for the point; w carries the side of the eye.
    void apply(Point p, double& x, double& y, double& w) const {
        // Translation sits in the last row, as vectors are rows. The division by w is left to the
        // caller, who must check w first.
        x = p.x * h[0][0] + p.y * h[1][0] + h[2][0];
        y = p.x * h[0][1] + p.y * h[1][1] + h[2][1];
        w = p.x * h[0][2] + p.y * h[1][2] + h[2][2];
    }
};

}  // namespace

Layer::Layer() = default;

// Stopping happens in the body, while the members that the animation callbacks write to still
// exist.
Layer::~Layer() {
    // The running animations step this layer; they must not outlive it.
    for (auto& animation : animations_)
        if (animation) animation->stopAnimation();
    // Sublayers held elsewhere live on; a stale link up would send their changed() into a
    // destroyed layer.
    for (auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

// Runs the handler synchronously, and just the root's: one set on a layer that has a superlayer
// stays silent.
void Layer::changed() {
    Layer* root = this;
    while (root->superlayer_) root = root->superlayer_;
    if (root->changeHandler_) root->changeHandler_();
}

// Position stays put, so the picture shifts: at position 50 and width 100, unturned, its left edge
// moves from 0 to 50 when anchor x goes from 0.5 to 0.
void Layer::setAnchorPoint(Point anchor) {
    anchorPoint_ = anchor;
    changed();
}

void Layer::setSublayerTransform(const Transform3D& transform) {
    sublayerTransform_ = transform;
    changed();
}

void Layer::setOpacity(double opacity) {
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    changed();
}

void Layer::setHidden(bool hidden) {
    hidden_ = hidden;
    changed();
}

void Layer::setContents(const Image& image) {
    contents_ = image;
    changed();
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    changed();
}

void Layer::setMasksToBounds(bool masks) {
    masksToBounds_ = masks;
    changed();
}

namespace {

// Steps apply left to right: anchor to the origin, transform, then out to the position. With
// bounds 0 to 100, anchor 0.5, position 300 and no turn, x = 0 goes to -50 and then 250.
Transform3D localTransform(const Rect& bounds, Point anchor, const Transform3D& transform, Point position,
                           double z) {
    const double ax = bounds.minX() + anchor.x * bounds.width();
    const double ay = bounds.minY() + anchor.y * bounds.height();
    return Transform3D::translation(-ax, -ay, 0)
        .concat(transform)
        .concat(Transform3D::translation(position.x, position.y, z));
}

}  // namespace

Rect Layer::frame() const {
    const Transform3D local = localTransform(bounds_, anchorPoint_, transform_, position_, zPosition_);
    const Rect& b = bounds_;
    const Point corners[4] = {
        {b.minX(), b.minY()}, {b.maxX(), b.minY()}, {b.maxX(), b.maxY()}, {b.minX(), b.maxY()}};
    // The box starts inside out, so the first corner sets all four limits.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Point& c : corners) {
        auto p = local.projectPoint(c);
        if (!p) return {};
        x0 = std::min(x0, p->x);
        y0 = std::min(y0, p->y);
        x1 = std::max(x1, p->x);
        y1 = std::max(y1, p->y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    // For a layer already in this list the size is one too large once it is taken out;
    // insertSublayer clamps it, so the layer moves to the end.
    insertSublayer(std::move(layer), sublayers_.size());
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
    if (!layer || layer.get() == this) return;
    for (Layer* a = this; a; a = a->superlayer_)
        if (a == layer.get()) return;  // would make a cycle
    auto keep = layer;
    // Leaving the old list first keeps a layer in one list at a time. The index therefore counts
    // without it: in a list A, B, C, moving A to 1 gives B, A, C.
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superlayer_ = this;
    needsLayout_ = true;
    changed();
}

void Layer::removeFromSuperlayer() {
    Layer* super = superlayer_;
    if (!super) return;
    // The superlayer's list may hold the last reference; without this one the erase would destroy
    // the layer while its method still runs.
    auto keep = shared_from_this();
    superlayer_ = nullptr;
    std::erase_if(super->sublayers_, [this](const auto& l) { return l.get() == this; });
    super->needsLayout_ = true;
    // Sent from the old superlayer, because this layer's own climb now ends at itself.
    super->changed();
}

// The pointers do not own their layers, so they hold only while something keeps those layers
// alive.
std::vector<Layer*> Layer::sublayersInDrawingOrder(LayerValues values) const {
    std::vector<Layer*> ordered;
    for (const auto& l : sublayers_) ordered.push_back(l.get());
    const bool presented = values == LayerValues::Presentation;
    std::stable_sort(ordered.begin(), ordered.end(), [presented](Layer* a, Layer* b) {
        return presented ? a->presentedZPosition() < b->presentedZPosition() : a->zPosition_ < b->zPosition_;
    });
    return ordered;
}

const std::any* Layer::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void Layer::setNeedsLayout() {
    needsLayout_ = true;
    changed();
}

void Layer::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before the call, so that a request made during layout stays set for the next
        // pass.
        needsLayout_ = false;
        layoutSublayers();
    }
    // Iterates over a copy because layout code may edit the list; the copy also keeps each
    // sublayer alive meanwhile.
    auto subs = sublayers_;
    for (auto& sub : subs) sub->layoutIfNeeded();
}

void Layer::layoutSublayers() {
    if (auto d = delegate_.lock()) d->layoutSublayersOfLayer(*this);
}

Transform3D Layer::transformToSuperlayer(LayerValues values) const {
    const bool presented = values == LayerValues::Presentation;
    // The anchor point is not animated, so both cases share it.
    Transform3D t = presented ? localTransform(presentedBounds(), anchorPoint_, presentedTransform(),
                                               presentedPosition(), presentedZPosition())
                              : localTransform(bounds_, anchorPoint_, transform_, position_, zPosition_);
    if (superlayer_ && !superlayer_->sublayerTransform_.isIdentity()) {
        // The superlayer's transform turns about this centre, (100, 50) for bounds of 200 by 100
        // at the origin, hence the moves before and after it.
        const Point c = presented ? superlayer_->presentedBounds().center() : superlayer_->bounds_.center();
        t = t.concat(Transform3D::translation(-c.x, -c.y, 0))
                .concat(superlayer_->sublayerTransform_)
                .concat(Transform3D::translation(c.x, c.y, 0));
    }
    return t;
}

Transform3D Layer::transformToRoot(LayerValues values) const {
    if (!superlayer_) return {};
    Transform3D t = transformToSuperlayer(values);
    // Stops short of the root, whose own position and transform are never applied.
    for (const Layer* a = superlayer_; a->superlayer_; a = a->superlayer_)
        t = t.concat(a->transformToSuperlayer(values));
    return t;
}

std::optional<std::array<Point, 4>> Layer::quadInRoot(const Rect& r, LayerValues values) const {
    const Transform3D t = transformToRoot(values);
    const Point corners[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    std::array<Point, 4> quad;
    for (int i = 0; i < 4; ++i) {
        auto p = t.projectPoint(corners[i]);
        // One corner without a projection voids the whole quad, as the rest would outline a false
        // shape.
        if (!p) return std::nullopt;
        quad[static_cast<size_t>(i)] = *p;
    }
    return quad;
}

Rect Layer::convertRectToRoot(const Rect& rect, LayerValues values) const {
    auto quad = quadInRoot(rect, values);
    if (!quad) return {};
    double x0 = (*quad)[0].x, x1 = x0, y0 = (*quad)[0].y, y1 = y0;
    for (const Point& p : *quad) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::optional<Point> Layer::convertPointFromRoot(Point point) const {
    const Transform3D t = transformToRoot();
    // A root point has no known depth; confining the layer to its plane z = 0 gives a map that can
    // be inverted.
    auto inverse = Projective(t).inverted();
    if (!inverse) return std::nullopt;
    double x, y, w;
    inverse->apply(point, x, y, w);
    // Near zero, the point corresponds to no finite place on the plane, and the division would
    // blow up.
    if (!(std::abs(w) > 1e-12)) return std::nullopt;
    const Point local{x / w, y / w};
    // Only a point in front of the eye is shown there.
    if (!t.projectPoint(local)) return std::nullopt;
    return local;
}

Layer* Layer::hitTest(Point pointInRoot) {
    // Hides the whole subtree from the search; opacity is not consulted, so a fully transparent
    // layer can still be hit.
    if (hidden_) return nullptr;
    auto local = convertPointFromRoot(pointInRoot);
    const bool inside = local && bounds_.containsPoint(*local);
    // Only a masking layer rules out its sublayers here; otherwise one reaching beyond these
    // bounds can still be hit.
    if (masksToBounds_ && !inside) return nullptr;
    auto ordered = sublayersInDrawingOrder();
    // Reverse drawing order asks the sublayer drawn last, and so on top, first.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(pointInRoot)) return hit;
    return inside ? this : nullptr;
}

}  // namespace platform
