// platform::Layer: a node of a tree of flat pictures placed in 3-D and drawn by a LayerView.
// A layer's bounds are its own coordinates; it sits in its superlayer with its anchor point (a
// fraction of the bounds, the centre unless set) at `position`, turned by `transform` about the
// anchor and lifted by `zPosition` toward the eye. A superlayer's `sublayerTransform` applies to
// its sublayers about the superlayer's centre, which is where perspective goes. Siblings are
// drawn in order of zPosition (then of the list).
//
// Changes are immediate, except inside an AnimationContext grouping with a duration: there a new
// bounds, position, frame, zPosition or transform becomes the model value at once (what the
// getters and the geometry answer) while the presented value, which is what gets drawn, moves to
// it over the grouping's duration on the main run loop's clock. Main thread only.
#pragma once

#include <any>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Animation.h"
#include "platform/kit/Forward.h"
#include "platform/kit/Transform3D.h"

namespace platform {

// Which values a question about the tree reads: the model's, or those drawn at this moment.
enum class LayerValues { Model, Presentation };

class LayerDelegate {
public:
    virtual ~LayerDelegate() = default;
    // Places the sublayers; called by layoutIfNeeded when the layer needs layout.
    virtual void layoutSublayersOfLayer(Layer&) {}
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer();
    virtual ~Layer();
    static std::shared_ptr<Layer> layer() { return std::make_shared<Layer>(); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const Rect& bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point position() const { return position_; }
    void setPosition(Point position);
    Point anchorPoint() const { return anchorPoint_; }
    void setAnchorPoint(Point anchor);
    double zPosition() const { return zPosition_; }
    void setZPosition(double z);
    const Transform3D& transform() const { return transform_; }
    void setTransform(const Transform3D& transform);
    const Transform3D& sublayerTransform() const { return sublayerTransform_; }
    void setSublayerTransform(const Transform3D& transform);
    // The bounding box of the turned bounds in the superlayer (before its sublayerTransform).
    Rect frame() const;
    // Sets bounds size and position so that an unturned layer covers `frame`.
    void setFrame(const Rect& frame);

    // --- implicit animation
    Rect presentedBounds() const { return shownBounds_.value_or(bounds_); }
    Point presentedPosition() const { return shownPosition_.value_or(position_); }
    double presentedZPosition() const { return shownZPosition_.value_or(zPosition_); }
    Transform3D presentedTransform() const { return shownTransform_.value_or(transform_); }
    bool isAnimating() const;
    // The presented values jump to the model's.
    void removeAllAnimations();

    double opacity() const { return opacity_; }
    void setOpacity(double opacity);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    const Image& contents() const { return contents_; }
    // The picture is drawn upright, stretched over the bounds.
    void setContents(const Image& image);
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks);

    // --- the tree
    Layer* superlayer() const { return superlayer_; }
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    void addSublayer(std::shared_ptr<Layer> layer);
    void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
    void removeFromSuperlayer();
    // The sublayers in drawing order: by zPosition, ties in list order.
    std::vector<Layer*> sublayersInDrawingOrder(LayerValues values = LayerValues::Model) const;

    // Free storage for the code that owns the layer.
    void setValue(const std::string& key, std::any value) { values_[key] = std::move(value); }
    const std::any* valueForKey(const std::string& key) const;

    void setDelegate(std::weak_ptr<LayerDelegate> delegate) { delegate_ = std::move(delegate); }
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this layer (when it needs it) and then its sublayers.
    void layoutIfNeeded();
    virtual void layoutSublayers();

    // --- geometry through the tree (the root's coordinates are its host view's)
    // From this layer's coordinates to the superlayer's, its sublayerTransform included.
    Transform3D transformToSuperlayer(LayerValues values = LayerValues::Model) const;
    Transform3D transformToRoot(LayerValues values = LayerValues::Model) const;
    // The corners of a rectangle of this layer, in the root's coordinates; null when a corner
    // lies behind the eye.
    std::optional<std::array<Point, 4>> quadInRoot(const Rect& rect,
                                                   LayerValues values = LayerValues::Model) const;
    // The bounding box of quadInRoot; empty when behind the eye.
    Rect convertRectToRoot(const Rect& rect, LayerValues values = LayerValues::Model) const;
    // The point of this layer's plane shown at a point of the root; null when none is.
    std::optional<Point> convertPointFromRoot(Point point) const;
    // The front-most visible layer showing the root's point: sublayers first, the highest
    // zPosition first; null when none covers it.
    Layer* hitTest(Point pointInRoot);

    // Called on the root whenever something under it changes, so its view can redraw.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

protected:
    void changed();

private:
    enum AnimatedProperty {
        BoundsProperty,
        PositionProperty,
        ZPositionProperty,
        TransformProperty,
        PropertyCount
    };
    static bool animatesChanges();
    // Sets the model value; inside a grouping the shown value then moves from where it was.
    template <class T>
    void changeAnimated(AnimatedProperty property, T& model, std::optional<T>& shown, const T& value);
    void stopAnimation(AnimatedProperty property);

    std::string name_;
    Rect bounds_;
    Point position_;
    Point anchorPoint_{0.5, 0.5};
    double zPosition_ = 0;
    Transform3D transform_;
    Transform3D sublayerTransform_;
    double opacity_ = 1;
    bool hidden_ = false;
    Image contents_;
    std::optional<Color> backgroundColor_;
    bool masksToBounds_ = false;
    Layer* superlayer_ = nullptr;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    std::map<std::string, std::any> values_;
    std::weak_ptr<LayerDelegate> delegate_;
    bool needsLayout_ = true;
    std::function<void()> changeHandler_;
    std::optional<Rect> shownBounds_;
    std::optional<Point> shownPosition_;
    std::optional<double> shownZPosition_;
    std::optional<Transform3D> shownTransform_;
    std::array<std::shared_ptr<Animation>, PropertyCount> animations_;
};

}  // namespace platform
