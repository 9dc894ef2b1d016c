/*
 * Turns text, font and colour into a picture and hands it to the inherited setImage, so text goes
 * through the same display path as an image watermark. The three setters here store their value
 * and then render again through updateContextImage; setText may also resize the rectangle first.
 */
#include "Utilities/AreaSelect/DNWatermarkView.h"

#include <cmath>
#include <exception>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"

using platform::Rect;

DNWatermarkView::DNWatermarkView(const Rect& frame) : DNImageWatermarkView(frame) {}

void DNWatermarkView::setText(const std::optional<std::string>& text) {
    const bool hadText = text_.has_value();
    text_ = text;
    // Only the absence of a previous text is tested, so clearing the text and setting one again
    // resizes the rectangle.
    if (!hadText) calculateStringRect(text_);
    updateContextImage();
}

void DNWatermarkView::setTextFont(const std::optional<platform::Font>& font) {
    textFont_ = font ? font->withSize(144) : platform::Font::boldSystemFont(144);
    updateContextImage();
}

void DNWatermarkView::setTextColor(platform::Color color) {
    textColor_ = color;
    updateContextImage();
}

void DNWatermarkView::calculateStringRect(const std::optional<std::string>& text) {
    if (!text) return;
    const platform::Size size =
        platform::AttributedString(*text, platform::TextAttributes(platform::Font::systemFont(52))).size();
    const Rect wanted(selectionArea().origin, size);
    // In a view 200 wide, a text 100 wide starting at 150 gets a rectangle only 50 wide.
    setSelectionArea(wanted.intersection(bounds()));
}

void DNWatermarkView::updateContextImage() {
    if (!text_) {
        setImage({});
        return;
    }
    try {
        const platform::AttributedString string(*text_, platform::TextAttributes(textFont_, textColor_));
        const platform::Size size = string.size();
        // The negated form also clears the image when a size is NaN.
        if (!(size.width >= 1 && size.height >= 1)) {
            setImage({});
            return;
        }
        const platform::Size whole{std::ceil(size.width), std::ceil(size.height)};
        setImage(platform::Image::drawn(whole, [&](platform::GraphicsContext& context) {
            context.drawTextAtPoint(string, {0, 0});
        }));
    } catch (const std::exception&) {
        setImage({});
    }
}
