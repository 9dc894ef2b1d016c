/*
 * Shows each content entry as a layer in a horizontal scroll layer and arranges the layers around
 * the selected one. setContent matches layers to entries by identity, renumbers them and sets the
 * selection again. User input passes through userSelect, which offers the index to a bound model
 * first; setSelectionIndex then lays out and scrolls in one animation. Changes of size go through
 * resizeSubviewsWithOldSize, which places the scroller and the accessory before the strip, since
 * the strip's place depends on the accessory. The geometry itself comes from NXCoverFlowLayout.
 */
#include "tableView/NXCoverFlowView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/AnimationContext.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/ScrollLayer.h"
#include "platform/kit/Window.h"
#include "tableView/Image+NXCoverFlowAdditions.h"
#include "tableView/NXCoverFlowScroller.h"

using platform::AnimationContext;
using platform::Color;
using platform::Image;
using platform::Layer;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The placeholder's proportions are those of a canvas 600 high; it is drawn a quarter of that,
// as it is only ever shown at item size.
constexpr double placeholderHeight = 150;
// 150 / 600 = 0.25, so a length of 300 on the large canvas becomes 75 here and an edge of 5
// becomes 1.25.
constexpr double placeholderUnit = placeholderHeight / 600;

}  // namespace

// Lays out the scroll layer's items for the view and takes the scroller's action; both reach the
// view only while it lives.
class NXCoverFlowView::ItemLayout : public platform::LayerDelegate {
public:
    explicit ItemLayout(NXCoverFlowView* view) : view_(view) {}
    // Called by the view's destructor. This object is shared with the scroller and the scroll
    // layer, so a callback may still arrive afterwards; with a null view it does nothing.
    void forget() { view_ = nullptr; }
    void layoutSublayersOfLayer(Layer&) override {
        if (view_) view_->layoutItems();
    }
    void scrollerChanged(platform::Control*) {
        if (view_) view_->scrollerChanged();
    }

private:
    NXCoverFlowView* view_;
};

// One item: its picture (named "image") and, inside it, the picture's mirror image below it
// ("reflection"). The item layer gives the picture its depth through its sublayer transform.
class NXCoverFlowView::ItemLayer : public Layer {
public:
    // The reflection is a child of the picture, so it follows the picture's turn and depth without
    // being placed in the strip itself. The scale of -1 in y turns it upside down.
    explicit ItemLayer(std::string identity) : identity(std::move(identity)) {
        image->setName("image");
        reflection->setName("reflection");
        reflection->setTransform(platform::Transform3D::scale(1, -1, 1));
        image->addSublayer(reflection);
        addSublayer(image);
        setSublayerTransform(NXCoverFlowLayout::itemSublayerTransform());
    }

    // The key by which layerForIdentity finds the layer again when the content changes.
    std::string identity;
    // Position in content_, rewritten by setContent. Layout goes by this number, as the order of
    // the sublayers is that of insertion and need not match the content.
    std::size_t index = 0;
    // False while the placeholder is shown; setItemSize uses it to pick the layers that need a new
    // one.
    bool hasImage = false;
    // Until its first layout a new item has no place to move from.
    bool placed = false;
    std::shared_ptr<Layer> image = Layer::layer();
    std::shared_ptr<Layer> reflection = Layer::layer();
};

// Two invalid images count as the same, so entries that carry encoded data are told apart by
// imageData. representedObject is left out; for bound entries the identity already spells out its
// whole value.
bool operator==(const NXCoverFlowView::Item& a, const NXCoverFlowView::Item& b) {
    const bool sameImage = a.image.isValid() ? a.image.isSameImage(b.image) : !b.image.isValid();
    return a.identity == b.identity && sameImage && a.imageData == b.imageData;
}

NXCoverFlowView::NXCoverFlowView(const Rect& frame)
    : LayerView(frame), itemLayout_(std::make_shared<ItemLayout>(this)) {
    placeholderIcon_ = Image::imageNamed("coverflow_placeholder");
    // Of this frame the height of 16 is what lasts: once the scroller is shown,
    // resizeSubviewsWithOldSize sets its origin and width and keeps its height.
    scroller_ = std::make_shared<NXCoverFlowScroller>(Rect(10, 10, 400, 16));
    scroller_->setEnabled(true);
    scroller_->setHidden(true);
    scroller_->setTarget(itemLayout_, &ItemLayout::scrollerChanged);
    addSubview(scroller_);
    // Must come before the first resize, which places the container and the scroll layer.
    buildLayerTree();
    resizeSubviewsWithOldSize(bounds().size);
}

