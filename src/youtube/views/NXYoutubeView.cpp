/*
 * Keeps the downloader's rows in step with their jobs: datasource_ and cells_ run in parallel, so
 * the same index in both means the same job, and additions and removals change them together.
 * Adding or removing a job alters only the lists; placeRows, reached through reloadData or a
 * resize, gives the rows their places, so a caller follows a change with reloadData. Clicks come
 * back from the rows through the youtubeCell methods, which settle the selection and pass the job
 * to the weakly held delegate, if it is still alive.
 */
#include "youtube/views/NXYoutubeView.h"

#include <algorithm>

#include "platform/kit/AnimationContext.h"
#include "platform/kit/ClipView.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/ViewAnimation.h"
#include "platform/kit/ViewAnimator.h"
#include "youtube/views/DNYoutubeCell.h"

using platform::Rect;

NXYoutubeView::NXYoutubeView(const Rect& frame) : ScrollView(frame) {
    auto document = std::make_shared<platform::View>(Rect(0, 0, frame.width(), frame.height()));
    // Flipped, so y grows downwards and row i can sit at i times the row height, the first at the
    // top.
    document->setFlipped(true);
    setDocumentView(document);
    setHasVerticalScroller(true);
    setAutohidesScrollers(true);
    setVerticalLineScroll(DNYoutubeCell::kRowHeight / 4);
    // The empty document fills the visible part, so no scroller shows for an empty list.
    placeRows(false);
}

double NXYoutubeView::rowWidth() const {
    // The floor of 200 keeps rows usable when the visible part is very narrow or has no width yet.
    return std::max(200.0, contentView()->frame().width());
}

// A null job or one already listed is ignored, so a job never has two rows. The row starts one row
// height above the list and joins the document only in placeRows; that start is what makes it
// slide in.
void NXYoutubeView::addYoutubeVideoWith(const DNYoutubeNodePtr& job, const platform::Image& cover) {
    if (!job || std::find(datasource_.begin(), datasource_.end(), job) != datasource_.end()) return;
    auto cell = DNYoutubeCell::youtubeCell();
    cell->setFrame(Rect(0, -DNYoutubeCell::kRowHeight, rowWidth(), DNYoutubeCell::kRowHeight));
    cell->thumbnailView()->setImage(cover);
    cell->setHostTable(this);
    cell->setData(job);
    datasource_.push_back(job);
    cells_.push_back(std::move(cell));
}

void NXYoutubeView::reloadData() {
    placeRows(true);
}

void NXYoutubeView::placeRows(bool animate) {
    // Five rows need 5 x 85 = 425 points: in a visible part 418 high the document becomes 425 and
    // scrolls, while four rows need 340 and the document stays at 418. The second sizing repeats
    // the sum because the scroller may have changed the visible part.
    const auto& document = documentView();
    // The height first: it decides whether the scroller shows, and so the width the rows get. The
    // rows are placed after the document has its size, or they would follow its change of width.
    const double rowsHeight = double(cells_.size()) * DNYoutubeCell::kRowHeight;
    document->setFrameSize(
        {document->frame().width(), std::max(rowsHeight, contentView()->frame().height())});
    const double width = rowWidth();
    document->setFrameSize({width, std::max(rowsHeight, contentView()->frame().height())});
    platform::AnimationContext::runAnimationGroup([&](platform::AnimationContext& context) {
        context.setDuration(animate ? kLayoutDuration : 0);
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const auto& cell = cells_[i];
            if (!cell->superview()) document->addSubview(cell);
            const Rect target(0, double(i) * DNYoutubeCell::kRowHeight, width, DNYoutubeCell::kRowHeight);
            // A row already in place is not animated again, and a resize sets frames directly.
            if (animate && cell->frame() != target)
                cell->animator().setFrame(target);
            else
                cell->setFrame(target);
            cell->setIsSelected(false);
        }
    });
    scroll2Index(long(cells_.size()) - 1);
}

void NXYoutubeView::setFrameSize(platform::Size size) {
    ScrollView::setFrameSize(size);
    // Rows follow the list's width at once while it is resized.
    if (documentView()) placeRows(false);
}

void NXYoutubeView::scroll2Index(long index) {
    if (index < 0 || !documentView()) return;
    // Uses the row's final place, not its present frame, which may still be on its way there.
    documentView()->scrollRectToVisible(
        Rect(0, double(index) * DNYoutubeCell::kRowHeight, rowWidth(), DNYoutubeCell::kRowHeight));
}

