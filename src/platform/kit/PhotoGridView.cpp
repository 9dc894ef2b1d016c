/*
 * Lays out photo items in equal columns, draws them with cached thumbnails, and handles selection,
 * reordering by drag, and deletion. reloadData copies the items from the data source, and drawing
 * and hit-testing work from that copy by index. A press records its point and item, dragging turns
 * it into a move with a drop index, and the release either settles the selection or asks the data
 * source to move the items and reloads. Data source and delegate are held weakly, so each use
 * first checks that they still exist.
 */
#include "platform/kit/PhotoGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BezierPath.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/Event.h"
#include "platform/kit/KeyCodes.h"
#include "platform/kit/PhotoThumbnailCache.h"
#include "platform/kit/Window.h"

namespace platform {

namespace {

constexpr double kTitleHeight = 16;
constexpr double kThumbnailTop = 4;
// A press must move this far before it becomes a drag.
constexpr double kDragThreshold = 4;
const Color kSelectionColor = Color::rgb(0.22, 0.45, 0.85, 0.35);
const Color kDropMarkColor = Color::rgb(0.1, 0.35, 0.85);
const Color kPlaceholderColor = Color::white(0.75);

// Scales the picture to the largest size that fits the box with its proportions kept, and centres
// it. A 200 by 100 picture in a 100 by 100 box gets scale 0.5 and becomes 100 by 50, with 25 free
// above and below. Smaller pictures are enlarged. A size without area returns the box itself,
// which avoids dividing by zero.
Rect fitted(Size picture, const Rect& box) {
    if (picture.width <= 0 || picture.height <= 0) return box;
    const double scale = std::min(box.width() / picture.width, box.height() / picture.height);
    const double w = picture.width * scale;
    const double h = picture.height * scale;
    return Rect(box.midX() - w / 2, box.midY() - h / 2, w, h);
}

}  // namespace

PhotoGridView::PhotoGridView(const Rect& frame) : View(frame) {}

// Thumbnail callbacks may still be waiting in the cache; the cleared flag tells them not to touch
// this view.
PhotoGridView::~PhotoGridView() {
    *alive_ = false;
}

void PhotoGridView::setBackgroundColor(Color color) {
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

// Fetches all items anew; without a data source the grid becomes empty. The selection is kept by
// index, not by photo, so after a reorder the same positions stay selected until the caller
// changes them.
void PhotoGridView::reloadData() {
    items_.clear();
    if (auto source = dataSource_.lock()) {
        const std::size_t count = source->numberOfItemsInPhotoGrid(*this);
        items_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) items_.push_back(source->photoGridItemAtIndex(*this, i));
    }
    const std::size_t before = selection_.size();
    std::erase_if(selection_, [&](std::size_t index) { return index >= items_.size(); });
    if (anchor_ && *anchor_ >= items_.size()) anchor_.reset();
    // The callback can run after the view is gone, so it captures a weak pointer to the flag
    // beside this and checks it before using the view.
    std::weak_ptr<bool> alive = alive_;
    for (const PhotoGridItem& item : items_) {
        PhotoThumbnailCache::shared().request(item.path, [this, alive] {
            if (auto flag = alive.lock(); flag && *flag) setNeedsDisplay(true);
        });
    }
    fitToSuperview();
    setNeedsDisplay(true);
    // Pruning only removes indexes, so a changed size is enough to tell that the selection
    // changed.
    if (selection_.size() != before) notifySelectionChanged();
}

// Replaces the selection, or adds to it when extend is true. Indexes beyond the loaded items are
// dropped, so new data must be reloaded before its items can be selected. An unchanged result
// neither redraws nor notifies the delegate.
void PhotoGridView::setSelectionIndexes(const std::set<std::size_t>& indexes, bool extend) {
    std::set<std::size_t> chosen = extend ? selection_ : std::set<std::size_t>{};
    for (std::size_t index : indexes)
        if (index < items_.size()) chosen.insert(index);
    if (chosen == selection_) return;
    selection_ = std::move(chosen);
    setNeedsDisplay(true);
    notifySelectionChanged();
}

// At least one column even in a view narrower than a cell, because the layout divides by this
// number.
std::size_t PhotoGridView::columnCount() const {
    return std::max<std::size_t>(1, static_cast<std::size_t>(bounds().width() / kCellWidth));
}

// Cells run left to right, then down. A view 3.5 cell widths wide has 3 columns, each widened by a
// third of the spare half cell; item 4 then sits in column 1 of row 1.
Rect PhotoGridView::frameOfItemAtIndex(std::size_t index) const {
    const std::size_t columns = columnCount();
    // The columns share what is left over, so the grid fills its width.
    const double spare =
        std::max(0.0, bounds().width() - columns * kCellWidth) / static_cast<double>(columns);
    const double width = kCellWidth + spare;
    return Rect(static_cast<double>(index % columns) * width,
                static_cast<double>(index / columns) * kCellHeight, width, kCellHeight);
}

Rect PhotoGridView::thumbnailFrameOfItemAtIndex(std::size_t index) const {
    const Rect cell = frameOfItemAtIndex(index);
    return Rect(cell.midX() - kThumbnailSide / 2, cell.minY() + kThumbnailTop, kThumbnailSide,
                kThumbnailSide);
}

std::optional<std::size_t> PhotoGridView::indexOfItemAtPoint(Point point) const {
    if (point.x < 0 || point.y < 0 || point.x >= bounds().width()) return std::nullopt;
    const std::size_t columns = columnCount();
    const double width = frameOfItemAtIndex(0).width();
    // The cap keeps a rounding error near the right edge from yielding a column that does not
    // exist.
    const auto column = std::min(columns - 1, static_cast<std::size_t>(point.x / width));
    const auto row = static_cast<std::size_t>(point.y / kCellHeight);
    const std::size_t index = row * columns + column;
    if (index >= items_.size()) return std::nullopt;
    return index;
}

// Gives the index before which a drop would insert, from 0 to the item count. The right half of a
// cell means after it: with 3 columns, row 1, column 1 is index 4, and its right half gives 5.
// Points outside the grid are pulled to its edge, and any place past the last item means the end.
std::size_t PhotoGridView::dropIndexAtPoint(Point point) const {
    const std::size_t columns = columnCount();
    const double width = frameOfItemAtIndex(0).width();
    const double x = std::clamp(point.x, 0.0, bounds().width() - 1);
    const double y = std::max(0.0, point.y);
    const auto column = std::min(columns - 1, static_cast<std::size_t>(x / width));
    const auto row = static_cast<std::size_t>(y / kCellHeight);
    std::size_t index = row * columns + column;
    if (x - static_cast<double>(column) * width > width / 2) ++index;
    return std::min(index, items_.size());
}

// True for an empty grid. An invalid image in the cache counts as present too, although drawItem
// shows the placeholder for it.
bool PhotoGridView::allThumbnailsShown() const {
    return std::all_of(items_.begin(), items_.end(), [](const PhotoGridItem& item) {
        return PhotoThumbnailCache::shared().thumbnail(item.path).has_value();
    });
}

void PhotoGridView::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    context.fillRect(dirtyRect, backgroundColor_);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (frameOfItemAtIndex(i).intersects(dirtyRect)) drawItem(context, i);
    if (dragging_) {
        // A drop at the end is marked at the right edge of the last cell. With 3 items in 3
        // columns, the cell for index 3 would be at the start of the next, empty row.
        const bool past = dropIndex_ >= items_.size() && !items_.empty();
        const Rect cell = frameOfItemAtIndex(past ? items_.size() - 1 : dropIndex_);
        const double x = past ? cell.maxX() - 2 : cell.minX();
        context.fillRect(Rect(std::max(0.0, x - 1), cell.minY() + 2, 3, cell.height() - 4), kDropMarkColor);
    }
}

