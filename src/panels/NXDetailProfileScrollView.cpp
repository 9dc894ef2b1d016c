/*
 * Stacks cells in a flipped document view, so that a cell's offset follows directly from its index
 * and a click is turned back into an index by division. The delegate supplies the cells on reload
 * and hears of selections, but is held weakly and may be gone. The cell look and selectedIndex_
 * are updated together before the delegate is told.
 */
#include "panels/NXDetailProfileScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/Event.h"

using namespace platform;

NXDetailProfileScrollView::NXDetailProfileScrollView(const Rect& frame) : ScrollView(frame) {
    setHasVerticalScroller(true);
    setAutohidesScrollers(true);
    auto document = std::make_shared<View>(Rect({0, 0}, contentSize()));
    document->setFlipped(true);
    setDocumentView(document);
    makeInit();
}

void NXDetailProfileScrollView::makeInit() {
    selectedIndex_ = 0;
    // Runs again from awakeFromNib, so space is reserved just once.
    if (dataCells_.capacity() == 0) dataCells_.reserve(30);
}

void NXDetailProfileScrollView::reloadData() {
    for (const auto& cell : dataCells_) cell->removeFromSuperview();
    dataCells_.clear();
    selectedIndex_ = -1;
    auto delegate = delegate_.lock();
    if (!delegate) return;

    const int count = std::max(0, delegate->profilesCounts());
    const std::shared_ptr<View>& document = documentView();
    const double width = frame().size.width;
    for (int i = 0; i < count; ++i) {
        auto cell = delegate->dataCellForIndex(i);
        if (!cell) continue;
        dataCells_.push_back(cell);
        if (!cell->superview()) document->addSubview(cell);
        cell->setFrame(Rect(0, kCellHeight * i, width, kCellHeight));
    }
    // The document is at least as tall as the view, less 5 points: ten cells give 800 - 5 = 795.
    const double height = std::max(kCellHeight * count, frame().size.height);
    document->setFrameSize(Size{document->frame().size.width, height - 5});
    scroll2Index(selectedIndex_);
}

void NXDetailProfileScrollView::scroll2Index(int index) {
    contentView()->scrollToPoint(Point{0, kCellHeight * index});
    reflectScrolledClipView(*contentView());
}

void NXDetailProfileScrollView::selectCellAtIndex(int index) {
    if (!isCellIndex(index)) return;
    dataCells_[index]->setSelected(true);
    selectedIndex_ = index;
    if (auto delegate = delegate_.lock()) delegate->dataCellSelectedAtIndex(index);
    scroll2Index(index);
}

int NXDetailProfileScrollView::indexOfCellAtPoint(Point point) const {
    // Rounds down rather than toward zero: y 170 gives 2, and y -10 gives -1, where a bare cast
    // would give 0 and hit the first cell.
    return static_cast<int>(std::floor(point.y / kCellHeight));
}

void NXDetailProfileScrollView::mouseDown(const Event& event) {
    const Point inDocument = documentView()->convertPoint(event.locationInWindow, nullptr);
    const int index = indexOfCellAtPoint(inDocument);
    if (index == selectedIndex_ || !isCellIndex(index)) return;
    // The old index can be -1 after a reload or reset, hence the check.
    if (isCellIndex(selectedIndex_)) dataCells_[selectedIndex_]->setSelected(false);
    dataCells_[index]->setSelected(true);
    selectedIndex_ = index;
    if (auto delegate = delegate_.lock()) delegate->dataCellSelectedAtIndex(index);
}
