#include "tableView/NXView.h"

#include <algorithm>

#include "Utilities/Utilities.h"
#include "tableView/DNCell.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
// Pinning follows the scroll position only from this system version on.
constexpr int PinningSystemVersion = 0x1060;

bool isDVDSourceRow(const View& view) {
    const auto* cell = dynamic_cast<const DNCell*>(&view);
    if (!cell) return false;
    const auto node = cell->data();
    return node && node->mediaType() == NXMediaTypeDVD;
}
}  // namespace

NXView::NXView(const Rect& frame) : View(frame) {}

void NXView::setEnableStickCell(bool enable) {
    enableStickCell_ = enable;
    setNeedsDisplay(true);
    stickDVDRootCellIfEnabled();
}

void NXView::stickDVDRootCell() {
    if (!ownerTableView_) return;
    const double top = std::max(0.0, ownerTableView_->documentVisibleRect().origin.y);
    // A snapshot: moving a row must not disturb the walk.
    const auto rows = subviews();
    for (const auto& row : rows)
        if (isDVDSourceRow(*row)) row->setFrameOrigin({0, top});
}

void NXView::stickDVDRootCellIfEnabled() {
    if (enableStickCell_ && DNSystemVersion() >= PinningSystemVersion) stickDVDRootCell();
}