void PhotoGridView::drawItem(GraphicsContext& context, std::size_t index) {
    const Rect cell = frameOfItemAtIndex(index);
    const Rect box = thumbnailFrameOfItemAtIndex(index);
    if (selection_.count(index)) {
        context.setFillColor(kSelectionColor);
        context.fillPath(BezierPath::roundedRect(cell.inset(4, 1), 6, 6));
    }
    const std::optional<Image> thumbnail = PhotoThumbnailCache::shared().thumbnail(items_[index].path);
    if (thumbnail && thumbnail->isValid()) {
        context.drawImage(*thumbnail, fitted(thumbnail->size(), box));
    } else {
        // Still on its way, or no picture to be had: a plain frame holds its place.
        const Rect frame = box.inset(10, 16);
        context.fillRect(frame, kPlaceholderColor);
        context.setStrokeColor(Color::white(0.6));
        context.strokeRect(frame);
    }
    AttributedString title(items_[index].title, TextAttributes(Font::systemFont(11), Color::white(0.1)));
    title.setAlignment(TextAlignment::Center);
    title.setLineBreakMode(LineBreakMode::TruncateMiddle);
    context.drawText(title, Rect(cell.minX() + 4, box.maxY() + 1, cell.width() - 8, kTitleHeight));
}

void PhotoGridView::mouseDown(const Event& event) {
    if (Window* owner = window()) owner->makeFirstResponder(this);
    const Point point = convertPoint(event.locationInWindow, nullptr);
    const std::optional<std::size_t> index = indexOfItemAtPoint(point);
    pressPoint_ = point;
    pressedIndex_ = index;
    dragging_ = false;
    if (!index) {
        setSelectionIndexes({});
        anchor_.reset();
        return;
    }
    // The second click of a double click leaves the selection alone and goes to the delegate.
    if (event.clickCount == 2) {
        if (auto delegate = delegate_.lock()) delegate->photoGridCellWasDoubleClicked(*this, *index);
        return;
    }
    // The anchor stays put, so later Shift clicks measure from the same item: with anchor 2, a
    // click on 5 selects 2 to 5, and a following one on 3 selects 2 to 3.
    if ((event.modifierFlags & ShiftKeyMask) && anchor_) {
        std::set<std::size_t> range;
        for (std::size_t i = std::min(*anchor_, *index); i <= std::max(*anchor_, *index); ++i)
            range.insert(i);
        setSelectionIndexes(range);
    } else if (event.modifierFlags & (CommandKeyMask | ControlKeyMask)) {
        std::set<std::size_t> toggled = selection_;
        // erase returns 0 when the item was not selected, and only then is it added.
        if (!toggled.erase(*index)) toggled.insert(*index);
        setSelectionIndexes(toggled);
        anchor_ = *index;
    } else {
        // A press on a selected item keeps the selection, so that all of it can be dragged.
        if (!selection_.count(*index)) setSelectionIndexes({*index});
        anchor_ = *index;
    }
}

