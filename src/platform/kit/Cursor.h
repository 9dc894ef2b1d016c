// platform::Cursor: the mouse pointer's look. A view asks for one over a rectangle with
// View::addCursorRect; code can also push a cursor for the whole application and pop it again.
// Main thread only.
#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace platform {

class Cursor {
public:
    enum class Kind {
        Arrow,
        IBeam,
        PointingHand,
        Crosshair,
        OpenHand,
        ClosedHand,
        ResizeLeftRight,
        ResizeUpDown,
        ResizeDiagonalUp,    // lower-left to upper-right
        ResizeDiagonalDown,  // upper-left to lower-right
        OperationNotAllowed,
        Wait,
        Custom,
    };

    Cursor() = default;  // the arrow
    explicit Cursor(Kind kind) : kind_(kind) {}
    // A picture cursor; the hot spot is measured from the picture's top-left corner, as pointer
    // pictures are usually drawn.
    Cursor(Image image, Point hotSpot);

    static Cursor arrowCursor() { return Cursor(Kind::Arrow); }
    static Cursor IBeamCursor() { return Cursor(Kind::IBeam); }
    static Cursor pointingHandCursor() { return Cursor(Kind::PointingHand); }
    static Cursor crosshairCursor() { return Cursor(Kind::Crosshair); }
    static Cursor openHandCursor() { return Cursor(Kind::OpenHand); }
    static Cursor closedHandCursor() { return Cursor(Kind::ClosedHand); }
    static Cursor resizeLeftRightCursor() { return Cursor(Kind::ResizeLeftRight); }
    static Cursor resizeUpDownCursor() { return Cursor(Kind::ResizeUpDown); }
    static Cursor operationNotAllowedCursor() { return Cursor(Kind::OperationNotAllowed); }

    Kind kind() const { return kind_; }
    const Image& image() const { return image_; }
    Point hotSpot() const { return hotSpot_; }

    // Shows this cursor over every window until pop() (pushes nest).
    void push() const;
    static void pop();
    // Replaces the cursor on top of the pushed ones; does nothing when none was pushed.
    void set() const;
    // The cursor on top of the pushed ones, or the arrow.
    static Cursor currentCursor();
    // hide() and unhide() nest; the pointer is shown again after as many unhides as hides.
    static void hide();
    static void unhide();
    static bool isHidden();

    friend bool operator==(const Cursor& a, const Cursor& b) {
        return a.kind_ == b.kind_ && (a.kind_ != Kind::Custom || a.image_.isSameImage(b.image_));
    }

private:
    Kind kind_ = Kind::Arrow;
    Image image_;
    Point hotSpot_;
};

}  // namespace platform
