// controls::TabView: pages with a strip of tabs along the top; clicking a tab shows its page. The
// view is flipped, so the strip's labels are laid out from the top. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/TabViewItem.h"
#include "platform/kit/View.h"

namespace controls {

class TabView : public platform::View {
public:
    static constexpr double kStripHeight = 26;
    static constexpr double kTabPadding = 12;

    explicit TabView(const platform::Rect& frame = {});

    bool isFlipped() const override { return true; }

    void addTabViewItem(std::shared_ptr<TabViewItem> item);
    // Takes the item and its view out; the selection stays on the item it was on when that stays,
    // else moves to the first item.
    void removeTabViewItem(const std::shared_ptr<TabViewItem>& item);
    const std::vector<std::shared_ptr<TabViewItem>>& tabViewItems() const { return items_; }
    int numberOfTabViewItems() const { return static_cast<int>(items_.size()); }
    // -1 when there is no selected item.
    int indexOfSelectedItem() const { return selected_; }
    TabViewItem* selectedTabViewItem() const;
    void selectTabViewItemAtIndex(int index);
    // Told after another item was selected, by a click or in code.
    void setDidSelectTabViewItem(std::function<void(TabView&, TabViewItem&)> didSelect) {
        didSelect_ = std::move(didSelect);
    }

    // The tab of an item in the strip, and where its label is drawn.
    platform::Rect rectOfTabAtIndex(int index) const;
    platform::Rect labelRectOfTabAtIndex(int index) const;
    // The area below the strip where pages show.
    platform::Rect contentRect() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;
    void setFrameSize(platform::Size size) override;

    void itemViewChanged(TabViewItem& item);

private:
    void showSelectedView();

    std::vector<std::shared_ptr<TabViewItem>> items_;
    int selected_ = -1;
    std::function<void(TabView&, TabViewItem&)> didSelect_;
};

}  // namespace controls
