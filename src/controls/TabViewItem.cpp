/*
 * Stores a tab's label and page view and passes changes on to the tab view that holds it, if there
 * is one: a label asks for a redraw, a view goes to itemViewChanged.
 */
#include "controls/TabViewItem.h"

#include "controls/TabView.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"

namespace controls {

TabViewItem::TabViewItem(std::string identifier) : identifier_(std::move(identifier)) {}

platform::Font TabViewItem::labelFont() {
    return platform::Font::systemFont(13);
}

void TabViewItem::setLabel(std::string label) {
    label_ = std::move(label);
    if (tabView_) tabView_->setNeedsDisplay(true);
}

void TabViewItem::setView(std::shared_ptr<platform::View> view) {
    view_ = std::move(view);
    // view_ is already the new page here, so view() returns it during the call.
    if (tabView_) tabView_->itemViewChanged(*this);
}

platform::Size TabViewItem::sizeOfLabel(bool) const {
    return labelFont().sizeOfString(label_);
}

void TabViewItem::drawLabel(platform::GraphicsContext& context, bool, const platform::Rect& rect) {
    context.drawTextAtPoint(platform::AttributedString(label_, platform::TextAttributes(labelFont())),
                            rect.origin);
}

}  // namespace controls
