/*
 * Gives a selector's handle its frame, its drawn square and its cursor. The selector sets the tag
 * and the frame first, since the cursor is chosen by tag and the drawing and cursor rectangle
 * follow the frame.
 */
#include "Utilities/AreaSelect/DNDragCell.h"

#include "controls/BundleImage.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/View.h"

using platform::Cursor;

void DNDragCell::setCenter(platform::Point center, platform::Size frameSize) {
    // A centre of (16, 74) with size 12 x 12 gives the origin (10, 68).
    frame_ = platform::Rect(center.x - frameSize.width / 2, center.y - frameSize.height / 2, frameSize.width,
                            frameSize.height);
}

void DNDragCell::drawCellInView(DNAreaSelector&, platform::GraphicsContext& context) {
    context.saveGraphicsState();
    // Only the middle 6 x 6 is painted; with the selector's 12 x 12 frames the handle can be
    // grabbed up to 3 points outside the visible square.
    context.fillRect(platform::Rect(frame_.midX() - 3, frame_.midY() - 3, 6, 6),
                     platform::Color::whiteColor());
    context.restoreGraphicsState();
}

Cursor DNDragCell::cursorForMouseEnter() const {
    switch (tag_) {
        // Opposite corners resize along the same diagonal and so share a cursor.
        case 1:
        case 8:
            return diagonalCursorTopLeftToBottomRight();
        case 3:
        case 6:
            return diagonalCursorTopRightToBottomLeft();
        case 2:
        case 7:
            return Cursor::resizeUpDownCursor();
        case 4:
        case 5:
            return Cursor::resizeLeftRightCursor();
        default:
            return Cursor::arrowCursor();
    }
}

void DNDragCell::addCursorRectInView(platform::View& view) const {
    view.addCursorRect(frame_, cursorForMouseEnter());
}

namespace {

Cursor pictureCursor(const char* name, Cursor::Kind fallback) {
    const platform::Image image = controls::bundleImageNamed(name);
    // Without a usable picture the built-in cursor of the same direction is used.
    if (!image.isValid()) return Cursor(fallback);
    return Cursor(image, platform::Point{6, 6});
}

}  // namespace

Cursor DNDragCell::diagonalCursorTopLeftToBottomRight() {
    // Made on the first call and kept, so the image is looked up once, and a fallback chosen then
    // stays.
    static const Cursor cursor =
        pictureCursor("areaSelectCursorDiagonalDown", Cursor::Kind::ResizeDiagonalDown);
    return cursor;
}

Cursor DNDragCell::diagonalCursorTopRightToBottomLeft() {
    static const Cursor cursor = pictureCursor("areaSelectCursorDiagonalUp", Cursor::Kind::ResizeDiagonalUp);
    return cursor;
}