// Cuts the way back to the view before its members go, since the layout object may be held
// elsewhere.
NXCoverFlowView::~NXCoverFlowView() {
    itemLayout_->forget();
}

// The tree is view layer, container, scroll layer, items. The container carries the strip's place
// in the view, and the scroll layer's bounds origin carries the scroll offset, so either can
// change without the other.
void NXCoverFlowView::buildLayerTree() {
    layer()->setBackgroundColor(Color::black());
    containerLayer_ = Layer::layer();
    containerLayer_->setName("body");
    scrollLayer_ = platform::ScrollLayer::layer(platform::ScrollLayerMode::Horizontally);
    // The selected picture, lifted towards the eye, reaches above the strip; the view's own bounds
    // are the edge of the picture.
    scrollLayer_->setMasksToBounds(false);
    scrollLayer_->setDelegate(itemLayout_);
    containerLayer_->addSublayer(scrollLayer_);
    layer()->addSublayer(containerLayer_);
}

// Reads the accessory's frame, so the accessory must already be in place. Without one the top is
// 0.
void NXCoverFlowView::placeContainer() {
    const double accessoryTop = accessoryView_ ? accessoryView_->frame().maxY() : 0;
    const Rect strip = NXCoverFlowLayout::stripFrame(bounds().size, itemSize().height, accessoryTop);
    containerLayer_->setFrame(strip);
    // In the container; its bounds origin, the scroll offset, stays.
    scrollLayer_->setFrame(Rect({0, 0}, strip.size));
    // The item size may have changed with the bounds even though the selection has not.
    scrollLayer_->setNeedsLayout();
}

// --- content

std::optional<std::size_t> NXCoverFlowView::indexOfIdentity(const std::string& identity) const {
    // setContent keeps identities unique, so the first match is the sole one.
    auto it = std::find_if(content_.begin(), content_.end(),
                           [&](const Item& item) { return item.identity == identity; });
    if (it == content_.end()) return std::nullopt;
    return static_cast<std::size_t>(it - content_.begin());
}

