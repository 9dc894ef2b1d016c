// DNWindowDragCell: a handle of the screen-region selector, a grey dot with a white ring, centred
// on a corner or an edge's middle. Keeps the base handle's cursors. Main thread only.
#pragma once

#include "Utilities/AreaSelect/DNDragCell.h"

class DNWindowDragCell : public DNDragCell {
public:
    static std::shared_ptr<DNDragCell> make() { return std::make_shared<DNWindowDragCell>(); }

    void drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) override;
};
