// DNWatermarkCenterCell: the inner area of the watermark views: the dashed outline only, with
// nothing darkened around it. Main thread only.
#pragma once

#include "Utilities/AreaSelect/DNCenterDragCell.h"

class DNWatermarkCenterCell : public DNCenterDragCell {
public:
    static std::shared_ptr<DNDragCell> make() { return std::make_shared<DNWatermarkCenterCell>(); }

    void drawCellInView(DNAreaSelector& view, platform::GraphicsContext& context) override;
};