// A linear search through the sublayers; null when the entry has no layer yet, which setContent
// takes as the sign to make one.
std::shared_ptr<NXCoverFlowView::ItemLayer> NXCoverFlowView::layerForIdentity(
    const std::string& identity) const {
    for (const auto& sub : scrollLayer_->sublayers()) {
        auto item = std::dynamic_pointer_cast<ItemLayer>(sub);
        if (item && item->identity == identity) return item;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Layer>> NXCoverFlowView::itemLayers() const {
    std::vector<std::shared_ptr<Layer>> layers;
    for (const Item& item : content_)
        if (auto layer = layerForIdentity(item.identity)) layers.push_back(layer);
    return layers;
}

// Gives the new layer its size but no place: placed stays false until layoutItems has put it there
// without animation. Its index is still 0, and setContent numbers it before the selection is laid
// out.
std::shared_ptr<NXCoverFlowView::ItemLayer> NXCoverFlowView::insertItemLayer(const Item& item) {
    auto layer = std::make_shared<ItemLayer>(item.identity);
    const Size size = itemSize();
    layer->setBounds(Rect(0, 0, size.width, size.height));
    layer->image->setBounds(Rect(0, 0, size.width, size.height));
    // With y growing upwards, a picture 100 high has its reflection from -100 to 0, directly
    // beneath it.
    layer->reflection->setFrame(Rect(0, -size.height, size.width, size.height));
    scrollLayer_->addSublayer(layer);
    loadImage(*layer, item);
    return layer;
}

// The entry's own image comes first, then its encoded data, then the placeholder, which also
// serves when the chosen picture gives no valid contents. Picture and reflection get the same
// contents, so they cannot differ.
void NXCoverFlowView::loadImage(ItemLayer& layer, const Item& item) {
    Image picture = item.image;
    if (!picture && !item.imageData.empty()) picture = Image::fromData(item.imageData);
    Image contents = NXCoverFlowAdditions::imageRefCopy(picture);
    layer.hasImage = contents.isValid();
    if (!layer.hasImage) contents = placeholder();
    layer.image->setContents(contents);
    layer.reflection->setContents(contents);
    layer.image->setBackgroundColor(std::nullopt);
    layer.reflection->setBackgroundColor(std::nullopt);
}

void NXCoverFlowView::setContent(std::vector<Item> content) {
    // An identity that comes again names the same entry: it is shown once.
    std::vector<Item> unique;
    // The first of several equal identities is kept: A, B, A becomes A, B. Layers are found by
    // identity, so a second A would have no layer of its own.
    for (Item& item : content) {
        const bool seen = std::any_of(unique.begin(), unique.end(),
                                      [&](const Item& kept) { return kept.identity == item.identity; });
        if (!seen) unique.push_back(std::move(item));
    }
    // With nothing changed, the selection is not set again and the accessory is not told.
    if (unique == content_) return;
    // The new content goes in before the loops below, because indexOfIdentity searches content_;
    // the old list stays at hand to find changed and departed entries.
    const std::vector<Item> old = std::exchange(content_, std::move(unique));

    for (const Item& item : content_) {
        auto layer = layerForIdentity(item.identity);
        if (!layer) {
            insertItemLayer(item);
            continue;
        }
        // An entry that stays with another picture shows it on its own layer.
        auto was =
            std::find_if(old.begin(), old.end(), [&](const Item& o) { return o.identity == item.identity; });
        // The identity is the same here, so a difference means another picture; unchanged entries
        // skip the decoding.
        if (was != old.end() && !(*was == item)) loadImage(*layer, item);
    }
    // Departed layers must go before the selection is set, since setSelectionIndex and
    // currentLayout count sublayers, not entries.
    for (const Item& item : old)
        if (!indexOfIdentity(item.identity))
            if (auto layer = layerForIdentity(item.identity)) layer->removeFromSuperlayer();
    // Entries that stayed may have moved: when A, B, C becomes B, C, the layer of B goes from 1 to
    // 0.
    for (const auto& sub : scrollLayer_->sublayers())
        if (auto item = std::dynamic_pointer_cast<ItemLayer>(sub))
            item->index = indexOfIdentity(item->identity).value_or(0);

    const std::size_t count = content_.size();
    // Five items give four increments, values 0 to 4. The range is set before the selection
    // because the scroller pulls values into its current range: with two increments, index 4 would
    // end up as 2.
    scroller_->setNumberOfIncrements(count > 0 ? static_cast<std::uint32_t>(count - 1) : 0);
    scrollLayer_->setNeedsLayout();
    selectionIndex_ = NXCoverFlowLayout::selectionAfterContentChange(selectionIndex_, count);
    // Does the layout, the scrolling and the telling of the accessory. With no items it returns at
    // once.
    setSelectionIndex(selectionIndex_);
    // Emptied, no item is left to select: the accessory hears of it here.
    if (count == 0) tellAccessorySelection();
}

// --- selection

double NXCoverFlowView::durationForCurrentEvent() const {
    // Looks at the event being handled, so a selection set by code during a Shift click is slowed
    // too. Without a window or an event the normal duration applies.
    const platform::Event* event = window() ? window()->currentEvent() : nullptr;
    const bool slow =
        event && (event->modifierFlags & (platform::ShiftKeyMask | platform::AlphaShiftKeyMask));
    return slow ? slowAnimationDuration : animationDuration;
}

// Built anew on each call from the current size, width and selection, so a caller that changes the
// selection must do so before asking.
NXCoverFlowLayout NXCoverFlowView::currentLayout() const {
    return NXCoverFlowLayout(itemSize(), scrollLayer_->bounds().width(), scrollLayer_->sublayers().size(),
                             selectionIndex_);
}

// Setting the current index again is not skipped: resizing and content changes rely on it to redo
// the layout and the scroll offset. The selection handler is not called from here; userSelect does
// that.
void NXCoverFlowView::setSelectionIndex(std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= scrollLayer_->sublayers().size()) return;
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(durationForCurrentEvent());
        selectionIndex_ = index;
        // Every item's place depends on the selection.
        scrollLayer_->setNeedsLayout();
        // Forces the layout while the animation group is open, so that the items move with its
        // duration. Left to a later pass, their changes would fall outside the group.
        scrollLayer_->layoutIfNeeded();
        // In the same group as the layout, so the row slides while the items turn. The offset is
        // computed from the selection stored above.
        scrollLayer_->scrollToPoint(Point(currentLayout().offsetOfSelection(), 0));
    });
    // Brings the knob along whatever caused the change, be it a key, a click or the model.
    scroller_->setIntegerValue(index);
    tellAccessorySelection();
}

