#include "shared/slideshowRender/NXTileOutFilter.h"

#include "shared/slideshowRender/NXTileBands.h"

void NXTileOutFilter::setDefaults() {
    NXTransitionFilter::setDefaults();
    NXTileBands::setDefaults(*this);
}

NXTransitionFilter::Kernel NXTileOutFilter::kernel(const Frame& frame) const {
    const NXTileBands bands = NXTileBands::fromInputs(*this);
    const double t = frame.time;
    // Rows leave along x (to the left in bands of parity +1), columns along y (at the bottom in
    // bands of parity +1); the target stays in place behind them.
    const double length = bands.horizontal ? frame.source.width() : frame.source.height();
    const double shift = length * t;
    return [&frame, bands, length, shift](double x, double y) {
        const double along = bands.horizontal ? x : y;
        const double across = bands.horizontal ? y : x;
        double offset = 0;
        if (bands.parity(across) > 0) {
            if (!(along < length - shift)) return frame.targetPixel(x, y);
            offset = shift;
        } else {
            if (!(along > shift)) return frame.targetPixel(x, y);
            offset = -shift;
        }
        return bands.horizontal ? frame.S(x + offset, y) : frame.S(x, y + offset);
    };
}
