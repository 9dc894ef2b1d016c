/*
 * Lays a large add button over the media list and turns its click into a request to the host list.
 * Whether the button shows follows the amount that the list posts, while hit testing looks at the
 * host's node array itself, so the two are decided separately. The button takes its target from
 * the view's own shared pointer, so it is built in a second step after construction.
 */
#include "tableView/NXPromptView.h"

#include <any>

#include "controls/BundleImage.h"
#include "tableView/NXMediaTableView.h"

using namespace platform;

namespace {
// The add button's place in the container: centred, its artwork's size.
const Rect AddButtonFrame(50, 0, 306, 203);
}  // namespace

NXPromptView::NXPromptView(const Rect& frame) : View(frame) {
    // The closure holds a bare this, so the token is kept and the destructor takes the observer
    // away before the view is gone.
    amountObserver_ = NotificationCenter::defaultCenter().addObserver(
        NXMediaTableViewAmountDidChangedNotification, nullptr,
        [this](const Notification& notification) { onAmountDidChanged(notification); });
}

NXPromptView::~NXPromptView() {
    NotificationCenter::defaultCenter().removeObserver(amountObserver_);
}

std::shared_ptr<NXPromptView> NXPromptView::make(const Rect& frame) {
    auto prompt = std::make_shared<NXPromptView>(frame);
    prompt->setThreeButton();
    return prompt;
}

Rect NXPromptView::centredContainerFrame() const {
    // Half the surplus goes to each side: bounds 1006 wide give (1006 - 406) / 2 = 300 left and
    // right.
    return bounds().inset((bounds().width() - ContainerWidth) / 2, (bounds().height() - ContainerHeight) / 2);
}

void NXPromptView::setThreeButton() {
    if (containerView_) return;
    containerView_ = std::make_shared<View>(centredContainerFrame());
    buttonOne_ = std::make_shared<DNButton>();
    buttonOne_->setTarget(std::static_pointer_cast<NXPromptView>(shared_from_this()),
                          &NXPromptView::addActionForMovies);
    const Image artwork = controls::bundleImageNamed("forceground_video.png");
    buttonOne_->setImage(artwork);
    buttonOne_->setAlternateImage(artwork);
    buttonOne_->setImagePosition(ImagePosition::ImageOnly);
    buttonOne_->setButtonType(ButtonType::MomentaryChange);
    buttonOne_->setBordered(false);
    buttonOne_->setFrame(AddButtonFrame);
    containerView_->addSubview(buttonOne_);
    addSubview(containerView_);
}

void NXPromptView::setPromptEnable(bool listHoldsSources) {
    if (buttonOne_) buttonOne_->setHidden(listHoldsSources);
}

void NXPromptView::onAmountDidChanged(const Notification& notification) {
    // The pointer form of any_cast gives null when the object is not a bool; the button then keeps
    // its state.
    if (const bool* holdsSources = std::any_cast<bool>(&notification.object)) setPromptEnable(*holdsSources);
}

void NXPromptView::addActionForMovies(Control*) {
    if (auto list = hoster()) list->actionAddMovies(nullptr);
}

View* NXPromptView::hitTest(Point point) {
    // Only the add button takes clicks, and only over an empty list: a list that was filled
    // without the amount notification must still get its rows' clicks.
    const auto list = hoster();
    if (list && !list->datasource()->empty()) return nullptr;
    View* hit = View::hitTest(point);
    return hit && hit->isDescendantOf(buttonOne_.get()) ? hit : nullptr;
}

void NXPromptView::resizeSubviewsWithOldSize(Size oldSize) {
    View::resizeSubviewsWithOldSize(oldSize);
    // Runs after the base class, so this frame replaces whatever place the general resizing gave
    // the container.
    if (containerView_) containerView_->setFrame(centredContainerFrame());
}
