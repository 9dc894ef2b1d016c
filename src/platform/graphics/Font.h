// platform::Font: a family, a size in points and a weight. One point is one pixel at scale 1,
// whatever the screen's resolution. Measuring needs the graphical application (GuiApplication).
#pragma once

#include <string>

#include "platform/graphics/Geometry.h"

namespace platform {

class Font {
public:
    Font() = default;
    Font(std::string family, double pointSize, bool bold = false);

    // The desktop's interface font at the given size.
    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);

    const std::string& family() const { return family_; }  // empty = the interface font
    double pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    Font withSize(double pointSize) const { return Font(family_, pointSize, bold_); }
    Font withBold(bool bold) const { return Font(family_, pointSize_, bold); }

    // Extent of a single line of text (line breaks are not honoured; use AttributedString).
    Size sizeOfString(const std::string& text) const;
    double widthOfString(const std::string& text) const { return sizeOfString(text).width; }
    double ascender() const;
    double descender() const;  // negative: below the baseline
    double lineHeight() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string family_;
    double pointSize_ = 12;
    bool bold_ = false;
};

}  // namespace platform
