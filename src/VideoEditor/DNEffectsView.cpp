/*
 * Shows a row of effect tiles in a child view that can be wider than this one, handles the choice
 * of a tile and pages by sliding the child sideways. The delegate supplies the number of tiles,
 * their images and their names; it is locked for each use, and the view copes when it is gone. A
 * tile's tag is its index in the delegate, which links clicks, the stored selection and the
 * reported index. The current page is not stored but worked out from the child's frame, so
 * anything that moves the child changes the page.
 */
#include "VideoEditor/DNEffectsView.h"

#include <algorithm>
#include <cmath>

#include "Utilities/DNLogger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/ViewAnimation.h"

using platform::Rect;

DNEffectsView::DNEffectsView(const Rect& frame) : View(frame) {
    docView_ = std::make_shared<platform::View>(Rect(0, 1, frame.size.width, frame.size.height - 2));
    addSubview(docView_);
}

void DNEffectsView::awakeFromNib() {
    createEffectViews();
    std::weak_ptr<View> weak = weak_from_this();
    // The label is updated from the run loop after this method has returned. The weak pointer lets
    // the view be destroyed before then without the callback touching it.
    platform::RunLoop::main().performAfterDelay(0, [weak] {
        if (auto self = weak.lock()) static_cast<DNEffectsView*>(self.get())->updatePageLabelValue();
    });
}

// Visits tiles in subview order, which reload uses to number them. Subviews of other kinds are
// skipped, and without a docView_ nothing is called.
template <class Fn>
void DNEffectsView::forEachTile(Fn fn) const {
    if (!docView_) return;
    for (const auto& sub : docView_->subviews()) {
        if (auto* tile = dynamic_cast<EffectView*>(sub.get())) fn(*tile);
    }
}

// Needs docView_; the callers either check it first or reach this through forEachTile.
Rect DNEffectsView::tileFrame(int index) const {
    return {(kTileWidth + kTileGap) * index, 0, kTileWidth, docView_->frame().size.height};
}

void DNEffectsView::configureTile(EffectView& tile, int index, DNEffectsViewProtocol* source) {
    tile.setFrame(tileFrame(index));
    // Without a delegate the tile keeps its present image and name, while its position, tag and
    // states are still refreshed.
    if (source) {
        tile.setImage(source->effectImageAtIndex(index));
        tile.setName(source->effectNameAtIndex(index));
    }
    tile.setHost(this);
    tile.setTag(index);
    tile.setEnable(enabled);
    // Taken from the stored index, so the selection survives a reload.
    tile.setState(index == indexOfSelectedEffect_);
}

void DNEffectsView::createEffectViews() {
    if (isCreatedEffectIconView) return;
    auto source = delegate_.lock();
    const int count = source ? std::max(0, source->countOfEffectPreview()) : 0;
    if (!docView_) {
        DNLog("VideoEditor/DNEffectsView: the effect strip is missing; no effect tiles made");
        return;
    }
    Rect strip = docView_->frame();
    strip.origin.x = 8;
    strip.origin.y += 2;
    // A row of n tiles has n - 1 gaps, so one gap is taken off. With no tiles that would give a
    // negative width, which the lower bound turns into 0.
    strip.size = {std::max(0.0, count * (kTileWidth + kTileGap) - kTileGap), strip.size.height - 4};
    // Set before the tiles are made, because tileFrame reads their height from this frame.
    docView_->setFrame(strip);
    for (int i = 0; i < count; ++i) {
        auto tile = std::make_shared<EffectView>(tileFrame(i));
        configureTile(*tile, i, source.get());
        docView_->addSubview(tile);
    }
    isCreatedEffectIconView = true;
}

void DNEffectsView::reload() {
    auto source = delegate_.lock();
    int index = 0;
    forEachTile([&](EffectView& tile) { configureTile(tile, index++, source.get()); });
    if (index == 0) createEffectViews();
}

void DNEffectsView::setEnabled(bool enable) {
    forEachTile([&](EffectView& tile) { tile.setEnable(enable); });
    // Stored for tiles configured later and for the paging methods, which do nothing while
    // disabled.
    enabled = enable;
}

// Marks the tile without telling the delegate; only a click reports a selection. An index that
// matches no tag, such as -1, clears every tile.
void DNEffectsView::setIndexOfSelectedEffect(int index) {
    forEachTile([&](EffectView& tile) { tile.setState(tile.tag() == index); });
    indexOfSelectedEffect_ = index;
}

void DNEffectsView::effectViewStateDidChanged(EffectView* clicked) {
    int newIndex = -1;
    forEachTile([&](EffectView& tile) {
        newIndex = clicked->tag();
        tile.setState(&tile == clicked);
    });
    // Clicking the selected tile again restores its mark, but the delegate hears nothing.
    if (newIndex == indexOfSelectedEffect_) return;
    // Stored before the delegate is called, so the new selection is already in place if the call
    // leads back into this view.
    indexOfSelectedEffect_ = newIndex;
    if (auto source = delegate_.lock()) source->effectSelectedAtIndex(newIndex);
}

int DNEffectsView::countOfPages() const {
    const double page = bounds().size.width;
    if (!docView_ || page <= 0) return 0;
    // A partly filled last page counts: a strip 1000 wide in a view 300 wide has 4 pages.
    return static_cast<int>(std::ceil(docView_->frame().size.width / page));
}

int DNEffectsView::indexOfSelectedPage() const {
    const double page = bounds().size.width;
    if (!docView_ || page <= 0) return 0;
    // Rounding absorbs the strip's left margin of 8. In a view 300 wide the origin is 8 on the
    // first page, giving 0, and -292 after one step, giving 0.97 and so page 1.
    return static_cast<int>(std::round(std::fabs(docView_->frame().origin.x) / page));
}

void DNEffectsView::nextPage() {
    if (!enabled || !docView_ || indexOfSelectedPage() + 1 >= countOfPages()) return;
    // Slides in blocking mode because the label update that follows reads the page from the frame,
    // which must have reached its new place.
    scrollDocViewWithAnimation_blockThread(docView_->frame().offset(-bounds().size.width, 0), true);
    updatePageLabelValue();
}

void DNEffectsView::previousPage() {
    // The first page has index 0, so this keeps the strip from sliding right past its start.
    if (!enabled || !docView_ || indexOfSelectedPage() <= 0) return;
    scrollDocViewWithAnimation_blockThread(docView_->frame().offset(bounds().size.width, 0), true);
    updatePageLabelValue();
}

void DNEffectsView::scrollDocViewWithAnimation_blockThread(const Rect& frame, bool block) {
    auto animation = std::make_shared<platform::ViewAnimation>(
        std::vector<platform::ViewAnimationEntry>{{docView_, docView_->frame(), frame}});
    animation->setDuration(kPageAnimationDuration);
    animation->setAnimationBlockingMode(block ? platform::AnimationBlockingMode::Blocking
                                              : platform::AnimationBlockingMode::Nonblocking);
    animation->startAnimation();
}

void DNEffectsView::updatePageLabelValue() {
    if (!pageLabel_) return;
    const int pages = countOfPages();
    pageLabel_->setStringValue(std::to_string(indexOfSelectedPage() + 1) + " of " + std::to_string(pages));
    // A single page, or none, needs no page count, so the label is hidden.
    pageLabel_->setHidden(pages < 2);
}

void DNEffectsView::drawRect(platform::GraphicsContext& context, const Rect&) {
    context.setStrokeColor(platform::Color::gray());
    context.strokeRect(bounds());
}
