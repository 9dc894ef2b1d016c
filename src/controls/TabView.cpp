/*
 * Keeps a row of tabs and shows the page of the selected one below the strip. Adding, removing,
 * selecting and resizing all end in showSelectedView, which brings the visibility and frame of the
 * pages into line with the selected index. Drawing and clicking share the same tab rectangles,
 * computed afresh from the label sizes, so a click lands on the tab that was drawn there.
 */
#include "controls/TabView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"

using platform::Color;
using platform::Rect;

namespace controls {

TabView::TabView(const Rect& frame) : View(frame) {}

void TabView::addTabViewItem(std::shared_ptr<TabViewItem> item) {
    if (!item) return;
    item->tabView_ = this;
    items_.push_back(item);
    if (item->view()) {
        // Hidden before it is added, so a new page does not cover the current one; selecting its
        // tab reveals it.
        item->view()->setHidden(true);
        addSubview(item->view());
    }
    // The first tab is selected through the ordinary path, so the selection callback runs for it
    // too.
    if (selected_ < 0) selectTabViewItemAtIndex(0);
    setNeedsDisplay(true);
}

void TabView::removeTabViewItem(const std::shared_ptr<TabViewItem>& item) {
    const auto found = std::find(items_.begin(), items_.end(), item);
    if (found == items_.end()) return;
    // Remembers the selection by item, because erasing shifts the indexes: with the third of three
    // tabs selected, removing the first changes the index from 2 to 1. If the selected tab itself
    // goes, the first remaining one takes over without a call to the selection callback.
    const TabViewItem* selected = selectedTabViewItem();
    if (item->view()) item->view()->removeFromSuperview();
    item->tabView_ = nullptr;
    items_.erase(found);
    selected_ = -1;
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (items_[static_cast<std::size_t>(i)].get() == selected) selected_ = i;
    if (selected_ < 0 && !items_.empty()) selected_ = 0;
    showSelectedView();
    setNeedsDisplay(true);
}

TabViewItem* TabView::selectedTabViewItem() const {
    return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)].get() : nullptr;
}

void TabView::selectTabViewItemAtIndex(int index) {
    if (index < 0 || index >= numberOfTabViewItems()) return;
    const bool changed = index != selected_;
    selected_ = index;
    showSelectedView();
    setNeedsDisplay(true);
    // Choosing the current tab again refreshes its page but is not reported. The callback comes
    // last, when the new page is already showing.
    if (changed && didSelect_) didSelect_(*this, *items_[static_cast<std::size_t>(index)]);
}

void TabView::itemViewChanged(TabViewItem& item) {
    if (item.view() && item.view()->superview() != this) addSubview(item.view());
    showSelectedView();
}

void TabView::showSelectedView() {
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        const auto& view = items_[static_cast<std::size_t>(i)]->view();
        if (!view) continue;
        view->setHidden(i != selected_);
        // Only the visible page is sized; a hidden one keeps its old frame until it is selected.
        if (i == selected_) view->setFrame(contentRect());
    }
}

void TabView::setFrameSize(platform::Size size) {
    View::setFrameSize(size);
    showSelectedView();
}

Rect TabView::contentRect() const {
    const Rect b = bounds();
    // A view shorter than the strip gets a page of height 0 rather than a negative one.
    return Rect(b.minX(), b.minY() + kStripHeight, b.width(), std::max(0.0, b.height() - kStripHeight));
}

Rect TabView::rectOfTabAtIndex(int index) const {
    if (index < 0 || index >= numberOfTabViewItems()) return Rect();
    double x = 8;
    for (int i = 0; i <= index; ++i) {
        // Rounds the label width up to whole points, so 30.4 counts as 31 plus padding on both
        // sides. Each tab begins where the previous one ends, the first at 8.
        const double width =
            std::ceil(items_[static_cast<std::size_t>(i)]->sizeOfLabel(false).width) + 2 * kTabPadding;
        if (i == index) return Rect(x, 2, width, kStripHeight - 2);
        x += width;
    }
    return Rect();
}

Rect TabView::labelRectOfTabAtIndex(int index) const {
    const Rect tab = rectOfTabAtIndex(index);
    if (tab.isEmpty()) return tab;
    const platform::Size size = items_[static_cast<std::size_t>(index)]->sizeOfLabel(false);
    return Rect(tab.minX() + kTabPadding, tab.midY() - size.height / 2, size.width, size.height);
}

void TabView::drawRect(platform::GraphicsContext& context, const Rect&) {
    const Rect b = bounds();
    context.fillRect(Rect(b.minX(), b.minY(), b.width(), kStripHeight), Color::white(0.9));
    context.fillRect(contentRect(), Color::white(0.96));
    context.saveGraphicsState();
    context.setStrokeColor(Color::white(0.7));
    // The half point puts the line's centre in the middle of the strip's last point row, so a
    // stroke one point wide fills that row evenly. It must precede the tabs, because the selected
    // one paints over its part of the line.
    context.strokeLine({b.minX(), kStripHeight - 0.5}, {b.maxX(), kStripHeight - 0.5});
    for (int i = 0; i < numberOfTabViewItems(); ++i) {
        const Rect tab = rectOfTabAtIndex(i);
        platform::BezierPath shape = platform::BezierPath::roundedRect(tab.inset(0.5, 0.5), 4, 4);
        if (i == selected_) {
            context.setFillColor(Color::white(0.96));
            context.fillPath(shape);
            context.strokePath(shape);
            // The selected tab opens into its page.
            context.fillRect(Rect(tab.minX() + 1, kStripHeight - 3, tab.width() - 2, 4), Color::white(0.96));
        }
        items_[static_cast<std::size_t>(i)]->drawLabel(context, false, labelRectOfTabAtIndex(i));
    }
    context.restoreGraphicsState();
}

void TabView::mouseDown(const platform::Event& event) {
    // Converts to this view's own coordinates, the ones the tab rectangles use. A click that hits
    // no tab leaves the selection alone.
    const platform::Point p = convertPoint(event.locationInWindow, nullptr);
    for (int i = 0; i < numberOfTabViewItems(); ++i)
        if (rectOfTabAtIndex(i).containsPoint(p)) {
            selectTabViewItemAtIndex(i);
            return;
        }
}

}  // namespace controls
