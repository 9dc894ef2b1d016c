/*
 * Flattens the data source's tree into a list of entries, parents before their children, that the
 * table treats as rows. Counting the rows rebuilds the list, and text, items and levels are then
 * looked up in it by row, so those answers reflect the tree as of the last count.
 */
#include "controls/OutlineView.h"

#include <algorithm>

namespace controls {

namespace {
// Deeper trees are not shown; a data source whose items contain themselves would never end.
constexpr int kMaximumDepth = 64;
}  // namespace

void OutlineView::collect(const platform::ObjectPtr& parent, int level, OutlineViewDataSource& source,
                          int depthLeft) {
    if (depthLeft <= 0) return;
    const int count = source.numberOfChildrenOfItem(*this, parent);
    for (int i = 0; i < count; ++i) {
        platform::ObjectPtr item = source.child(*this, i, parent);
        entries_.push_back({item, level});
        // A null item still takes a row but is not descended into: null means the root to the
        // source, so its children would be the whole tree again.
        if (item) collect(item, level + 1, source, depthLeft - 1);
    }
}

int OutlineView::numberOfRowsFromSource() {
    entries_.clear();
    if (auto source = source_.lock()) collect(nullptr, 0, *source, kMaximumDepth);
    return static_cast<int>(entries_.size());
}

std::string OutlineView::textFromSource(const TableColumn& column, int row) {
    auto source = source_.lock();
    if (!source || row < 0 || row >= static_cast<int>(entries_.size())) return {};
    return source->objectValue(*this, column, entries_[static_cast<std::size_t>(row)].item);
}

platform::ObjectPtr OutlineView::itemAtRow(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
    return entries_[static_cast<std::size_t>(row)].item;
}

int OutlineView::levelForRow(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return 0;
    return entries_[static_cast<std::size_t>(row)].level;
}

platform::Rect OutlineView::frameOfCellAtColumn(int column, int row) const {
    platform::Rect cell = TableView::frameOfCellAtColumn(column, row);
    if (column != 0 || cell.isEmpty()) return cell;
    // The indent stops at the cell's width, so the width never turns negative: level 3 asks for
    // 48, and a cell 40 wide ends up with width 0.
    const double indent = std::min(cell.width(), levelForRow(row) * kIndentationPerLevel);
    return platform::Rect(cell.minX() + indent, cell.minY(), cell.width() - indent, cell.height());
}

}  // namespace controls