void PhotoGridView::mouseDragged(const Event& event) {
    // A press that has just deselected its item, as a Command click can, starts no drag.
    if (!pressPoint_ || !pressedIndex_ || !selection_.count(*pressedIndex_)) return;
    const Point point = convertPoint(event.locationInWindow, nullptr);
    if (!dragging_) {
        // The distance is checked only until the drag starts; moving back near the press point
        // does not cancel it.
        if (std::hypot(point.x - pressPoint_->x, point.y - pressPoint_->y) < kDragThreshold) return;
        auto source = dataSource_.lock();
        if (!source || !source->photoGridCanMoveItems(*this)) return;
        dragging_ = true;
    }
    dropIndex_ = dropIndexAtPoint(point);
    // A small rectangle around the pointer keeps it in view, so the grid scrolls along as the drag
    // nears an edge.
    scrollRectToVisible(Rect(point.x - 1, point.y - 1, 2, 2));
    setNeedsDisplay(true);
}

void PhotoGridView::mouseUp(const Event& event) {
    const bool wasDragging = dragging_;
    const std::optional<std::size_t> pressed = pressedIndex_;
    // The press state is cleared before any early return or call to the data source, so no drag
    // outlives the release.
    dragging_ = false;
    pressPoint_.reset();
    pressedIndex_.reset();
    if (!wasDragging) {
        // A plain click on an item of a larger selection chooses that item alone.
        const bool plain = !(event.modifierFlags & (ShiftKeyMask | CommandKeyMask | ControlKeyMask));
        if (plain && pressed && event.clickCount < 2) setSelectionIndexes({*pressed});
        return;
    }
    // Redraws even if the move is then refused, to take away the drop mark.
    setNeedsDisplay(true);
    auto source = dataSource_.lock();
    if (!source || !source->photoGridCanMoveItems(*this)) return;
    const std::set<std::size_t> moved = selection_;
    // The drop index counts positions before the move, so selected items in front of it shift the
    // landing place back. Moving items 1 and 4 to index 3 gives before = 1, and they land at 2 and
    // 3.
    const std::size_t before = static_cast<std::size_t>(
        std::count_if(moved.begin(), moved.end(), [&](std::size_t i) { return i < dropIndex_; }));
    if (!source->photoGridMoveItemsAtIndexes(*this, moved, dropIndex_)) return;
    reloadData();
    // The moved items stand together where they were dropped; they stay selected.
    std::set<std::size_t> landed;
    for (std::size_t i = 0; i < moved.size(); ++i) landed.insert(dropIndex_ - before + i);
    setSelectionIndexes(landed);
}

void PhotoGridView::keyDown(const Event& event) {
    if (event.keyCode != KeyCode::Delete && event.keyCode != KeyCode::ForwardDelete) {
        View::keyDown(event);
        return;
    }
    if (selection_.empty()) return;
    if (auto source = dataSource_.lock()) {
        // A copy, because the data source may call reloadData while it removes the items, and that
        // changes selection_. The grid does not reload here; its items change when reloadData next
        // runs.
        const std::set<std::size_t> chosen = selection_;
        source->photoGridRemoveItemsAtIndexes(*this, chosen);
    }
}

void PhotoGridView::viewDidMoveToSuperview() {
    View::viewDidMoveToSuperview();
    fitToSuperview();
}

void PhotoGridView::resizeWithOldSuperviewSize(Size oldSuperviewSize) {
    // The base class resizes first; the grid's own size then replaces the result.
    View::resizeWithOldSuperviewSize(oldSuperviewSize);
    fitToSuperview();
}

// Takes the superview's width and works out the columns from it, since the view's own bounds may
// still be the old ones. Rows are rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows. The
// height is at least the superview's, so the grid also covers the space below a few items and a
// click there clears the selection.
void PhotoGridView::fitToSuperview() {
    const double width = superview() ? superview()->bounds().width() : frame().width();
    const std::size_t columns = std::max<std::size_t>(1, static_cast<std::size_t>(width / kCellWidth));
    const std::size_t rows = (items_.size() + columns - 1) / columns;
    const double visible = superview() ? superview()->bounds().height() : frame().height();
    const Size size{width, std::max(visible, static_cast<double>(rows) * kCellHeight)};
    if (size.width != frame().width() || size.height != frame().height()) setFrameSize(size);
}

void PhotoGridView::notifySelectionChanged() {
    if (auto delegate = delegate_.lock()) delegate->photoGridSelectionDidChange(*this);
}

}  // namespace platform
