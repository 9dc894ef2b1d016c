/*
 * Pairs pointer entries with exits through one flag and thins out rapid entries by a stored time.
 */
#include "tableView/DNCellHoverGate.h"

#include "platform/foundation/RunLoop.h"

namespace {
constexpr double WideRowWidth = 800;
constexpr double WideRowEntryInterval = 0.5;
}  // namespace

bool DNCellHoverGate::takeEntry(double rowWidth) {
    const double now = platform::RunLoop::clock().now();
    // A dropped entry leaves the stored time alone: on a wide row, entries at 10.0, 10.3 and 10.6
    // are taken, dropped and taken.
    if (rowWidth > WideRowWidth && mouseEnterDate_ && now - *mouseEnterDate_ < WideRowEntryInterval)
        return false;
    mouseEnterCounter_ = 1;
    mouseEnterDate_ = now;
    return true;
}

bool DNCellHoverGate::takeExit() {
    if (mouseEnterCounter_ <= 0) return false;
    mouseEnterCounter_ = 0;
    return true;
}
