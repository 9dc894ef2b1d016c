/*
 * Shows a thumbnail with a spinner and an optional play button, both placed inside the picture
 * view. The spinner starts with the box and stops when a valid picture arrives or the owner
 * reports that there is none. The play button exists only while it is asked for, starts hidden,
 * and sends its click through the box to the host row.
 */
#include "tableView/DNCellTrackImageView.h"

#include "controls/BundleImage.h"
#include "tableView/DNCellBackGroundImageView.h"
#include "tableView/DNCellWidgetHost.h"

using namespace platform;

namespace {

constexpr double kSpinnerSide = 30;
constexpr double kPlayIconSide = 32;

// The origin is relative to the box's own corner: in a box 100 wide, a side of 30 starts at x 35.
Point centredOrigin(const Rect& box, double side) {
    return {(box.size.width - side) * 0.5, (box.size.height - side) * 0.5};
}

}  // namespace

DNCellTrackImageView::DNCellTrackImageView(const Rect& frame) : DNCellTrackImageView(frame, false) {}

DNCellTrackImageView::DNCellTrackImageView(const Rect& frame, bool stretchesPicture) : View(frame) {
    createContentView(stretchesPicture);
}

void DNCellTrackImageView::createContentView(bool stretchesPicture) {
    const Size size = bounds().size;
    // Leaves 1 point free at the left, top and bottom, and 14 at the right.
    imageView_ = std::make_shared<DNEffectImageView>(Rect(1, 1, size.width - 15, size.height - 2));
    imageView_->setImageFrameStyle(ImageFrameStyle::None);
    imageView_->setImageScaling(stretchesPicture ? ImageScaling::AxesIndependently
                                                 : ImageScaling::ProportionallyDown);
    if (!stretchesPicture && DNCellImageViewsDisabledOnThisSystem()) imageView_->setEnabled(false);
    addSubview(imageView_);

    // Centred on the picture view's bounds, not the wider box, because the picture view is its
    // parent.
    _progressIndicator = std::make_shared<DNProgressIndicator>(
        Rect(centredOrigin(imageView_->bounds(), kSpinnerSide), {kSpinnerSide, kSpinnerSide}));
    imageView_->addSubview(_progressIndicator);
    _progressIndicator->startAnimation();
}

void DNCellTrackImageView::stopSpinner() {
    _progressIndicator->stopAnimation();
    // The spinner is not shown while it stands still.
    _progressIndicator->setHidden(true);
}

void DNCellTrackImageView::setImage(const Image& image) {
    // Returning here keeps the spinner turning, so an early call without a picture does not look
    // like a finished one.
    if (!image.isValid()) return;
    imageView_->setImage(image);
    stopSpinner();
}

void DNCellTrackImageView::setNullImage() {
    stopSpinner();
}

void DNCellTrackImageView::setDrawPlayIcon(bool draw) {
    // Acts only on a change: asking again for a button that exists keeps it, along with its hidden
    // state.
    if (!draw && playIcon_) {
        playIcon_->removeFromSuperview();
        playIcon_.reset();
    } else if (draw && !playIcon_) {
        addPlayIcon();
    }
    drawPlayIcon_ = draw;
}

void DNCellTrackImageView::addPlayIcon() {
    Image icon = controls::bundleImageNamed("playIcon.png");
    icon.setSize({kPlayIconSide, kPlayIconSide});
    playIcon_ = std::make_shared<Button>(
        Rect(centredOrigin(imageView_->bounds(), kPlayIconSide), {kPlayIconSide, kPlayIconSide}));
    playIcon_->setBordered(false);
    playIcon_->setButtonType(ButtonType::MomentaryChange);
    playIcon_->setImagePosition(ImagePosition::ImageOnly);
    playIcon_->setImage(icon);
    // Hidden until the row calls setPlayIconHidden(false), so a button added during a hover does
    // not appear by itself.
    playIcon_->setHidden(true);
    // The lambda holds a bare this; the anchor, owned by the box, is passed as the target to tie
    // the action to the box's life.
    playIcon_->setAction(actionAnchor_, [this](Control* sender) { onPlay(sender); });
    imageView_->addSubview(playIcon_);
}

void DNCellTrackImageView::setPlayIconHidden(bool hidden) {
    // Without a play button the call does nothing and is not remembered for a later one.
    if (playIcon_) playIcon_->setHidden(hidden);
}

void DNCellTrackImageView::onPlay(Control*) {
    const auto keepAlive = weak_from_this().lock();  // the row may take the box away
    // Without a living host row that is a DNCellWidgetHost, the click has no effect.
    if (auto host = std::dynamic_pointer_cast<DNCellWidgetHost>(hostCell())) host->onPlayClicked();
}
