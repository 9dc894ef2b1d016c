// NXButton: an image button whose title is drawn in a colour given as text, "r x g x b x a" with
// four numbers from 0 to 1 ("1.0x0.5x0x1" is orange). The downloader's start button. Main thread
// only.
#pragma once

#include <optional>
#include <string>

#include "controls/DNButton.h"
#include "platform/graphics/Color.h"

class NXButton : public DNButton {
public:
    explicit NXButton(const platform::Rect& frame = {});

    // The colour of a colour text; none unless it has exactly four parts.
    static std::optional<platform::Color> colorFromComponents(const std::string& text);

    const std::string& colorCompanets() const { return colorCompanets_; }
    // A text that is not a colour leaves the title's colour as it was.
    void setColorCompanets(const std::string& text);
    const std::string& customTitle() const { return customTitle_; }
    void setTitle(const std::string& title);

private:
    void applyTitle();

    std::string colorCompanets_ = "1.0x1.0x1.0x1.0";
    platform::Color titleColor_ = platform::Color::whiteColor();
    std::string customTitle_;
};
