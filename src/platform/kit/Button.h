// platform::Button: push buttons, check boxes, radio buttons and image buttons, drawn by the kit.
// A click (press and release inside) moves the state on as the button type says and sends the
// action. Subclasses that draw themselves override drawRect or the drawing steps. Main thread.
#pragma once

#include <string>

#include "platform/graphics/Image.h"
#include "platform/kit/Control.h"

namespace platform {

enum class ButtonType {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,  // check box
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

enum class BezelStyle {
    Rounded = 1,
    RegularSquare = 2,
    ShadowlessSquare = 6,
    SmallSquare = 10,
    TexturedRounded = 11,
    Recessed = 13,
    Inline = 15
};

enum class ImagePosition {
    NoImage = 0,
    ImageOnly = 1,
    ImageLeft = 2,
    ImageRight = 3,
    ImageBelow = 4,
    ImageAbove = 5,
    ImageOverlaps = 6
};

class Button : public Control {
public:
    explicit Button(const Rect& frame = {});
    // A push button of a sheet or panel: the title in the user's language, an optional key
    // equivalent ("\r" for the default button, "\x1b" for Cancel), as wide as its title needs
    // but no narrower than the minimum width, and of the given height.
    static std::shared_ptr<Button> pushButton(const std::string& title, const std::string& keyEquivalent,
                                              double minimumWidth, double height);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::string& alternateTitle() const { return alternateTitle_; }
    void setAlternateTitle(const std::string& title);
    // A title with its own fonts and colours; empty to use the plain title.
    const AttributedString& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(const AttributedString& title);
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    const Image& alternateImage() const { return alternateImage_; }
    void setAlternateImage(const Image& image);
    ImagePosition imagePosition() const { return imagePosition_; }
    void setImagePosition(ImagePosition position);

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const { return bezelStyle_; }
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return bordered_; }
    void setBordered(bool bordered);
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool transparent);
    bool allowsMixedState() const { return allowsMixedState_; }
    void setAllowsMixedState(bool allows) { allowsMixedState_ = allows; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(const std::string& key) { keyEquivalent_ = key; }

    // The state a click moves to: on and off alternate (with mixed after off when allowed) for
    // check boxes and toggles; radio buttons go on; momentary buttons keep their state.
    int nextState() const;
    void setNextState() { setState(nextState()); }
    // A click from code: moves the state on and sends the action, when enabled.
    virtual void performClick();

    void sizeToFit() override;
    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;

protected:
    // The drawing steps drawRect takes in turn.
    virtual void drawBezel(GraphicsContext& context, const Rect& rect);
    virtual void drawImage(GraphicsContext& context, const Image& image, const Rect& rect);
    virtual void drawTitle(GraphicsContext& context, const AttributedString& title, const Rect& rect);
    // What shows now: the alternate image and title when on (toggles) or pressed (momentary change).
    const Image& shownImage() const;
    AttributedString shownTitle() const;
    bool showsAlternate() const;

private:
    std::string title_;
    std::string alternateTitle_;
    AttributedString attributedTitle_;
    Image image_;
    Image alternateImage_;
    ImagePosition imagePosition_ = ImagePosition::NoImage;
    ButtonType type_ = ButtonType::MomentaryPushIn;
    BezelStyle bezelStyle_ = BezelStyle::Rounded;
    bool bordered_ = true;
    bool transparent_ = false;
    bool allowsMixedState_ = false;
    std::string keyEquivalent_;
    bool tracking_ = false;
};

}  // namespace platform
