/*
 * Turns the filter inputs into usable band settings and tells to which of two alternating sets a
 * position belongs.
 */
#include "shared/slideshowRender/NXTileBands.h"

#include <algorithm>
#include <cmath>

void NXTileBands::setDefaults(platform::ImageFilter& filter) {
    filter.setValue("inputWidth", 20.0);
    filter.setValue("inputDirect", platform::FilterVector{1, 0});
}

NXTileBands NXTileBands::fromInputs(const platform::ImageFilter& filter) {
    NXTileBands bands;
    const double width = filter.numberForKey("inputWidth", 20);
    // A width of zero would make every band position undefined (a division by zero).
    bands.width = std::isfinite(width) ? std::max(width, 1.0) : 20.0;
    bands.horizontal = filter.vectorForKey("inputDirect").at(0) != 0;
    return bands;
}

int NXTileBands::parity(double position) const {
    const double period = 2 * width;
    // Rounding down keeps the remainder in range for negative positions too: with width 20, −5
    // becomes 35 (+1) and 50 becomes 10 (−1).
    const double offset = position - std::floor(position / period) * period;
    return offset >= width ? 1 : -1;
}
