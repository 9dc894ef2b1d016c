/*
 * Runs a two-state view whose style is fixed at construction. With style 0 the state lives in
 * flags that drawRect turns into a picture; with any other style each state change is pushed into
 * a label subview and drawRect paints nothing.
 */
#include "controls/NXSwitch.h"

#include "controls/BundleImage.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/kit/LocalizedStrings.h"

NXSwitch::NXSwitch(const platform::Rect& frame, std::uint32_t switchStyle) : View(frame) {
    setup(switchStyle);
}

void NXSwitch::setup(std::uint32_t style) {
    if (style == 0) {
        onImage_ = controls::bundleImageNamed("NXSwitchON.png");
        offImage_ = controls::bundleImageNamed("NXSwitchOFF.png");
        offDisImage_ = controls::bundleImageNamed("NXSwitchDisabled.png");
    } else {
        auto label = std::make_shared<platform::TextField>(platform::Rect());
        label->setDrawsBackground(false);
        label->setEditable(false);
        label->setBordered(false);
        label->setBezeled(false);
        label->setFont(platform::Font::boldSystemFont(11));
        label->setStringValue(platform::localizedString("Off"));
        label->sizeToFit();
        const double h = label->frame().height();
        // Centres the label for the frame given at construction: a height of 20 and a label of 14
        // put it at y = 3.
        label->setFrameOrigin({0, (frame().height() - h) * 0.5});
        label->setTag(kLabelTag);
        label_ = label;
        addSubview(label);
    }
    style_ = style;
}

void NXSwitch::setOn(bool on) {
    onFlag_ = on;
    if (style_ == 0)
        setNeedsDisplay(true);
    else
        updateLabel();
}

void NXSwitch::updateLabel() {
    if (!label_) return;
    label_->setTextColor(onFlag_ ? platform::Color::greenColor() : platform::Color::black());
    label_->setStringValue(platform::localizedString(onFlag_ ? "On" : "Off"));
}

void NXSwitch::setEnable(bool enable) {
    if (style_ != 0) return;
    enable_ = enable;
    setNeedsDisplay(true);
}

const platform::Image& NXSwitch::currentImage() const {
    // Being disabled hides the state without losing it: setOn(true) on a disabled switch shows the
    // on image once it is enabled.
    if (!enable_) return offDisImage_;
    return onFlag_ ? onImage_ : offImage_;
}

void NXSwitch::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    if (style_ != 0) return;
    context.drawImage(currentImage(), bounds(), {}, platform::CompositeOperation::SourceOver, 1.0);
}

void NXSwitch::mouseDown(const platform::Event& event) {
    // Holds the switch until the handler returns, since the action may drop the last other
    // reference to it.
    auto keep = weak_from_this().lock();
    if (style_ == 0 && enable_) {
        // The flip comes first, so the target already reads the new state from isOn().
        setOn(!isOn());
        if (action_) action_(this);
    }
    View::mouseDown(event);
}
