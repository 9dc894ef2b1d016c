// The small building blocks of the file row: labels, track icons, track pop-ups and image buttons.
#include "controls/BundleImage.h"
#include "tableView/DNRootCell.h"

using namespace platform;

namespace {

// The system font at the size of small controls.
Font smallControlFont() {
    return Font::systemFont(11);
}

}  // namespace

std::shared_ptr<TextField> DNCellLabel(const std::string& text) {
    auto label = std::make_shared<TextField>(Rect(0, 0, 100, 50));
    label->setEditable(false);
    label->setBordered(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    label->setBackgroundColor(Color::clear());
    label->setFont(smallControlFont());
    if (!text.empty()) label->setStringValue(text);
    label->sizeToFit();
    return label;
}

std::shared_ptr<ImageView> DNCellIconView(const std::string& imageName) {
    auto icon = std::make_shared<ImageView>(Rect(0, 0, 16, 16));
    icon->setImageFrameStyle(ImageFrameStyle::None);
    if (!imageName.empty()) icon->setImage(controls::bundleImageNamed(imageName));
    return icon;
}

std::shared_ptr<PopUpButton> DNCellTrackPopUp() {
    auto popUp = std::make_shared<PopUpButton>(Rect(0, 0, 180, 15), false);
    popUp->setControlSize(ControlSize::Mini);
    popUp->setFont(smallControlFont());
    popUp->setAutoresizingMask(ViewWidthSizable);
    popUp->setAlignment(TextAlignment::Left);
    return popUp;
}

std::shared_ptr<Button> DNCellImageButton() {
    auto button = std::make_shared<Button>(Rect(0, 0, 14, 12));
    button->setTitle("");
    button->setBordered(false);
    button->setButtonType(ButtonType::MomentaryChange);
    return button;
}
