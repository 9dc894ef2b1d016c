// NXNavigationBar: the title bar over each side of the profile chooser. It shows one centred title
// and, on the left side, a back button while a second level is open. Pushing a title slides it in
// from the right while the old one slides out to the left, both fading; popping does the reverse.
// The bar tells its target when the back button is pressed and when each title animation has
// ended. Main thread only; hold it by shared_ptr.
#pragma once

#include <memory>
#include <string>

#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"
#include "platform/kit/ViewAnimation.h"

class NXNavigationBar;

// What the bar's target hears. The back operation is any operation of the target taking the bar.
class NXNavigationBarTarget {
public:
    virtual ~NXNavigationBarTarget() = default;
    // After every push or pop animation.
    virtual void animationIsEnd(NXNavigationBar* bar) = 0;
};

class NXNavigationBar : public platform::View {
public:
    using Selector = void (NXNavigationBarTarget::*)(NXNavigationBar*);

    static constexpr double kSlideDistance = 50;
    static constexpr double kTitleAnimationDuration = 0.25;
    static constexpr double kBackButtonWidth = 56;
    static constexpr double kTitleFontSize = 13;
    static constexpr double kMinimumTitleFontSize = 10;

    explicit NXNavigationBar(const platform::Rect& frame = {});

    // The title of the top level, localized.
    static std::string topLevelTitle();

    void pushWithTitle(const std::string& title) { animationWithTitle(title, true); }
    void popWithTitle(const std::string& title) { animationWithTitle(title, false); }
    // Back to the top level's title.
    void pop() { popWithTitle(topLevelTitle()); }
    // At once, without animation and without touching the back button.
    void setCurrentTitle(const std::string& title);
    // Slides `title` in (from the right for a push) and shows or hides the back button. A change
    // started while another still runs first completes the running one.
    void animationWithTitle(const std::string& title, bool isPush);

    std::shared_ptr<NXNavigationBarTarget> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<NXNavigationBarTarget> target) { target_ = std::move(target); }
    Selector selector() const { return selector_; }
    void setSelector(Selector selector) { selector_ = selector; }

    // The back button's action: the target's operation first, then a pop.
    void buttonClick(platform::Control* sender);
    void animationDidEnd();

    platform::Button* backButton() const { return button_.get(); }
    platform::TextField* currentTitleField() const { return current_.get(); }
    // The incoming title while an animation runs, else null.
    platform::TextField* appearingTitleField() const { return appear_.get(); }
    bool isAnimating() const { return animation_ && animation_->isAnimating(); }

    // Where a title field sits for the current bounds and back button: the title's font shrinks
    // (down to kMinimumTitleFontSize) where a long title would not fit it.
    platform::Rect titleFieldFrame() const;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void awakeFromNib() { makeInit(); }

private:
    static constexpr double kTitleMargin = 4;

    static void fitTitle(platform::TextField& field);
    void makeInit();
    void createButtonIfNeed();
    std::shared_ptr<platform::TextField> makeTitleField(const std::string& title) const;

    std::shared_ptr<platform::Button> button_;
    std::shared_ptr<platform::TextField> current_;
    std::shared_ptr<platform::TextField> appear_;
    std::weak_ptr<NXNavigationBarTarget> target_;
    Selector selector_ = nullptr;
    std::shared_ptr<platform::ViewAnimation> animation_;
};