void NXCoverFlowView::setAccessoryController(std::shared_ptr<NXCoverFlowAccessoryController> controller) {
    if (controller == accessoryController_) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_.reset();
    accessoryController_ = std::move(controller);
    // The view is stored before the resize below, as itemSize and placeContainer both make room
    // for it. A controller may return no view and is still told the selection.
    if (accessoryController_) {
        accessoryView_ = accessoryController_->view();
        if (accessoryView_) addSubview(accessoryView_);
    }
    // Placing the items sets the selection again, which tells the new controller; with no items
    // it is told here.
    resizeSubviewsWithOldSize(bounds().size);
    if (content_.empty()) tellAccessorySelection();
}

void NXCoverFlowView::tellAccessorySelection() {
    if (accessoryController_) accessoryController_->setRepresentedObject(selectedObject());
}

// Points into content_, so the result must not be kept across a setContent that changes the
// content.
const NXCoverFlowView::Item* NXCoverFlowView::selectedObject() const {
    if (selectionIndex_ < 0 || static_cast<std::size_t>(selectionIndex_) >= content_.size()) return nullptr;
    return &content_[static_cast<std::size_t>(selectionIndex_)];
}

// Goes the way of user input: a bound model is written to and the selection handler hears of a
// change.
void NXCoverFlowView::setSelectedObject(const std::string& identity) {
    if (auto index = indexOfIdentity(identity)) userSelect(static_cast<std::int64_t>(*index));
}

void NXCoverFlowView::setSelectionDidChangeHandler(std::function<void(std::int32_t)> handler) {
    selectionDidChange_ = std::move(handler);
}

void NXCoverFlowView::setAction(std::function<void(NXCoverFlowView&)> action) {
    action_ = std::move(action);
}

// The 64-bit argument lets callers pass the selection plus or minus one without overflow at the
// ends of the 32-bit range. A negative result after clamping means there is nothing to select.
void NXCoverFlowView::userSelect(std::int64_t index) {
    const std::int32_t clamped = NXCoverFlowLayout::clampedSelection(index, content_.size());
    if (clamped < 0) return;
    // Kept to find out afterwards whether the selection really moved. With a binding that takes
    // the value, this depends on what the model sends back.
    const std::int32_t before = selectionIndex_;
    // A bound selection goes to the model, whose change moves the view back here.
    if (!selectionBinding_ || !selectionBinding_->targetValueChanged(platform::Value(std::int64_t{clamped})))
        setSelectionIndex(clamped);
    // Clicking the item that is already selected reports nothing, and neither does an arrow that
    // leaves the selection where it was.
    if (selectionIndex_ != before && selectionDidChange_) selectionDidChange_(selectionIndex_);
}

void NXCoverFlowView::scrollerChanged() {
    // A dragged knob gives the index itself. The arrows step from the view's own selection, and
    // setSelectionIndex then moves the knob to match.
    switch (scroller_->hitPart()) {
        case platform::ScrollerPart::Knob:
            userSelect(scroller_->integerValue());
            break;
        case platform::ScrollerPart::DecrementLine:
            userSelect(static_cast<std::int64_t>(selectionIndex_) - 1);
            break;
        case platform::ScrollerPart::IncrementLine:
            userSelect(static_cast<std::int64_t>(selectionIndex_) + 1);
            break;
        default:
            break;
    }
}

// --- sizing and layout

Size NXCoverFlowView::itemSize() const {
    if (!autoresizesItems_) return storedItemSize_;
    // Room is taken off just for what is present: a hidden scroller or a missing accessory leaves
    // its entry at the default. Heights are used, not positions, so this works before the parts
    // are placed.
    NXCoverFlowLayout::BelowItems below;
    if (showsScrollbar_) below.shownScrollerHeight = scroller_->frame().height();
    if (accessoryView_) below.accessoryHeight = accessoryView_->frame().height();
    return NXCoverFlowLayout::autoresizedItemSize(bounds().size, storedItemSize_, below);
}

