// DNImageWatermarkView: shows an image watermark where it will appear in the output: the picture
// stretched into the selection rectangle with the chosen transparency, moved and resized like any
// area selection. The owner (the video editor) turns the rectangle into picture pixels.
//
// When the view changes size the rectangle is scaled with it, so the place the user chose stays
// the same part of the picture, also after the view passed through an empty size; a view that
// never had area yet puts it at the default place (60 x 40 at the left edge, its top 20 below
// the view's top). Main thread only.
#pragma once

#include <optional>

#include "Utilities/AreaSelect/DNAreaSelector.h"
#include "Utilities/AreaSelect/DNWatermarkCenterCell.h"
#include "platform/graphics/Image.h"

class DNImageWatermarkView : public DNAreaSelector {
public:
    explicit DNImageWatermarkView(const platform::Rect& frame = {});

    DNDragCellClass classOfCenterDragArea() const override { return &DNWatermarkCenterCell::make; }
    void setFrameSize(platform::Size size) override;
    void setSelectionArea(const platform::Rect& area) override;

    const platform::Image& image() const { return image_; }
    // An invalid image shows nothing.
    void setImage(const platform::Image& image);
    // Percent, 0 opaque to 100 invisible; shown at the next redraw.
    float transparency() const { return transparency_; }
    void setTransparency(float percent) { transparency_ = percent; }

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

    static platform::Rect defaultSelectionForHeight(double height) { return {0, height - 60, 60, 40}; }

private:
    platform::Image image_;
    // The rectangle as fractions of the last size that had area.
    std::optional<platform::Rect> placeFraction_;
    float transparency_ = 0;
};
