// Which tiles play, the arrow buttons and page turns by arrow or by dragging the strip.
#include <algorithm>
#include <cmath>

#include "imageToVideo/views/DNEffectPreview.h"
#include "imageToVideo/views/EffectPreviewTile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Event.h"
#include "platform/kit/ViewAnimator.h"

using platform::Rect;

// Called by setPrevieFilters after the strip has been added, so the arrows lie above it and get
// the clicks. Their frames are computed from the panel's size at that moment.
void DNEffectPreview::createLeftAndRightControl() {
    // Filters set again after a stop make new arrows; the old ones go.
    if (leftButton_) leftButton_->removeFromSuperview();
    if (rightButton_) rightButton_->removeFromSuperview();
    const platform::Size size = frame().size;
    leftButton_ =
        makeArrowButton(Rect(0, 0, kArrowWidth, size.height), "P2VEffectLeft.png", kPreviousPageTag);
    rightButton_ = makeArrowButton(Rect(size.width - kArrowWidth, 0, kArrowWidth, size.height),
                                   "P2VEffectRight.png", kNextPageTag);
}

std::shared_ptr<platform::Button> DNEffectPreview::makeArrowButton(const Rect& frame, const char* picture,
                                                                   int tag) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setImage(platform::Image::imageNamed(picture));
    button->setImagePosition(platform::ImagePosition::ImageOnly);
    button->setBordered(false);
    button->setButtonType(platform::ButtonType::MomentaryChange);
    button->setTitle("");
    button->setTag(tag);
    // shared_from_this needs a panel already held by a shared_ptr, so the arrows cannot be made in
    // the constructor.
    button->setTarget(std::static_pointer_cast<DNEffectPreview>(shared_from_this()),
                      &DNEffectPreview::onSwitchPage);
    addSubview(button);
    return button;
}

long DNEffectPreview::currentPage() const {
    if (!contentView_) return 0;
    // The strip moves left as pages advance, so its x is 0 or negative at rest. In a panel 400
    // wide, x = -790 is 1.975 pages and rounds to page 2.
    return std::lround(std::fabs(contentView_->frame().origin.x) / frame().size.width);
}

bool DNEffectPreview::hasPageAtDirection(int tag) const {
    if (!contentView_) return false;
    const long page = currentPage();
    // Pages count from 0: a strip 1200 wide in a panel of 400 has three, so there is a next page
    // from 0 and 1 but not from 2.
    if (tag == kNextPageTag)
        return page < std::lround(contentView_->frame().size.width / frame().size.width) - 1;
    if (tag == kPreviousPageTag) return page > 0;
    return false;
}

void DNEffectPreview::checkAnimatedByPosition() {
    if (contentView_) {
        const Rect strip = contentView_->frame();
        // The visible part in the strip's own coordinates, the ones the tile frames use: a strip
        // at x = -400 shows the part starting at 400.
        const Rect visible(std::fabs(strip.origin.x), strip.origin.y, frame().size.width,
                           frame().size.height);
        for (const auto& tile : tiles()) {
            const Rect box = tile->frame();
            const platform::Point centre{box.origin.x + box.size.width / 2,
                                         box.origin.y + box.size.height / 2};
            // The centre decides, so a tile cut by the edge plays only while its middle is in
            // view.
            if (visible.containsPoint(centre))
                tile->startPreview();
            else
                tile->stopPreview();
        }
    }
    // Without a strip hasPageAtDirection is false both ways, which hides both arrows.
    if (leftButton_) leftButton_->setHidden(!hasPageAtDirection(kPreviousPageTag));
    if (rightButton_) rightButton_->setHidden(!hasPageAtDirection(kNextPageTag));
}

void DNEffectPreview::onSwitchPage(platform::Control* sender) {
    switchEffectPreviewPage(sender && sender->tag() == kNextPageTag);
}

void DNEffectPreview::scrollStripTo(double x) {
    if (!contentView_) return;
    std::weak_ptr<View> weak = weak_from_this();
    // The check reads the strip's frame, so it waits for the move instead of judging the old page.
    // The weak pointer lets the panel go away before the delay is over.
    platform::RunLoop::main().performAfterDelay(kPageCheckDelay, [weak] {
        if (const auto panel = weak.lock()) static_cast<DNEffectPreview&>(*panel).checkAnimatedByPosition();
    });
    contentView_->animator().setFrameOrigin({x, contentView_->frame().origin.y});
}

void DNEffectPreview::switchEffectPreviewPage(bool next) {
    if (!contentView_) return;
    const double pageWidth = frame().size.width;
    const double lastPageX = pageWidth - contentView_->frame().size.width;
    // With pages of 400 and x at -400, next gives (-1 - 1) * 400 = -800. On a strip 1200 wide that
    // is also lastPageX, so one more step stays there.
    double x = (contentView_->frame().origin.x / pageWidth + (next ? -1 : 1)) * pageWidth;
    x = std::min(0.0, x);
    if (x < lastPageX) x = lastPageX;
    scrollStripTo(x);
}

void DNEffectPreview::mouseDown(const platform::Event& event) {
    dragStart_ = convertPoint(event.locationInWindow, nullptr);
}

void DNEffectPreview::mouseDragged(const platform::Event& event) {
    const platform::Point point = convertPoint(event.locationInWindow, nullptr);
    // The strip moves half as far as the mouse. dragStart_ is renewed on every event, so a step
    // covers only the movement since the last one.
    const double step = (point.x - dragStart_.x) / 2;
    if (contentView_) {
        const platform::Point origin = contentView_->frame().origin;
        contentView_->setFrameOrigin({origin.x + step, origin.y});
    }
    dragStart_ = point;
    // A step of 0 keeps the earlier direction, so mouseUp follows the last real horizontal
    // movement.
    if (step < 0) direction_ = -1;
    if (step > 0) direction_ = 1;
}

void DNEffectPreview::mouseUp(const platform::Event&) {
    // A click without a drag leaves direction_ at 0 and the strip where it is.
    if (direction_ == 0 || !contentView_) return;
    const double pageWidth = frame().size.width;
    const double stripX = contentView_->frame().origin.x;
    double x;
    if (direction_ < 0) {
        // Any leftward drag goes on to the next page edge: with pages of 400, x = -450 gives
        // floor(-1.125) = -2, so -800.
        x = std::floor(stripX / pageWidth) * pageWidth;
        const double lastPageX = pageWidth - contentView_->frame().size.width;
        if (x < lastPageX) x = lastPageX;
    } else {
        // A drag to the right rounds the other way, -350 to 0, and a strip pulled past its start,
        // say to 30, also returns to 0.
        x = std::min(0.0, std::ceil(stripX / pageWidth) * pageWidth);
    }
    scrollStripTo(x);
    direction_ = 0;
}