void NXCoverFlowView::setItemSize(Size size) {
    storedItemSize_ = NXCoverFlowLayout::storedItemSize(size);
    // Dropped after the new size is stored. The first layer below that needs a placeholder has it
    // drawn at the new proportions, and the others get the cached one.
    placeholder_ = Image();
    for (const auto& sub : scrollLayer_->sublayers()) {
        auto item = std::dynamic_pointer_cast<ItemLayer>(sub);
        if (item && !item->hasImage) {
            item->image->setContents(placeholder());
            item->reflection->setContents(placeholder());
        }
    }
    resizeSubviewsWithOldSize(bounds().size);
}

void NXCoverFlowView::setAutoresizesItems(bool autoresizes) {
    autoresizesItems_ = autoresizes;
    resizeSubviewsWithOldSize(bounds().size);
}

void NXCoverFlowView::setShowsScrollbar(bool shows) {
    showsScrollbar_ = shows;
    scroller_->setHidden(!shows);
    // The scroller takes room from the items and pushes the accessory up, so both are placed
    // again.
    resizeSubviewsWithOldSize(bounds().size);
}

void NXCoverFlowView::setPlaceholderIcon(const Image& icon) {
    placeholderIcon_ = icon;
}

// The order matters: the accessory stands on the scroller, the strip starts from the accessory's
// top, and the scroll offset depends on the strip's width.
void NXCoverFlowView::resizeSubviewsWithOldSize(Size) {
    const Rect b = bounds();
    // The accessory stands 16 points above the scroller, or above the bottom without one.
    double accessoryBottom = 16;
    if (showsScrollbar_) {
        // 80 points stay free on either side, so a view 500 wide has a scroller of 340. At a
        // height of 16 it lifts the accessory's bottom from 16 to 32.
        scroller_->setFrame(Rect(80, 0, b.width() - 160, scroller_->frame().height()));
        accessoryBottom += scroller_->frame().maxY();
    }
    if (accessoryView_) {
        const Size size = accessoryView_->frame().size;
        // Rounded down to a whole point: a view 101 wide in 500 stands at 199, not 199.5.
        accessoryView_->setFrame(
            Rect(std::floor((b.width() - size.width) / 2), accessoryBottom, size.width, size.height));
    }
    placeContainer();
    // The same selection again, for its effect: items and scroll offset are worked out for the new
    // size.
    setSelectionIndex(selectionIndex_);
}

void NXCoverFlowView::viewWillMoveToSuperview(platform::View* newSuperview) {
    resizeSubviewsWithOldSize(bounds().size);
    LayerView::viewWillMoveToSuperview(newSuperview);
}

// Reached through the scroll layer's delegate, as a rule from layoutIfNeeded in setSelectionIndex,
// so items that already have a place move within that animation.
void NXCoverFlowView::layoutItems() {
    const NXCoverFlowLayout layout = currentLayout();
    const Size size = itemSize();
    for (const auto& sub : scrollLayer_->sublayers()) {
        auto item = std::dynamic_pointer_cast<ItemLayer>(sub);
        if (!item) continue;
        const NXCoverFlowLayout::ItemPlacement placement = layout.placementOfItem(item->index);
        auto place = [&] {
            item->setFrame(placement.frame);
            item->setZPosition(placement.itemZPosition);
            item->image->setTransform(NXCoverFlowLayout::imageTransform(placement.facing));
            item->image->setZPosition(placement.imageZPosition);
            item->image->setFrame(Rect(0, 0, size.width, size.height));
            item->reflection->setFrame(Rect(0, -size.height, size.width, size.height));
        };
        if (item->placed) {
            place();
            continue;
        }
        // A nested group of no duration: a new item appears at its place instead of flying in,
        // while its neighbours keep the outer duration.
        AnimationContext::runAnimationGroup([&](AnimationContext& context) {
            context.setDuration(0);
            place();
        });
        // From the next layout on the item moves with the others.
        item->placed = true;
    }
}

