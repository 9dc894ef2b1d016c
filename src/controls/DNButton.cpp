/*
 * Swaps the button's picture as the mouse enters and leaves, and runs an optional action at the
 * press, ahead of the base class's own handling.
 */
#include "controls/DNButton.h"

#include "controls/BundleImage.h"

DNButton::DNButton(const platform::Rect& frame) : Button(frame) {
    setButtonType(platform::ButtonType::MomentaryChange);
    normalImage_ = image();
    setupTrackArea();
}

void DNButton::setNormalImage(const platform::Image& image) {
    setImage(image);
    normalImage_ = image;
}

void DNButton::setHighlightImageName(const std::string& name) {
    highlightImageName_ = name;
    setHighlightImage(controls::bundleImageNamed(name));
}

void DNButton::setupTrackArea() {
    if (trackArea_) removeTrackingArea(trackArea_);
    auto area = std::make_shared<platform::TrackingArea>(
        bounds(), platform::TrackingMouseEnteredAndExited | platform::TrackingActiveAlways, this);
    // The raw pointer is taken before the move, which empties `area`; it is needed later to remove
    // this area when a new one replaces it.
    trackArea_ = area.get();
    addTrackingArea(std::move(area));
}

void DNButton::mouseEntered(const platform::Event&) {
    if (highlightImage_.isValid()) setImage(highlightImage_);
}

void DNButton::mouseExited(const platform::Event&) {
    if (normalImage_.isValid()) setImage(normalImage_);
}

void DNButton::mouseDown(const platform::Event& event) {
    if (isEnabled() && mouseDownAction_) {
        // Keeps a shared button alive if the action drops its last owner, because
        // Button::mouseDown still runs on it afterwards.
        auto keep = weak_from_this().lock();
        mouseDownAction_(this);
    }
    Button::mouseDown(event);
}
