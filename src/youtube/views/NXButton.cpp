/*
 * Colours a button's title from a text of four numbers joined by "x". setTitle and
 * setColorCompanets store their part and rebuild the title through applyTitle, so they can be
 * called in either order.
 */
#include "youtube/views/NXButton.h"

#include <cstdlib>
#include <vector>

#include "platform/graphics/AttributedString.h"

NXButton::NXButton(const platform::Rect& frame) : DNButton(frame) {}

std::optional<platform::Color> NXButton::colorFromComponents(const std::string& text) {
    std::vector<double> parts;
    std::size_t start = 0;
    while (true) {
        // Splitting first keeps strtod from reading "0x1" as hexadecimal: "1x0.5x0x1" gives 1,
        // 0.5, 0 and 1.
        const std::size_t x = text.find('x', start);
        const std::string part = text.substr(start, x == std::string::npos ? std::string::npos : x - start);
        parts.push_back(std::strtod(part.c_str(), nullptr));
        if (x == std::string::npos) break;
        start = x + 1;
    }
    if (parts.size() != 4) return std::nullopt;
    return platform::Color::rgb(parts[0], parts[1], parts[2], parts[3]);
}

void NXButton::setColorCompanets(const std::string& text) {
    colorCompanets_ = text;
    // Without exactly four parts the previous colour stays.
    if (const auto color = colorFromComponents(text)) {
        titleColor_ = *color;
        applyTitle();
    }
}

void NXButton::setTitle(const std::string& title) {
    customTitle_ = title;
    applyTitle();
}

void NXButton::applyTitle() {
    platform::AttributedString text(customTitle_, platform::TextAttributes(font(), titleColor_));
    text.setAlignment(platform::TextAlignment::Center);
    setAttributedTitle(text);
}
