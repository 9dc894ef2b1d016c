// NXSwitch: a small on/off view. In the image style (0) it shows one of the bundle images
// "NXSwitchON.png", "NXSwitchOFF.png" and "NXSwitchDisabled.png" and flips on a click, then tells
// its target; it starts off and disabled. In the text style (any other) it shows a green "On" or
// a black "Off" label and ignores clicks and enabling. The DVD source row uses one. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/kit/TextField.h"
#include "platform/kit/View.h"

class NXSwitch : public platform::View {
public:
    static constexpr int kLabelTag = 125;

    explicit NXSwitch(const platform::Rect& frame = {}, std::uint32_t switchStyle = 0);

    void setOn(bool on);
    bool isOn() const { return onFlag_; }
    // Image style only.
    void setEnable(bool enable);
    bool enable() const { return enable_; }
    std::uint32_t style() const { return style_; }

    // The action runs only while `target` lives.
    template <class T>
    void setTarget(const std::shared_ptr<T>& target, void (T::*action)(NXSwitch*)) {
        std::weak_ptr<T> weak = target;
        action_ = [weak, action](NXSwitch* sender) {
            if (auto t = weak.lock()) (t.get()->*action)(sender);
        };
    }
    void clearTarget() { action_ = nullptr; }

    // The image drawn now: the disabled one whatever the state, else by the state.
    const platform::Image& currentImage() const;
    platform::TextField* label() const { return label_.get(); }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
    void mouseDown(const platform::Event& event) override;

private:
    void setup(std::uint32_t style);
    void updateLabel();

    bool onFlag_ = false;
    platform::Image offImage_;
    platform::Image onImage_;
    platform::Image offDisImage_;
    std::function<void(NXSwitch*)> action_;
    bool enable_ = false;
    std::uint32_t style_ = 0;
    std::shared_ptr<platform::TextField> label_;
};
