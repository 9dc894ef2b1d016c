// DNDragCell: one handle of an area selector, a small square that the selector places on its
// rectangle, draws, hit-tests and gives a cursor. Tags 1 to 8 name the handles (top left, top
// middle, top right, middle left, middle right, bottom left, bottom middle, bottom right); tag 9
// is the inner area (DNCenterDragCell). Cells are owned by their selector; main thread only.
#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Cursor.h"

namespace platform {
class GraphicsContext;
class View;
}  // namespace platform

class DNAreaSelector;
class DNDragCell;

// What a selector asks for when it makes its cells: a new cell of some class.
using DNDragCellClass = std::shared_ptr<DNDragCell> (*)();

class DNDragCell {
public:
    DNDragCell() = default;
    virtual ~DNDragCell() = default;

    static std::shared_ptr<DNDragCell> make() { return std::make_shared<DNDragCell>(); }

    // frame = the square of `frameSize` centred on `center`.
    void setCenter(platform::Point center, platform::Size frameSize);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const platform::Rect& frame() const { return frame_; }
    void setFrame(const platform::Rect& frame) { frame_ = frame; }

    // A white 6 x 6 square in the middle of the frame.
    virtual void drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context);
    // Resize cursors by the handle's direction; the arrow outside tags 1 to 8.
    virtual platform::Cursor cursorForMouseEnter() const;
    virtual platform::Cursor cursorForMouseDown() const { return cursorForMouseEnter(); }
    void addCursorRectInView(platform::View& view) const;

    // The two diagonal cursors, drawn for the program (hot spot (6, 6)).
    static platform::Cursor diagonalCursorTopLeftToBottomRight();
    static platform::Cursor diagonalCursorTopRightToBottomLeft();

private:
    int tag_ = 0;
    platform::Rect frame_;
};
