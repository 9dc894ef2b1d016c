/*
 * Keeps a crop rectangle inside a view and shapes it by presets read from a property list.
 * setSelectedAspect picks a preset by index and, depending on its code, locks a ratio, moves the
 * rectangle, or both; constraintForSelectArea then holds proposed rectangles to the locked ratio.
 * Changes of the rectangle made here go through setSelectionArea, which also refreshes the drag
 * cells but does not announce the change, so callers follow it with selectAreaDidChanged.
 * setFrameSize pulls the rectangle back inside after a resize.
 */
#include "Utilities/AreaSelect/DNAreaSelectView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"

using platform::Rect;
using platform::Size;
using platform::Value;

namespace {

// The rectangle moved, and where it is larger cut, so that it lies inside (0, 0, size).
Rect fittedInside(const Rect& r, Size size) {
    // The size is cut first so that the upper limits of the clamps are not negative. In a 100 x
    // 100 view, (80, 10, 50, 40) becomes (50, 10, 50, 40).
    const double w = std::min(r.size.width, size.width), h = std::min(r.size.height, size.height);
    const double x = std::clamp(r.origin.x, 0.0, size.width - w);
    return Rect(x, std::clamp(r.origin.y, 0.0, size.height - h), w, h);
}

}  // namespace

DNAreaSelectView::DNAreaSelectView(const Rect& frame)
    : DNAreaSelectView(frame, cropConfigItemsAtPath(platform::Bundle::main().pathForResource(
                                  "cropConfigure", "plist", "configFiles"))) {}

// Anything but an array is replaced by an empty Value, so setSelectedAspect never indexes into
// another kind of value.
DNAreaSelectView::DNAreaSelectView(const Rect& frame, Value cropConfigItems)
    : DNAreaSelector(frame),
      cropConfigItems_(cropConfigItems.isArray() ? std::move(cropConfigItems) : Value()) {}

DNAreaSelectView::~DNAreaSelectView() = default;

// An empty path, an unreadable file and a list that is not an array all give an empty Value, not
// an error.
Value DNAreaSelectView::cropConfigItemsAtPath(const std::string& path) {
    if (path.empty()) return {};
    auto list = platform::PropertyList::readFile(path);
    if (!list || !list->isArray()) return {};
    return *list;
}

// Finds the largest centred rectangle of ratio w:h in the bounds. In a 400 x 300 view, 1:1 gives
// (50, 0, 300, 300) and 16:9 gives (0, 37.5, 400, 225). Returns false and leaves *rect untouched
// when the view has no area or the ratio is negative or not finite.
bool DNAreaSelectView::centredRectForRatio(double w, double h, Rect* rect) const {
    const double bw = bounds().width(), bh = bounds().height();
    if (!(bw > 0 && bh > 0)) return false;
    double rw = w / bw, rh = h / bh;
    if (rw == 0) rw = 1;
    if (rh == 0) rh = 1;
    if (!std::isfinite(rw) || !std::isfinite(rh) || rw < 0 || rh < 0) return false;
    // The larger quotient belongs to the side that reaches the view's edge first; that side fills
    // the view and the other is scaled by the same factor.
    if (rw <= rh) {
        const double width = w / rh;
        *rect = Rect((bw - width) / 2, 0, width, bh);
    } else {
        const double height = h / rw;
        *rect = Rect(0, (bh - height) / 2, bw, height);
    }
    return true;
}

