/*
 * Shows one item of a Menu as a button and keeps the selection as a weak pointer to that item, not
 * as an index, so it survives insertions and removals around it. Selecting by index, tag, title or
 * item ends in selectItemAtIndex(), and reads of the selection go through selectedItem(), which
 * checks that the item still belongs to the menu. A click runs the menu, updates the selection and
 * then sends the actions; drawing reads the title afresh each time.
 */
#include "platform/kit/PopUpButton.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"

namespace platform {

namespace {
constexpr double ArrowArea = 18;   // room for the arrows at the right end
constexpr double TitleInset = 8;   // from the bezel's left edge to the title
constexpr double BezelStroke = 1;  // the bezel is drawn half a point inside each edge
}  // namespace

PopUpButton::PopUpButton(const Rect& frame, bool pullsDown)
    : Control(frame), menu_(std::make_shared<Menu>()), pullsDown_(pullsDown) {
    menu_->setAutoenablesItems(false);
}

void PopUpButton::setMenu(std::shared_ptr<Menu> menu) {
    // A null menu becomes an empty one, so menu_ is never null and the other methods use it
    // unchecked.
    menu_ = menu ? std::move(menu) : std::make_shared<Menu>();
    selectItemAtIndex(0);
}

void PopUpButton::setPullsDown(bool pullsDown) {
    pullsDown_ = pullsDown;
    setNeedsDisplay(true);
}

void PopUpButton::addItemWithTitle(const std::string& title) {
    insertItemWithTitle(title, numberOfItems());
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
    for (const auto& title : titles) addItemWithTitle(title);
}

void PopUpButton::insertItemWithTitle(const std::string& title, int index) {
    menu_->insertItem(std::make_shared<MenuItem>(title), index);
    // Without a selection the first item is taken, not necessarily the inserted one; filling an
    // empty button thus selects its first title.
    if (!selectedItem()) selectItemAtIndex(0);
    setNeedsDisplay(true);
}

void PopUpButton::removeItemAtIndex(int index) {
    // Must be read before the removal, since selectedItem() stops answering for an item that has
    // left the menu.
    const bool wasSelected = index == indexOfSelectedItem();
    menu_->removeItemAtIndex(index);
    if (wasSelected) selectItemAtIndex(numberOfItems() > 0 ? 0 : -1);
    setNeedsDisplay(true);
}

void PopUpButton::removeItemWithTitle(const std::string& title) {
    const int index = indexOfItemWithTitle(title);
    if (index >= 0) removeItemAtIndex(index);
}

void PopUpButton::removeAllItems() {
    menu_->removeAllItems();
    selected_.reset();
    setNeedsDisplay(true);
}

std::string PopUpButton::itemTitleAtIndex(int index) const {
    auto item = itemAtIndex(index);
    return item ? item->title() : std::string();
}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : menu_->items()) titles.push_back(item->title());
    return titles;
}

void PopUpButton::selectItemAtIndex(int index) {
    auto item = itemAtIndex(index);
    // A separator cannot be selected and leaves the selection as it was. An index without an item
    // goes on with a null pointer, which clears the selection and sets every item's state to off
    // in a pop-up. A pull-down's items keep their states.
    if (item && item->isSeparatorItem()) return;
    selected_ = item;
    if (!pullsDown_) {
        for (const auto& each : menu_->items()) each->setState(each == item ? OnState : OffState);
    }
    setNeedsDisplay(true);
}

void PopUpButton::selectItem(const MenuItem* item) {
    selectItemAtIndex(item ? menu_->indexOfItem(item) : -1);
}

