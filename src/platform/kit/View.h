// platform::View: a rectangle of a window that draws itself and takes events. A view's frame is
// in its superview's coordinates and its bounds in its own; both use a lower-left origin with y
// up unless the view says isFlipped(), in which case its own y runs down from the top. Views
// form a tree (subviews are kept in drawing order, the last on top) and are held by
// std::shared_ptr: a superview keeps its subviews, a subview only points back.
//
// Underneath, each view is a Qt widget placed from the frame; ViewQt.h reaches it. Views live and
// are used on the main thread only, and need the graphical application (GuiApplication).
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Forward.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Cursor.h"
#include "platform/kit/Forward.h"
#include "platform/kit/Responder.h"

namespace platform {

struct ViewAccess;

enum AutoresizingMask : unsigned {
    ViewNotSizable = 0,
    ViewMinXMargin = 1,
    ViewWidthSizable = 2,
    ViewMaxXMargin = 4,
    ViewMinYMargin = 8,
    ViewHeightSizable = 16,
    ViewMaxYMargin = 32,
};

enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    // --- the tree
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds on top of the others; a view already in another superview is moved here.
    void addSubview(std::shared_ptr<View> view);
    // Above or below `relativeTo` (on top or at the bottom of all when it is null or not a subview).
    void addSubview(std::shared_ptr<View> view, WindowOrderingMode place, const View* relativeTo);
    void replaceSubview(const View* oldView, std::shared_ptr<View> newView);
    virtual void removeFromSuperview();
    bool isDescendantOf(const View* ancestor) const;
    Window* window() const { return window_; }
    // The view itself or the first descendant (depth first, in order) with the tag.
    View* viewWithTag(int tag);
    ScrollView* enclosingScrollView() const;
    // Scrolls the nearest enclosing clip view so that the rectangle (in this view's coordinates)
    // shows, as little as needed; false when nothing scrolled.
    bool scrollRectToVisible(const Rect& rect);

    // Hooks around changes of superview and window.
    virtual void viewWillMoveToSuperview(View* newSuperview);
    virtual void viewDidMoveToSuperview();
    virtual void viewWillMoveToWindow(Window* newWindow);
    virtual void viewDidMoveToWindow();
    virtual void didAddSubview(View* subview);
    virtual void willRemoveSubview(View* subview);

    // --- geometry
    const Rect& frame() const { return frame_; }
    // Subclasses that must react to a new frame override these; the two others call setFrame.
    virtual void setFrame(const Rect& frame);
    virtual void setFrameOrigin(Point origin);
    virtual void setFrameSize(Size size);
    // The bounds have the frame's size; their origin is the view's own coordinate at its
    // lower-left (top-left when flipped) corner, which scrolls the content.
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    virtual void setBoundsOrigin(Point origin);
    virtual bool isFlipped() const { return flipped_; }
    // For views made in code that need no subclass of their own.
    void setFlipped(bool flipped);

    // `from`/`to` null means the window's base coordinates. Both views must share a window (or,
    // outside any window, a root view).
    Point convertPoint(Point p, const View* from) const;
    Point convertPointToView(Point p, const View* to) const;
    Rect convertRect(const Rect& r, const View* from) const;
    Rect convertRectToView(const Rect& r, const View* to) const;
    // The part of the bounds not clipped away by the ancestors; empty when nothing shows.
    Rect visibleRect() const;

    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    // Called after the frame's size changed; by default each subview applies its mask.
    virtual void resizeSubviewsWithOldSize(Size oldSize);
    // Moves and sizes this view for a superview that was `oldSuperviewSize` and now has its
    // current size. A size change along an axis is shared by the flexible parts of that axis
    // (left margin, width, right margin) in proportion to their sizes, evenly when all are 0.
    virtual void resizeWithOldSuperviewSize(Size oldSuperviewSize);

    // --- visibility
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    bool isHiddenOrHasHiddenAncestor() const;
    double alphaValue() const { return alpha_; }
    virtual void setAlphaValue(double alpha);
    virtual int tag() const { return tag_; }
    virtual void setTag(int tag) { tag_ = tag; }

    // --- drawing
    // Draws the view's own content (not its subviews) in its bounds' coordinates; `dirtyRect` is
    // the part that needs it. The default draws nothing.
    virtual void drawRect(GraphicsContext& context, const Rect& dirtyRect);
    virtual void setNeedsDisplay(bool flag = true);
    virtual void setNeedsDisplayInRect(const Rect& rect);
    bool needsDisplay() const { return needsDisplay_; }
    // Draws what is pending now instead of at the next turn of the run loop.
    void displayIfNeeded();
    virtual bool isOpaque() const { return false; }
    // The view and its subviews as they look, at `scale` pixels per point.
    Image imageOfView(double scale = 1.0);

