// DNWatermarkView: the watermark placement view of the video editor for both kinds: an image
// watermark is handed over as an image, a text watermark as text, font and colour, which the view
// renders at 144 points into the image it shows stretched into the rectangle (so the rectangle,
// not the font size, decides how large the text looks). The first text sizes the rectangle to
// the text at 52 points; later texts, fonts and colours keep the rectangle the user made.
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Utilities/AreaSelect/DNImageWatermarkView.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

class DNWatermarkView : public DNImageWatermarkView {
public:
    explicit DNWatermarkView(const platform::Rect& frame = {});

    // Nothing clears the text and the image.
    void setText(const std::optional<std::string>& text);
    const std::optional<std::string>& text() const { return text_; }
    // Keeps the face at 144 points; nothing gives the bold system font.
    void setTextFont(const std::optional<platform::Font>& font);
    const platform::Font& textFont() const { return textFont_; }
    void setTextColor(platform::Color color);
    platform::Color textColor() const { return textColor_; }

    // The rectangle keeps its origin and takes the size of the text in the 52-point system font,
    // within the bounds. Nothing for no text.
    void calculateStringRect(const std::optional<std::string>& text);
    // Renders the text into the watermark image (no text or no area clears it).
    void updateContextImage();

private:
    std::optional<std::string> text_;
    platform::Font textFont_ = platform::Font::boldSystemFont(144);
    platform::Color textColor_ = platform::Color::lightGray();
};