void DNAreaSelectView::setSelectedAspect(int index) {
    // Choosing the selected index again does nothing, except for index 1, which is applied anew.
    if (index == selectedAspect_ && index != 1) return;
    if (index < 0 || static_cast<std::size_t>(index) >= cropConfigItems_.size()) return;
    const Value& item = cropConfigItems_[static_cast<std::size_t>(index)];
    const auto code = item["NXCropCfgCode"].toInteger(-1);
    const double w = item["NXCropCfgWidth"].toReal();
    const double h = item["NXCropCfgHeight"].toReal();
    const Rect b = bounds();
    switch (code) {
        case 0:
            setAspect({w, h});
            break;
        case 1: {
            setAspect({w, h});
            Rect rect;
            if (centredRectForRatio(w, h, &rect)) {
                setSelectionArea(rect);
                selectAreaDidChanged();
            }
            break;
        }
        case 2:
            // Locks the shape the rectangle has now, without moving it.
            setAspect(selectionArea().size);
            break;
        case 3:
            // A view without area has no ratio to lock to; the user's rectangle stays.
            if (b.isEmpty()) break;
            setAspect(b.size);
            setSelectionArea(b);
            selectAreaDidChanged();
            break;
        case 100: {
            auto owner = delegate();
            if (!owner || !owner->canCropBlackRegion()) break;
            const auto picture = owner->rectByCoppingBlackRegion();
            // Where the bars end, as found: centring the picture's shape in the view or fitting it
            // to the view would keep bars on one side and cut picture on another.
            const Rect rect = picture ? picture->intersection(Rect({0, 0}, b.size)) : Rect();
            // A picture without area says nothing about its borders.
            if (rect.isEmpty()) break;
            // A zero ratio makes constraintForSelectArea accept any shape, so the found rectangle
            // can be adjusted freely.
            setAspect({0, 0});
            setSelectionArea(rect);
            std::weak_ptr<int> alive = alive_;
            // The notification runs later on the main run loop, when the view may be gone. The
            // weak token expires with the view, so it is checked before this is used.
            platform::RunLoop::main().perform([this, alive] {
                if (alive.lock()) selectAreaDidChanged();
            });
            break;
        }
        default:
            break;
    }
    // Also reached after an unknown code or a case that left early, so the index is recorded even
    // if the rectangle did not change.
    selectedAspect_ = index;
}

// In a 400 x 300 view, (100, 75, 200, 150) gives (0.25, 0.25, 0.5, 0.5). While the view has no
// area, the last computed fractions are returned, which avoids dividing by zero.
Rect DNAreaSelectView::selectionAreaPercentage() const {
    const Rect b = bounds();
    if (b.size.width > 0 && b.size.height > 0) {
        // Only the part inside the view counts, so no fraction leaves 0..1.
        const Rect s = selectionArea().intersection(Rect({0, 0}, b.size));
        lastPercentage_ = Rect(s.origin.x / b.size.width, s.origin.y / b.size.height,
                               s.size.width / b.size.width, s.size.height / b.size.height);
    }
    return lastPercentage_;
}

Rect DNAreaSelectView::constraintForSelectArea(const Rect& proposed) {
    const double aw = aspect_.width, ah = aspect_.height;
    // A ratio with a zero or negative term locks nothing.
    if (!(aw > 0 && ah > 0)) return proposed;
    const Rect& current = selectionArea();
    const Rect b = bounds();
    Rect result = proposed;
    // If the height changed, the width follows it, even when both changed; otherwise the height
    // follows the width. With 4:3 locked, a new height of 150 gives a width of 200. The tolerance
    // keeps rounding noise from counting as a change.
    if (std::fabs(proposed.size.height - current.size.height) > 0.0001) {
        result.size.width = aw * proposed.size.height / ah;
        // A result past the right edge, or the bottom edge below, is refused as a whole, because
        // cutting it would break the ratio.
        if (result.origin.x + result.size.width > b.size.width) return current;
    } else {
        result.size.height = ah * proposed.size.width / aw;
        if (result.origin.y + result.size.height > b.size.height) return current;
    }
    return result;
}

void DNAreaSelectView::setFrameSize(Size size) {
    // The base class goes first so that bounds() below gives the new size.
    DNAreaSelector::setFrameSize(size);
    // An empty view keeps the rectangle for when it has area again.
    if (bounds().isEmpty()) return;
    const Rect fitted = fittedInside(selectionArea(), bounds().size);
    // Without a change there is no notification, so resizing around a rectangle that still fits
    // stays silent.
    if (fitted == selectionArea()) return;
    setSelectionArea(fitted);
    selectAreaDidChanged();
}

void DNAreaSelectView::setSelectionArea(const Rect& area) {
    DNAreaSelector::setSelectionArea(area);
    refreshDragCellPosition();
}
