// Controls as the program's layout files make them: a label and a check box with their texts
// translated, and a borderless image button, each at its place.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controls/DNButton.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Button.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"

std::shared_ptr<platform::TextField> localizedLabel(const std::string& text, const platform::Rect& frame);
std::shared_ptr<platform::Button> localizedCheckBox(const std::string& title, const platform::Rect& frame);
std::shared_ptr<DNButton> borderlessImageButton(const platform::Rect& frame);

// Labels in a column, each before the control it names on its row: the column as wide as its widest
// label needs in the language shown but no narrower than the labels' frames, and each control
// keeping its distance to the column and its right edge.
void fitLabelColumn(const std::vector<std::pair<platform::TextField*, platform::View*>>& rows);
inline void fitLabelBeforeControl(platform::TextField& label, platform::View& control) {
    fitLabelColumn({{&label, &control}});
}
// Makes the button as wide as its title needs, and at least `minimumWidth`, keeping its origin and
// height; answers the width.
double widenToFit(platform::Button& button, double minimumWidth);
// Widens a pop-up so that its widest item shows whole; it keeps its height and never narrows.
void widenToFitItems(platform::PopUpButton& popUp);
// Buttons along a row, rightmost first, each as wide as its title needs but no narrower than its
// frame: the first keeps its right edge and the others follow it leftwards, keeping the gaps they
// had.
void fitButtonsFromRight(const std::vector<platform::Button*>& buttons);
