/*
 * Builds translated controls and then adjusts their frames to the translated text. The fitting
 * functions share one method: remember the frame, let sizeToFit measure the need, then set a frame
 * that keeps the old position or edge and takes the larger width.
 */
#include "controls/LayoutControls.h"

#include <algorithm>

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

void fitLabelColumn(const std::vector<std::pair<platform::TextField*, platform::View*>>& rows) {
    double width = 0;
    // The first pass only measures: each label gets its old frame back, because the second pass
    // needs the old right edge to work out the gap.
    for (const auto& [label, control] : rows) {
        const platform::Rect was = label->frame();
        label->sizeToFit();
        width = std::max({width, was.width(), label->frame().width()});
        label->setFrame(was);
    }
    for (const auto& [label, control] : rows) {
        const platform::Rect was = label->frame();
        label->setFrame(platform::Rect(was.minX(), was.minY(), width, was.height()));
        const platform::Rect field = control->frame();
        const double gap = std::max(0.0, field.minX() - was.maxX());
        // A label at 10, 80 wide, with its control from 98 to 298 has a gap of 8. If the column
        // grows to 110, the control starts at 128 and shrinks to 170 wide. It does not move left
        // of its old start.
        const double left = std::max(field.minX(), was.minX() + width + gap);
        control->setFrame(platform::Rect(left, field.minY(), field.maxX() - left, field.height()));
    }
}

double widenToFit(platform::Button& button, double minimumWidth) {
    const platform::Rect frame = button.frame();
    button.sizeToFit();
    const double width = std::max(minimumWidth, button.frame().width());
    // sizeToFit may change the height as well, so the old origin and height are put back.
    button.setFrame(platform::Rect(frame.minX(), frame.minY(), width, frame.height()));
    return width;
}

void widenToFitItems(platform::PopUpButton& popUp) {
    const platform::Size was = popUp.frame().size;
    popUp.sizeToFit();
    popUp.setFrameSize({std::max(was.width, popUp.frame().width()), was.height});
}

void fitButtonsFromRight(const std::vector<platform::Button*>& buttons) {
    if (buttons.empty()) return;
    // Gaps are taken before any button is resized, since the loop below changes the frames they
    // come from. Overlapping buttons count as a gap of 0.
    std::vector<double> gaps;
    for (size_t i = 0; i + 1 < buttons.size(); ++i)
        gaps.push_back(std::max(0.0, buttons[i]->frame().minX() - buttons[i + 1]->frame().maxX()));
    double right = buttons.front()->frame().maxX();
    for (size_t i = 0; i < buttons.size(); ++i) {
        const double width = widenToFit(*buttons[i], buttons[i]->frame().width());
        // Take buttons at 200 to 280 and 110 to 190, a gap of 10. If the first needs 100, it moves
        // to 180 to 280, and the second, still 80 wide, ends at 170 and starts at 90.
        buttons[i]->setFrameOrigin({right - width, buttons[i]->frame().minY()});
        if (i < gaps.size()) right -= width + gaps[i];
    }
}