bool PopUpButton::selectItemWithTag(int tag) {
    const int index = indexOfItemWithTag(tag);
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

bool PopUpButton::selectItemWithTitle(const std::string& title) {
    const int index = indexOfItemWithTitle(title);
    if (index < 0) return false;
    selectItemAtIndex(index);
    return true;
}

std::shared_ptr<MenuItem> PopUpButton::selectedItem() const {
    auto item = selected_.lock();
    // An item taken out of the menu is no longer selected.
    return item && item->menu() == menu_.get() ? item : nullptr;
}

int PopUpButton::indexOfSelectedItem() const {
    auto item = selectedItem();
    return item ? menu_->indexOfItem(item.get()) : -1;
}

std::string PopUpButton::titleOfSelectedItem() const {
    auto item = selectedItem();
    return item ? item->title() : std::string();
}

int PopUpButton::selectedTag() const {
    auto item = selectedItem();
    return item ? item->tag() : -1;
}

void PopUpButton::mouseDown(const Event&) {
    if (!isEnabled()) return;
    // Observers, the open menu and the actions can all run code that drops the last reference to
    // this button; the local shared pointer keeps it alive until the method returns.
    auto keep = weak_from_this().lock();
    NotificationCenter::defaultCenter().post(PopUpButtonWillPopUpNotification, this);
    setHighlighted(true);
    // Read after the notification, so an observer may still refill the menu or change the
    // selection before the list opens.
    auto selected = selectedItem();
    const Rect b = bounds();
    // The list is placed at the button's lower left corner, which is maxY in flipped coordinates
    // and minY otherwise. A pop-up also passes its selected item; a pull-down passes none.
    auto chosen = menu_->popUp(pullsDown_ ? nullptr : selected.get(),
                               Point{b.minX(), isFlipped() ? b.maxY() : b.minY()}, this);
    setHighlighted(false);
    if (!chosen) return;
    // The selection changes before either action runs, so a handler reading the button's value
    // sees the new choice. An item that belongs to another menu, such as a submenu, leaves the
    // selection alone but still sends both actions.
    if (chosen->menu() == menu_.get() && !pullsDown_) selectItem(chosen.get());
    chosen->performAction();
    sendAction();
}

void PopUpButton::drawRect(GraphicsContext& context, const Rect&) {
    const Rect b = bounds().inset(BezelStroke / 2, BezelStroke / 2);
    BezierPath bezel = BezierPath::roundedRect(b, 4, 4);
    context.saveGraphicsState();
    if (!isEnabled()) context.setAlpha(0.5);
    Gradient(isHighlighted() ? Color::white(0.8) : Color::whiteColor(), Color::white(0.9))
        .drawInBezierPath(context, bezel, isFlipped() ? 90 : -90);
    bezel.setLineWidth(1);
    context.setStrokeColor(Color::white(0.55));
    context.strokePath(bezel);
    // Up and down arrows (one down arrow for a pull-down).
    const double cx = b.maxX() - ArrowArea / 2, cy = b.midY();
    // The sign that points up on screen: y grows downwards in a flipped view. With cy at 12 the
    // upper tip lies at 6.5 when flipped and at 17.5 when not.
    const double up = isFlipped() ? -1 : 1;
    context.setFillColor(Color::white(0.2));
    BezierPath arrows;
    if (!pullsDown_) {
        arrows.moveTo({cx - 3.5, cy + up * 1.5});
        arrows.lineTo({cx + 3.5, cy + up * 1.5});
        arrows.lineTo({cx, cy + up * 5.5});
        arrows.closePath();
    }
    arrows.moveTo({cx - 3.5, cy - up * 1.5});
    arrows.lineTo({cx + 3.5, cy - up * 1.5});
    arrows.lineTo({cx, cy - up * 5.5});
    arrows.closePath();
    context.fillPath(arrows);
    TextAttributes attributes;
    attributes.font = font();
    attributes.foregroundColor = Color::black();
    std::string title = titleOfSelectedItem();
    // A pull-down shows its first item's title whatever is selected.
    if (pullsDown_ && numberOfItems() > 0) title = itemTitleAtIndex(0);
    AttributedString text(title, attributes);
    text.setLineBreakMode(LineBreakMode::TruncateTail);
    const double h = text.size().height;
    // A button 100 wide has a bezel rectangle 99 wide, which leaves 99 - 8 - 18 = 73 for the
    // title. The width stops at zero when the button is narrower than its insets.
    context.drawText(text, Rect(b.minX() + TitleInset, b.midY() - h / 2,
                                std::max(0.0, b.width() - TitleInset - ArrowArea), h));
    context.restoreGraphicsState();
}

// The reverse of the title rectangle in drawRect(): a title 73 wide needs 73 + 1 + 8 + 18 = 100.
// Both must change together.
double PopUpButton::widthShowingTitle(const std::string& title) const {
    TextAttributes attributes;
    attributes.font = font();
    return AttributedString(title, attributes).size().width + BezelStroke + TitleInset + ArrowArea;
}

void PopUpButton::sizeToFit() {
    TextAttributes attributes;
    attributes.font = font();
    // Measures all titles, not just the selected one, so the button need not be resized when the
    // selection changes. The font's line height is the least height, which also serves an empty
    // menu. A widest title of 60.2 gives 90.2, rounded up to 91.
    double width = 0, height = font().lineHeight();
    for (const auto& item : menu_->items()) {
        const Size s = AttributedString(item->title(), attributes).size();
        width = std::max(width, s.width);
        height = std::max(height, s.height);
    }
    setFrameSize({std::ceil(width + TitleInset + ArrowArea + 4), std::ceil(height + 6)});
}

}  // namespace platform