    // --- events
    // The deepest visible view that contains `point` (given in the superview's coordinates,
    // lower edges inside, upper edges outside), front-most first; null when outside this view.
    virtual View* hitTest(Point point);
    Responder* nextResponder() const override;
    // Whether a click that activates the window also goes to the view.
    virtual bool acceptsFirstMouse(const Event*) { return false; }
    // Whether a left press on the view starts moving its window (a drag on a picture that stands
    // for the window); the view then hears nothing of that press, its drags or its release.
    virtual bool mouseDownCanMoveWindow() const { return false; }

    void addTrackingArea(std::shared_ptr<TrackingArea> area);
    void removeTrackingArea(const TrackingArea* area);
    const std::vector<std::shared_ptr<TrackingArea>>& trackingAreas() const { return trackingAreas_; }
    // Called when the view's geometry changed, for views that rebuild their areas.
    virtual void updateTrackingAreas();

    // Cursor rectangles apply while the mouse is over them; resetCursorRects is called to rebuild
    // them when the window asks (after the view moved or was resized) and adds them there.
    virtual void resetCursorRects();
    void addCursorRect(const Rect& rect, const Cursor& cursor);
    void discardCursorRects();
    struct CursorRect {
        Rect rect;
        Cursor cursor;
    };
    const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

    void setMenu(std::shared_ptr<Menu> menu) { menu_ = std::move(menu); }
    const std::shared_ptr<Menu>& menu() const { return menu_; }
    // The menu shown for a right click (or a control-click); the default answers menu().
    virtual std::shared_ptr<Menu> menuForEvent(const Event& event);
    void rightMouseDown(const Event& event) override;

    const std::string& toolTip() const { return toolTip_; }
    void setToolTip(const std::string& toolTip);

    void registerForDraggedTypes(std::vector<std::string> types);
    void unregisterDraggedTypes();
    const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }
    virtual std::uint32_t draggingEntered(const DraggingInfo& info);
    virtual std::uint32_t draggingUpdated(const DraggingInfo& info);
    virtual void draggingExited(const DraggingInfo* info);
    virtual bool prepareForDragOperation(const DraggingInfo& info);
    virtual bool performDragOperation(const DraggingInfo& info);
    virtual void concludeDragOperation(const DraggingInfo& info);

    // After the user stopped resizing the window.
    virtual void viewDidEndLiveResize();

    // --- animation
    // A proxy whose setters change the model value at once and animate what is on screen.
    ViewAnimator& animator();
    // Where the view is drawn now; differs from frame() while an animation moves it.
    Rect presentationFrame() const { return presentationFrame_.value_or(frame_); }

protected:
    // Places the subviews' widgets again after the bounds moved.
    void layoutSubviewWidgets();
    // After a subview's frame changed (a clip view follows its document this way).
    virtual void subviewFrameDidChange(View* subview) { (void)subview; }

private:
    friend struct ViewAccess;
    friend class ViewAnimator;
    friend class Window;

    struct Impl;
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void detachFromSuperview();
    void setWindowRecursively(Window* window);
    void applyWidgetGeometry();
    void applyWidgetAlpha();
    void setPresentationFrame(std::optional<Rect> frame);
    void setPresentationAlpha(std::optional<double> alpha);
    // A point of this view's coordinates in its superview's (or, for a root, in an unflipped
    // space holding the frame).
    Point toSuperview(Point p) const;
    Point fromSuperview(Point p) const;

    std::unique_ptr<Impl> impl_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    Rect frame_;
    Point boundsOrigin_;
    bool flipped_ = false;
    bool hidden_ = false;
    double alpha_ = 1.0;
    int tag_ = -1;
    unsigned autoresizingMask_ = ViewNotSizable;
    bool autoresizesSubviews_ = true;
    bool needsDisplay_ = false;
    std::optional<Rect> presentationFrame_;
    std::optional<double> presentationAlpha_;
    std::vector<std::shared_ptr<TrackingArea>> trackingAreas_;
    std::vector<CursorRect> cursorRects_;
    std::shared_ptr<Menu> menu_;
    std::string toolTip_;
    std::vector<std::string> draggedTypes_;
    std::unique_ptr<ViewAnimator> animator_;
};

}  // namespace platform
