#include "shared/slideshowRender/NXTileInFilter.h"

#include "shared/slideshowRender/NXTileBands.h"

void NXTileInFilter::setDefaults() {
    NXTransitionFilter::setDefaults();
    NXTileBands::setDefaults(*this);
}

NXTransitionFilter::Kernel NXTileInFilter::kernel(const Frame& frame) const {
    const NXTileBands bands = NXTileBands::fromInputs(*this);
    const double t = frame.time;
    // Rows move along x (entering from the left in bands of parity +1), columns along y (entering
    // from the bottom in bands of parity +1).
    const double length = bands.horizontal ? frame.source.width() : frame.source.height();
    const double shift = length * (1 - t);
    return [&frame, bands, t, length, shift](double x, double y) {
        const double along = bands.horizontal ? x : y;
        const double across = bands.horizontal ? y : x;
        double offset = 0;
        if (bands.parity(across) > 0) {
            if (!(along < length * t)) return frame.sourcePixel(x, y);
            offset = shift;
        } else {
            if (!(along > shift)) return frame.sourcePixel(x, y);
            offset = -shift;
        }
        return bands.horizontal ? frame.T(x + offset, y) : frame.T(x, y + offset);
    };
}
