// Controls as the program's layout files make them: a label and a check box with their texts
// translated, and a borderless image button, each at its place.
#pragma once

#include <memory>
#include <string>

#include "controls/DNButton.h"
#include "platform/graphics/Geometry.h"
#include "platform/kit/Button.h"
#include "platform/kit/TextField.h"

std::shared_ptr<platform::TextField> localizedLabel(const std::string& text, const platform::Rect& frame);
std::shared_ptr<platform::Button> localizedCheckBox(const std::string& title, const platform::Rect& frame);
std::shared_ptr<DNButton> borderlessImageButton(const platform::Rect& frame);
