/*
 * Draws an elapsed time at fixed places over an optional background picture. setTimeSeconds splits
 * the count once and stores the parts, and drawRect only formats them.
 */
#include "camera/NXTimerRemaidView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"

NXTimerRemaidView::NXTimerRemaidView(const platform::Rect& frame) : Control(frame) {}

void NXTimerRemaidView::setBackgroundImageName(const std::string& name) {
    backgroundImage_ = platform::Image::imageNamed(name);
    // With a picture that cannot be loaded the view keeps its size, and drawRect still draws the
    // digits.
    if (backgroundImage_.isValid()) setFrameSize(backgroundImage_.size());
    setNeedsDisplay();
}

void NXTimerRemaidView::setTimeSeconds(std::uint32_t seconds) {
    // 3725 seconds become 1, 2 and 5. Hours are not wrapped at 24, so 100 hours show three digits.
    HH_ = seconds / 3600;
    MM_ = seconds % 3600 / 60;
    SS_ = seconds % 60;
    setNeedsDisplay();
}

std::string NXTimerRemaidView::digits(std::uint32_t value) {
    return (value <= 9 ? "0" : "") + std::to_string(value);
}

void NXTimerRemaidView::drawRect(platform::GraphicsContext& context, const platform::Rect&) {
    if (backgroundImage_.isValid()) context.drawImageAtPoint(backgroundImage_, {0, 0});
    const platform::TextAttributes attributes(platform::Font::boldSystemFont(20),
                                              platform::Color::whiteColor());
    const std::pair<std::uint32_t, double> parts[] = {{HH_, 14}, {MM_, 57}, {SS_, 99}};
    for (const auto& [value, x] : parts)
        context.drawTextAtPoint(platform::AttributedString(digits(value), attributes), {x, 22});
}