void NXYoutubeView::removeVideo(const DNYoutubeNodePtr& job) {
    const auto found = std::find(datasource_.begin(), datasource_.end(), job);
    if (found == datasource_.end()) return;
    const auto index = std::size_t(found - datasource_.begin());
    cells_[index]->removeFromSuperview();
    // The row holds a plain pointer to this list, so it is cleared in case something else keeps
    // the row alive.
    cells_[index]->setHostTable(nullptr);
    cells_.erase(cells_.begin() + long(index));
    datasource_.erase(found);
}

void NXYoutubeView::removeVideoAtIndex(long index) {
    if (index < 0 || index >= long(datasource_.size())) return;
    removeVideo(datasource_[std::size_t(index)]);
}

void NXYoutubeView::fadeOut(const std::vector<DNYoutubeNodePtr>& jobs, double duration) {
    std::vector<platform::ViewAnimationEntry> entries;
    // Jobs without a row, or whose row was never laid out, are passed over; with nothing left to
    // fade there is no wait.
    for (const auto& job : jobs)
        if (const auto cell = cellOf(job); cell && cell->superview())
            entries.push_back({cell, std::nullopt, std::nullopt, platform::ViewAnimationEffect::FadeOut});
    if (entries.empty()) return;
    auto animation = std::make_shared<platform::ViewAnimation>(std::move(entries));
    animation->setDuration(duration);
    animation->setFrameRate(kFadeFrameRate);
    animation->setAnimationCurve(platform::AnimationCurve::EaseInOut);
    animation->setAnimationBlockingMode(platform::AnimationBlockingMode::Blocking);
    animation->startAnimation();
}

void NXYoutubeView::removeVideos(const std::vector<DNYoutubeNodePtr>& jobs) {
    if (jobs.empty()) return;
    fadeOut(jobs, kRemoveFadeDuration);
    for (const auto& job : jobs) removeVideo(job);
}

void NXYoutubeView::removeFinishedVideo() {
    std::vector<DNYoutubeNodePtr> finished;
    for (const auto& job : datasource_)
        if (job->state() == DNYoutubeJobFinished) finished.push_back(job);
    removeVideos(finished);
}

void NXYoutubeView::removeAllVideo() {
    // Works on a copy, since removeVideo erases from datasource_ while removeVideos is still
    // walking its list.
    removeVideos(std::vector<DNYoutubeNodePtr>(datasource_));
}

DNYoutubeNodePtr NXYoutubeView::selelectedNode() const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i]->isSelected()) return datasource_[i];
    return nullptr;
}

std::shared_ptr<DNYoutubeCell> NXYoutubeView::cellOf(const DNYoutubeNodePtr& job) const {
    const auto found = std::find(datasource_.begin(), datasource_.end(), job);
    return found == datasource_.end() ? nullptr : cells_[std::size_t(found - datasource_.begin())];
}

void NXYoutubeView::unselectAll(const DNYoutubeCell* except) {
    for (const auto& cell : cells_)
        if (cell.get() != except) cell->setIsSelected(false);
}

void NXYoutubeView::youtubeCellSelected(DNYoutubeCell* cell) {
    // Only the other rows are cleared here; the clicked row's own mark is left as it is.
    unselectAll(cell);
    if (auto delegate = delegate_.lock(); delegate && cell->data()) delegate->selectYoutubeNode(cell->data());
}

void NXYoutubeView::youtubeCellPlay(DNYoutubeCell* cell) {
    unselectAll(nullptr);
    if (auto delegate = delegate_.lock(); delegate && cell->data()) {
        // The delegate hears of the selection before the play request, so it can rely on that
        // order.
        delegate->selectYoutubeNode(cell->data());
        delegate->playYoutubeNode(cell->data());
    }
}

void NXYoutubeView::youtubeCellSkipped(DNYoutubeCell* cell) {
    if (auto delegate = delegate_.lock(); delegate && cell->data()) delegate->skippedYoutubeNode(cell->data());
}

void NXYoutubeView::youtubeCellRemove(DNYoutubeCell* cell) {
    // The job is copied first because removeVideo may release the row it came from. The delegate
    // is told while the job is still listed, then the row fades and goes, and reloadData closes
    // the gap.
    const DNYoutubeNodePtr job = cell->data();
    if (!job) return;
    if (auto delegate = delegate_.lock()) delegate->removeYoutubeNode(job);
    fadeOut({job}, kRemoveRowFadeDuration);
    removeVideo(job);
    reloadData();
}

bool NXYoutubeView::canPlay() const {
    const auto delegate = delegate_.lock();
    return delegate && delegate->canPlayYoutubeNode();
}
