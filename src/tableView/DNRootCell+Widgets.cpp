// The small building blocks of the file row: labels, track icons, track pop-ups and image buttons.
#include <algorithm>
#include <cmath>
#include <vector>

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
    // The fit comes after font and text because it measures them; it also replaces the provisional
    // 100 x 50 frame. Callers that set their own width still keep the height found here.
    label->sizeToFit();
    return label;
}

// An empty name gives an icon view without a picture, still 16 x 16.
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

// Size and look are a starting point: the row's own button helper replaces the frame and adds the
// pictures, and the toolbar adds titles.
std::shared_ptr<Button> DNCellImageButton() {
    auto button = std::make_shared<Button>(Rect(0, 0, 14, 12));
    button->setTitle("");
    button->setBordered(false);
    button->setButtonType(ButtonType::MomentaryChange);
    return button;
}

// Only the width changes: a 70 x 20 picture on a pill 96 wide becomes 96 x 20. A picture that is
// absent or already wide enough to match is left alone, so repeated calls do no further work.
void DNStretchPillPictures(Button& pill) {
    const double width = pill.frame().width();
    Image picture = pill.image();
    if (picture && picture.size().width != width) {
        picture.setSize({width, picture.size().height});
        pill.setImage(picture);
    }
    Image pressed = pill.alternateImage();
    if (pressed && pressed.size().width != width) {
        pressed.setSize({width, pressed.size().height});
        pill.setAlternateImage(pressed);
    }
}

void DNLayOutToolbarPills(const std::vector<Button*>& pills) {
    // The room is measured on the first pill's superview, so the pills must have been added to
    // their container before this call.
    if (pills.empty() || !pills.front()->superview()) return;
    double widths = 0;
    for (Button* pill : pills) {
        const double height = pill->frame().height();
        // The pill's height stands in for its two round ends. A title 62.3 wide on a pill 20 high
        // needs 82.3, rounded up to 83, which wins over a picture 70 wide; a short title leaves
        // the pill at 70.
        const double width = std::max(pill->image().size().width,
                                      std::ceil(pill->font().widthOfString(pill->title()) + height));
        pill->setFrameSize({width, height});
        // This must follow the new frame size, since the stretching reads the width from the
        // frame.
        DNStretchPillPictures(*pill);
        widths += width;
    }
    const double room = pills.front()->superview()->bounds().width();
    // The leftover room is shared between the pills. Widths of 70, 110 and 70 in 390 leave 140, so
    // the gap is 70 and the origins are 0, 140 and 320. A single pill has no gap, which also
    // avoids dividing by zero. Pills wider than the room together give a negative gap and overlap,
    // with the last one still ending at the right edge.
    const double gap = pills.size() > 1 ? (room - widths) / static_cast<double>(pills.size() - 1) : 0;
    double x = 0;
    for (Button* pill : pills) {
        pill->setFrameOrigin({x, pill->frame().minY()});
        x += pill->frame().width() + gap;
    }
}
