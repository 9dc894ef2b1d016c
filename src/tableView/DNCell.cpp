/*
 * Gives table rows their common behaviour: cached backgrounds, a position in the media list,
 * redraws on state changes, and hover and click handling. Tracking events and scroll notifications
 * both end in hoverEntered or hoverExited, while clicks and onMoveDown go on to the host table, if
 * there is one. The tracking area is built from the current bounds, so each resize replaces it.
 */
#include "tableView/DNCell.h"

#include <array>

#include "controls/BundleImage.h"
#include "platform/foundation/Exception.h"
#include "platform/kit/TrackingArea.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {

// Loaded on the first use of the class and kept for the life of the process.
const std::array<Image, 8>& backgroundImages() {
    // The order must match the values of DNCellBackground, which backgroundImage uses as an
    // unchecked index.
    static const std::array<Image, 8> images = {
        controls::bundleImageNamed("cell_hi_h.png"),
        controls::bundleImageNamed("cell_nor_h.png"),
        controls::bundleImageNamed("cell_hi_d.png"),
        controls::bundleImageNamed("cell_nor_d.png"),
        controls::bundleImageNamed("cell_hi_h_noline.png"),
        controls::bundleImageNamed("cell_nor_h_noline.png"),
        controls::bundleImageNamed("cell_hi_d_noline.png"),
        controls::bundleImageNamed("cell_nor_d_noline.png"),
    };
    return images;
}

constexpr std::uint32_t AppendSelectionModifiers = ShiftKeyMask | CommandKeyMask;

}  // namespace

DNCell::DNCell(const Rect& frame) : View(frame) {
    (void)backgroundImages();
    addTrackEvent();
    setAutoresizesSubviews(true);
    setAutoresizingMask(ViewWidthSizable);
    // The callback holds a bare pointer to the row, so the destructor has to remove the observer.
    scrollWheelObserver_ = NotificationCenter::defaultCenter().addObserver(
        DNNotificationScrollWheel, nullptr,
        [this](const Notification& notification) { onDNNotificationScrollWheel(notification); });
}

DNCell::~DNCell() {
    NotificationCenter::defaultCenter().removeObserver(scrollWheelObserver_);
}

std::shared_ptr<DNCell> DNCell::cellOfNode(const NXBasicMediaNode* node) {
    if (!node) return nullptr;
    // The result is also null when the node's view is missing or is not a DNCell.
    return std::dynamic_pointer_cast<DNCell>(node->dataView());
}

const Image& DNCell::backgroundImage(DNCellBackground which) {
    return backgroundImages()[static_cast<size_t>(which)];
}

void DNCell::setState(std::int32_t state) {
    if (state_ == state) return;
    state_ = state;
    setNeedsDisplay(true);
}

void DNCell::setIsFocused(bool focused) {
    if (isFocused_ == focused) return;
    isFocused_ = focused;
    setNeedsDisplay(true);
}

void DNCell::setMainOrder_ChildOrder(std::int32_t mainOrder, std::int32_t childOrder) {
    MainOrder_ = mainOrder;
    ChildOrder_ = childOrder;
}

std::shared_ptr<NXMediaPath> DNCell::nodePath() const {
    return NXMediaPath::nodePathWithMainIndex_childIndex(MainOrder_, ChildOrder_);
}

std::shared_ptr<NXMediaPath> DNCell::fatherNodePath() const {
    return NXMediaPath::nodePathWithMainIndex_childIndex(MainOrder_, -1);
}

std::shared_ptr<Menu> DNCell::createCellMenu() {
    // The base version always throws, so a row class whose menu is requested must override it.
    throw Exception(InternalInconsistencyException, "请帮我弄个右键菜单");
}

void DNCell::addTrackEvent() {
    // The row holds its area only weakly; the old one is removed first so that areas do not pile
    // up.
    if (auto old = cellTrackArea_.lock()) removeTrackingArea(old.get());
    auto area =
        std::make_shared<TrackingArea>(bounds(), TrackingMouseEnteredAndExited | TrackingActiveAlways, this);
    addTrackingArea(area);
    cellTrackArea_ = area;
}

// Scrolling can move rows under a resting pointer, so hover is worked out again from the event's
// position. The hover handlers get a null event here and must accept it.
void DNCell::onDNNotificationScrollWheel(const Notification& notification) {
    const auto found = notification.userInfo.find(DNScrollWheelEventKey);
    if (found == notification.userInfo.end()) return;
    // The pointer form of any_cast yields null for a value of another type instead of throwing.
    const auto* event = std::any_cast<Event>(&found->second);
    if (!event || !window()) return;
    const Point inRow = convertPoint(event->locationInWindow, nullptr);
    if (bounds().containsPoint(inRow))
        hoverEntered(nullptr);
    else
        hoverExited(nullptr);
}

void DNCell::mouseDown(const Event& event) {
    // Second and later clicks of a series return here and do not select the row again.
    if (event.clickCount >= 2) {
        mouseDoubleClick(event);
        return;
    }
    // shared_from_this needs the row to be owned by a shared_ptr.
    if (auto table = hostTable())
        table->cellSelected(std::static_pointer_cast<DNCell>(shared_from_this()),
                            (event.modifierFlags & AppendSelectionModifiers) != 0);
}

void DNCell::onMoveDown() {
    if (auto table = hostTable()) table->cellMoveDown(std::static_pointer_cast<DNCell>(shared_from_this()));
}

void DNCell::mouseEntered(const Event& event) {
    hoverEntered(&event);
}

void DNCell::mouseExited(const Event& event) {
    hoverExited(&event);
}

void DNCell::setFrame(const Rect& frame) {
    // The base call comes first, because addTrackEvent reads the bounds it updates.
    View::setFrame(frame);
    addTrackEvent();
}

void DNCell::setFrameSize(Size size) {
    View::setFrameSize(size);
    addTrackEvent();
}

void DNCell::viewDidEndLiveResize() {
    View::viewDidEndLiveResize();
    addTrackEvent();
}
