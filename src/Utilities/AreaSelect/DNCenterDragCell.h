// DNCenterDragCell: the inner area of an area selector (tag 9). Its frame is the selection
// itself; it draws the dashed outline and shades the view outside the selection, and shows the
// open hand (closed while pressed). Main thread only.
#pragma once

#include "Utilities/AreaSelect/DNDragCell.h"

namespace platform {
class View;
}

class DNCenterDragCell : public DNDragCell {
public:
    static std::shared_ptr<DNDragCell> make() { return std::make_shared<DNCenterDragCell>(); }

    void drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) override;
    platform::Cursor cursorForMouseEnter() const override;
    platform::Cursor cursorForMouseDown() const override;
    // Darkens the view's bounds outside the frame; the inside stays clear.
    virtual void drawShelteInView(DNAreaSelector& view, platform::GraphicsContext& context);

protected:
    // The frame inset by 1, white (or `color`), dashed 4 on 2 off with round joins.
    void strokeDashedOutline(platform::GraphicsContext& context, platform::Color color) const;
    // The bounds minus the frame, filled with the even-odd rule in `color`.
    void fillOutside(platform::View& view, platform::GraphicsContext& context, platform::Color color) const;
};
