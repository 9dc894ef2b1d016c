// controls::TabViewItem: one page of a TabView: a label in the tab strip and the view shown while
// it is selected. Subclasses may size and draw the label themselves. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/View.h"

namespace controls {

class TabView;

class TabViewItem {
public:
    explicit TabViewItem(std::string identifier = {});
    virtual ~TabViewItem() = default;
    TabViewItem(const TabViewItem&) = delete;
    TabViewItem& operator=(const TabViewItem&) = delete;

    const std::string& identifier() const { return identifier_; }
    const std::string& label() const { return label_; }
    void setLabel(std::string label);
    const std::shared_ptr<platform::View>& view() const { return view_; }
    void setView(std::shared_ptr<platform::View> view);
    // The tab view holding the item, or null.
    TabView* tabView() const { return tabView_; }

    // The room the label needs in the strip.
    virtual platform::Size sizeOfLabel(bool shouldTruncate) const;
    // Draws the label in `rect` of the tab view (whose coordinates run down from the top).
    virtual void drawLabel(platform::GraphicsContext& context, bool shouldTruncate,
                           const platform::Rect& rect);

    static platform::Font labelFont();

private:
    friend class TabView;
    std::string identifier_;
    std::string label_;
    std::shared_ptr<platform::View> view_;
    TabView* tabView_ = nullptr;
};

}  // namespace controls
