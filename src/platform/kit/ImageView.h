// platform::ImageView: shows one image, scaled and aligned inside its bounds. Main thread only.
#pragma once

#include "platform/graphics/Image.h"
#include "platform/kit/Control.h"

namespace platform {

// The two proportional modes keep the image's shape and differ for images smaller than the box;
// AxesIndependently fills the box and may distort, and None keeps the image's own size.
enum class ImageScaling {
    ProportionallyDown = 0,
    AxesIndependently = 1,
    None = 2,
    ProportionallyUpOrDown = 3
};
// The sides not named stay centred: Top is centred across, Left is centred up and down.
enum class ImageAlignment {
    Center = 0,
    Top = 1,
    TopLeft = 2,
    TopRight = 3,
    Left = 4,
    Bottom = 5,
    BottomLeft = 6,
    BottomRight = 7,
    Right = 8
};
// Drawing tells None from the rest and no further: every other style gets the same thin grey line.
enum class ImageFrameStyle { None = 0, Photo = 1, GrayBezel = 2, Groove = 3, Button = 4 };

class ImageView : public Control {
public:
    explicit ImageView(const Rect& frame = {});

    const Image& image() const { return image_; }
    void setImage(const Image& image);
    ImageScaling imageScaling() const { return scaling_; }
    void setImageScaling(ImageScaling scaling);
    ImageAlignment imageAlignment() const { return alignment_; }
    void setImageAlignment(ImageAlignment alignment);
    ImageFrameStyle imageFrameStyle() const { return frameStyle_; }
    void setImageFrameStyle(ImageFrameStyle style);

    // Where an image of `imageSize` lands in `box`; `flipped` tells which way "top" is.
    static Rect imageRect(Size imageSize, const Rect& box, ImageScaling scaling, ImageAlignment alignment,
                          bool flipped);

    void drawRect(GraphicsContext& context, const Rect& dirtyRect) override;

private:
    // While this is empty, drawing stops after the border.
    Image image_;
    ImageScaling scaling_ = ImageScaling::ProportionallyDown;
    ImageAlignment alignment_ = ImageAlignment::Center;
    ImageFrameStyle frameStyle_ = ImageFrameStyle::None;
};

}  // namespace platform