// A dark backdrop lit from the top edge, with the placeholder icon tinted steel blue in the middle.
const Image& NXCoverFlowView::placeholder() {
    const Size item = itemSize();
    // Drawn once per item size; the layers that show it share the picture.
    if (placeholder_ && placeholderItemSize_ == item) return placeholder_;
    placeholderItemSize_ = item;
    const double u = placeholderUnit;
    // Keeps the item's proportions at a height of 150: an item of 200 by 100 gets a canvas of 300
    // by 150.
    const Size canvas(item.width * placeholderHeight / item.height, placeholderHeight);
    Image tinted;
    Size iconSize;
    if (placeholderIcon_ && placeholderIcon_.size().height > 0 && placeholderIcon_.size().width > 0) {
        const Size icon = placeholderIcon_.size();
        // The icon is 75 high and as wide as its proportions ask. On a canvas 300 wide, an icon of
        // 400 by 100 would be 300 wide, above the limit of 199.8, so it becomes 150 by 37.5
        // instead.
        iconSize = Size(300 * u * icon.width / icon.height, 300 * u);
        if (iconSize.width > 0.666 * canvas.width)
            iconSize = Size(0.5 * canvas.width, icon.height * 0.5 * canvas.width / icon.width);
        const double w = iconSize.width;
        // The gradient is painted first and then kept just where the icon is opaque, so the icon
        // serves as a stencil and its own colours do not show. Without a usable icon this is
        // skipped and the backdrop stands alone.
        tinted = Image::drawn(iconSize, [&](platform::GraphicsContext& context) {
            platform::Gradient(Color::rgb(0.38, 0.4, 0.427), Color::rgb(0.224, 0.255, 0.302))
                .drawInRect(context, Rect(0, 0, w, w), -90);
            context.drawImage(placeholderIcon_, Rect({0, 0}, iconSize), {},
                              platform::CompositeOperation::DestinationIn);
        });
    }
    placeholder_ = Image::drawn(canvas, [&](platform::GraphicsContext& context) {
        const Rect all({0, 0}, canvas);
        platform::Gradient(Color::white(0.15), Color::white(0.0)).drawInRectRadial(context, all, Point(0, 1));
        // A brighter line along the top edge and a fainter one along the bottom, each 1.25 high.
        context.fillRect(Rect(0, canvas.height - 5 * u, canvas.width, 5 * u), Color::white(0.3));
        context.fillRect(Rect(0, 0, canvas.width, 5 * u), Color::white(0.1));
        if (tinted)
            context.drawImage(tinted,
                              Rect((canvas.width - iconSize.width) / 2, (canvas.height - iconSize.height) / 2,
                                   iconSize.width, iconSize.height));
    });
    return placeholder_;
}

// --- items on screen and input

Rect NXCoverFlowView::rectForItemAtIndex(std::size_t index) const {
    if (index >= content_.size()) return {};
    auto layer = layerForIdentity(content_[index].identity);
    if (!layer) return {};
    // Converted through the layers' transforms, so a turned item gives the box around its slanted
    // picture. The reflection is not included.
    return layer->image->convertRectToRoot(layer->image->bounds());
}

std::size_t NXCoverFlowView::indexOfItemAtPoint(Point point) const {
    // The boxes of neighbouring items overlap, so the search order decides: the first hit is the
    // item in front.
    for (std::size_t index : currentLayout().hitTestOrder())
        if (rectForItemAtIndex(index).containsPoint(point)) return index;
    return NotFound;
}

void NXCoverFlowView::keyDown(const platform::Event& event) {
    switch (event.keyCode) {
        case platform::KeyCode::Return:
            // The key is passed on when no action is set, so a responder further up can use it.
            // The arrow keys are used up here even when the selection cannot move.
            if (action_)
                action_(*this);
            else
                LayerView::keyDown(event);
            return;
        case platform::KeyCode::RightArrow:
            userSelect(static_cast<std::int64_t>(selectionIndex_) + 1);
            return;
        case platform::KeyCode::LeftArrow:
            userSelect(static_cast<std::int64_t>(selectionIndex_) - 1);
            return;
        default:
            LayerView::keyDown(event);
    }
}

void NXCoverFlowView::mouseDown(const platform::Event& event) {
    // Sent before the hit test, so the action sees the selection the first click made, not one
    // chosen by the second click after the items have begun to move.
    if (event.clickCount == 2 && action_) action_(*this);
    const std::size_t index = indexOfItemAtPoint(convertPoint(event.locationInWindow, nullptr));
    if (index == NotFound) return;
    // A single item is already the selected one, so there is nothing to change.
    if (content_.size() >= 2) userSelect(static_cast<std::int64_t>(index));
}
