/*
 * Keeps one title field in place and, for a push or pop, adds a second that slides in while the
 * first slides out. When the animation ends, or a newer change cuts it short, animationDidEnd
 * makes the incoming field the current one, removes leftovers and tells the target. The back
 * button is created at the first change and stays disabled while titles move. Its click calls the
 * target's operation and then pops.
 */
#include "panels/NXNavigationBar.h"

#include <algorithm>

#include "controls/BundleImage.h"
#include "panels/NXLabelFitting.h"
#include "platform/graphics/Gradient.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/ViewAnimator.h"

using namespace platform;

namespace {

// The window frame's grey, behind the bar's white sheen.
const Color kWindowFrameColor = Color::lightGray();

Rect offsetBy(Rect rect, double dx) {
    rect.origin.x += dx;
    return rect;
}

}  // namespace

NXNavigationBar::NXNavigationBar(const Rect& frame) : View(frame) {
    makeInit();
}

std::string NXNavigationBar::topLevelTitle() {
    return localizedString("Output Profile Category");
}

Rect NXNavigationBar::titleFieldFrame() const {
    // As wide as the bar allows; beside the back button, narrower on both sides so that the
    // centred title stays clear of it.
    const Rect b = bounds();
    const bool besideButton = button_ && !button_->isHidden();
    // The margin is the same on both sides. In a bar 300 wide the title gets 292 points, or 180
    // beside the button (side 60); below 120 the width with the button stops at 0.
    const double side = kTitleMargin + (besideButton ? kBackButtonWidth : 0);
    return Rect(side, (b.size.height - 22) / 2, std::max(0.0, b.size.width - 2 * side), 22);
}

void NXNavigationBar::fitTitle(TextField& field) {
    NXFitLabelFont(field, Font::boldSystemFont(kTitleFontSize), kMinimumTitleFontSize);
}

std::shared_ptr<TextField> NXNavigationBar::makeTitleField(const std::string& title) const {
    auto field = TextField::labelWithString(title);
    field->setFrame(titleFieldFrame());
    field->setAlignment(TextAlignment::Center);
    field->setLineBreakMode(LineBreakMode::TruncateTail);
    fitTitle(*field);
    field->setTextColor(Color::darkGray());
    field->setDrawsBackground(false);
    field->setBordered(false);
    field->setBezeled(false);
    field->setEditable(false);
    return field;
}

void NXNavigationBar::makeInit() {
    // Both the constructor and awakeFromNib come here; the second call must not add another title.
    if (current_) return;
    current_ = makeTitleField(topLevelTitle());
    addSubview(current_);
}

void NXNavigationBar::createButtonIfNeed() {
    if (button_) return;
    button_ = std::make_shared<Button>(Rect(0, 2, kBackButtonWidth, 22));
    button_->setBordered(false);
    button_->setButtonType(ButtonType::MomentaryChange);
    button_->setImagePosition(ImagePosition::ImageOnly);
    button_->setImage(controls::bundleImageNamed("profile_back_nor.png"));
    button_->setAlternateImage(controls::bundleImageNamed("profile_back_down.png"));
    // shared_from_this needs an owning shared_ptr, which does not exist yet during construction;
    // this is why the button is made later, on demand.
    button_->setTarget(std::static_pointer_cast<NXNavigationBar>(shared_from_this()),
                       &NXNavigationBar::buttonClick);
    // Starts hidden and transparent, so that the first push has something to fade in from.
    button_->setHidden(true);
    button_->setAlphaValue(0);
    addSubview(button_);
}

void NXNavigationBar::setCurrentTitle(const std::string& title) {
    current_->setStringValue(title);
    // Fitting starts again from the full size, so a short title after a long one grows back.
    fitTitle(*current_);
}

void NXNavigationBar::animationWithTitle(const std::string& title, bool isPush) {
    if (isAnimating()) {
        animation_->stopAnimation();
        // Completes the running change at once. Should stopping also call didEnd, the second call
        // finds appear_ null and does nothing.
        animationDidEnd();
    }
    createButtonIfNeed();
    button_->setEnabled(false);
    // For a push the new title moves from 50 points right to its place and the old one ends 50
    // points left; a pop flips both signs.
    const double d = isPush ? kSlideDistance : -kSlideDistance;
    if (isPush) {
        button_->animator().setAlphaValue(1.0);
        button_->setHidden(false);
    } else {
        button_->animator().setAlphaValue(0);
        button_->setHidden(true);
    }

    // Must follow the show or hide above, because the frame depends on whether the button is
    // hidden.
    const Rect f = titleFieldFrame();
    appear_ = makeTitleField(title);
    addSubview(appear_);
    animation_ = std::make_shared<ViewAnimation>(std::vector<ViewAnimationEntry>{
        {appear_, offsetBy(f, d), f, ViewAnimationEffect::FadeIn},
        {current_, std::nullopt, offsetBy(current_->frame(), -d), ViewAnimationEffect::FadeOut},
    });
    animation_->setDuration(kTitleAnimationDuration);
    animation_->setAnimationBlockingMode(AnimationBlockingMode::Nonblocking);
    // The bar owns the animation and the animation owns this callback; a strong pointer here would
    // form a cycle and keep the bar alive.
    std::weak_ptr<View> weakSelf = weak_from_this();
    animation_->didEnd = [weakSelf](Animation&) {
        if (auto self = weakSelf.lock()) static_cast<NXNavigationBar&>(*self).animationDidEnd();
    };
    animation_->startAnimation();
}

void NXNavigationBar::animationDidEnd() {
    if (!appear_) return;
    // Keeps the bar alive to the end of the method even if the target lets go of it in its
    // callback.
    auto keep = shared_from_this();
    current_->removeFromSuperview();
    current_ = std::move(appear_);
    appear_ = nullptr;
    // Works on a copy, since removing views changes the list being walked.
    const auto subviews = this->subviews();
    for (const auto& view : subviews) {
        if (view != current_ && view != button_) view->removeFromSuperview();
    }
    // The new title ends in place and shown, also when a newer change cut its animation short.
    current_->setFrame(titleFieldFrame());
    // The bounds may have changed during the slide, so the font is fitted to the new frame.
    fitTitle(*current_);
    current_->setHidden(false);
    current_->setAlphaValue(1);
    if (auto target = target_.lock()) target->animationIsEnd(this);
    if (button_) button_->setEnabled(true);
}

void NXNavigationBar::buttonClick(Control*) {
    auto keep = shared_from_this();
    // Needs both a living target and a selector; the pop below happens either way.
    if (auto target = target_.lock(); target && selector_) ((*target).*selector_)(this);
    pop();
}

void NXNavigationBar::drawRect(GraphicsContext& context, const Rect& dirtyRect) {
    context.saveGraphicsState();
    context.fillRect(dirtyRect, kWindowFrameColor);
    const Rect b = bounds();
    const double h = b.size.height;
    // The sheen covers just the half from h/2 to h, leaving plain grey in the rest.
    Gradient(Color::whiteColor().withAlpha(0.8), Color::whiteColor().withAlpha(0.4))
        .drawInRect(context, Rect(b.origin.x, h / 2, b.size.width, h / 2), 270);
    context.restoreGraphicsState();
}
