// NXCategoryCell: the text cell of the profile chooser's category tables. It draws the category's
// icon on the left, the title, and a small arrow on the right that turns white on the selected
// row; group rows show their title only. A copy has its own copy of the icon. Main thread only.
#pragma once

#include <string>

#include "platform/graphics/BezierPath.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

class NXIPhoneTableView;

class NXCategoryCell {
public:
    static constexpr double kIconSide = 20;       // icons of this size are drawn as they are
    static constexpr double kOtherIconSide = 24;  // room given to any other icon, unscaled
    static constexpr double kIconMargin = 3;
    static constexpr double kArrowAreaWidth = 16;

    NXCategoryCell();

    const platform::Image& image() const { return image_; }
    void setImage(const platform::Image& image) { image_ = image; }
    // Whether the row being drawn is the table's selected row; recomputed at every draw.
    bool isSelected() const { return isSelected_; }
    void setSelected(bool selected) { isSelected_ = selected; }

    const std::string& stringValue() const { return title_; }
    void setStringValue(const std::string& title) { title_ = title; }
    const platform::Font& font() const { return font_; }
    void setFont(const platform::Font& font) { font_ = font; }
    platform::Color textColor() const { return textColor_; }
    void setTextColor(platform::Color color) { textColor_ = color; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
    platform::Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(platform::Color color) { backgroundColor_ = color; }

    // The title's size, widened by the icon and its margin when there is an icon.
    platform::Size cellSize() const;
    // The title's rectangle in `bounds`: 3 points in, centred vertically.
    platform::Rect titleRectForBounds(const platform::Rect& bounds) const;
    // The right-pointing triangle filling `rect`.
    static platform::BezierPath arrowPathForRect(const platform::Rect& rect);

    // Draws the cell for the row at `frame` of `table`.
    void drawWithFrame(platform::GraphicsContext& context, const platform::Rect& frame,
                       NXIPhoneTableView& table);
    // The title alone, in the title rectangle moved a further 5 points in.
    void drawInteriorWithFrame(platform::GraphicsContext& context, const platform::Rect& frame) const;

private:
    void drawIcon(platform::GraphicsContext& context, platform::Rect& frame, bool flipped) const;
    platform::AttributedString attributedTitle() const;

    platform::Image image_;
    bool isSelected_ = false;
    std::string title_;
    platform::Font font_ = platform::Font::systemFont(13);
    platform::Color textColor_ = platform::Color::black();
    bool drawsBackground_ = false;
    platform::Color backgroundColor_ = platform::Color::whiteColor();
};
