#include "controls/LayoutControls.h"

#include "platform/kit/LocalizedStrings.h"

std::shared_ptr<platform::TextField> localizedLabel(const std::string& text, const platform::Rect& frame) {
    auto field = platform::TextField::labelWithString(platform::localizedString(text));
    field->setFrame(frame);
    return field;
}

std::shared_ptr<platform::Button> localizedCheckBox(const std::string& title, const platform::Rect& frame) {
    auto box = std::make_shared<platform::Button>(frame);
    box->setButtonType(platform::ButtonType::Switch);
    box->setTitle(platform::localizedString(title));
    return box;
}

std::shared_ptr<DNButton> borderlessImageButton(const platform::Rect& frame) {
    auto button = std::make_shared<DNButton>(frame);
    button->setBordered(false);
    button->setImagePosition(platform::ImagePosition::ImageOnly);
    return button;
}
