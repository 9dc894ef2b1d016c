// DNMidStretchImageView: draws its image as a three-part bar: the left and right 60 points of the
// image stay 60 points wide at the view's ends and the middle stretches between them. Main thread.
#pragma once

#include "platform/kit/ImageView.h"

class DNMidStretchImageView : public platform::ImageView {
public:
    explicit DNMidStretchImageView(const platform::Rect& frame = {}) : ImageView(frame) {}

    static constexpr double kEndWidth = 60;

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
