// DNWindowCenterCell: the rectangle of the screen-region selector: a black dashed outline, the
// rest of the screen darkened, and the rectangle's size in points as a small red label beside its
// lower-right corner. Keeps the inner area's cursors. Main thread only.
#pragma once

#include <string>

#include "Utilities/AreaSelect/DNCenterDragCell.h"

class DNWindowCenterCell : public DNCenterDragCell {
public:
    static std::shared_ptr<DNDragCell> make() { return std::make_shared<DNWindowCenterCell>(); }

    void drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) override;
    // "<width>\n<height>", whole points.
    std::string sizeLabel() const;
};
