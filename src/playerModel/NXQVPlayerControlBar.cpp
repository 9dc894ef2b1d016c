/*
 * Builds the full-screen control strip and wires it straight to the playback view: each button and
 * slider calls one of that view's action methods, and nothing is handled here. The bar holds no
 * playback state either; its owner tells it through setPaused() which picture the first button
 * shows. initControlSence() has to run before the controls exist.
 */
#include "playerModel/NXQVPlayerControlBar.h"

#include "controls/BundleImage.h"
#include "controls/DNButton.h"
#include "controls/NXSlider.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"
#include "playerModel/NXQVPlayerView.h"

namespace {

void setImages(DNButton& button, const std::string& normal, const std::string& pressed) {
    button.setNormalImage(controls::bundleImageNamed(normal + ".png"));
    button.setAlternateImage(controls::bundleImageNamed(pressed + ".png"));
}

}  // namespace

NXQVPlayerControlBar::NXQVPlayerControlBar(const platform::Rect& frame) : View(frame) {}

// Call it once: a second call would add another set of controls over the first, since none are
// removed.
void NXQVPlayerControlBar::initControlSence(const std::shared_ptr<NXQVPlayerView>& target) {
    const double width = bounds().width(), height = bounds().height();
    auto button = [&](double x, const std::string& toolTip, void (NXQVPlayerView::*action)(platform::Control*)) {
        // The buttons are squares as wide as the bar is high. They start at 6 and 27, so they stay
        // apart up to a height of 21.
        auto made = std::make_shared<DNButton>(platform::Rect(x, 0, height, height));
        made->setImagePosition(platform::ImagePosition::ImageOnly);
        made->setBordered(false);
        made->setToolTip(platform::localizedString(toolTip));
        made->setTarget(target, action);
        addSubview(made);
        return made;
    };
    pauseButton_ = button(6, "Pause or continue the preview", &NXQVPlayerView::onPauseAndPlayChange);
    exitButton_ = button(27, "Leave full screen", &NXQVPlayerView::onExitFullScreen);
    setImages(*exitButton_, "right_fullscreen_exit", "right_fullscreen_exit_down");
    setPaused(false);

    // In a bar 600 wide this slider spans 50 to 550 and the volume slider 556 to 594. When the bar
    // widens, this one stretches and the volume slider keeps its distance from the right edge.
    durationSlider_ = std::make_shared<NXSlider>(platform::Rect(50, 0, width - 100, height));
    durationSlider_->setFillColor(platform::Color::rgb(1, 1, 0));
    durationSlider_->setMinValue(0);
    durationSlider_->setAutoresizingMask(platform::ViewWidthSizable);
    durationSlider_->setTarget(target, &NXQVPlayerView::onDurationValueChange);
    addSubview(durationSlider_);

    volumeSlider_ = std::make_shared<NXSlider>(platform::Rect(width - 44, 0, 38, height));
    volumeSlider_->setMinValue(0);
    volumeSlider_->setMaxValue(100);
    volumeSlider_->setAutoresizingMask(platform::ViewMinXMargin);
    volumeSlider_->setToolTip(platform::localizedString("Volume"));
    volumeSlider_->setTarget(target, &NXQVPlayerView::onVolumeValueChange);
    addSubview(volumeSlider_);
}

void NXQVPlayerControlBar::setPaused(bool paused) {
    // Before initControlSence() there is no button to change, so the call does nothing.
    if (!pauseButton_) return;
    if (paused)
        setImages(*pauseButton_, "right_continue", "right_continue_down");
    else
        setImages(*pauseButton_, "right_pause", "right_pause_down");
}

void NXQVPlayerControlBar::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    context.fillRect(dirtyRect, platform::Color::rgb(0.1, 0.1, 0.1, 0.85));
}
