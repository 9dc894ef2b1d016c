// DNEffectImageView: the thumbnail picture of a row. It shows any picture given to it fitted
// on black at the view's own size, with a white gloss over the upper part, and dark grey while it
// has none. Main thread only.
#pragma once

#include <memory>

#include "Utilities/Image/DNImage.h"
#include "platform/kit/ImageView.h"

class DNEffectImageView : public platform::ImageView {
public:
    using ImageView::ImageView;

    // Shows the composed picture of the current bounds size, not `image` itself; an invalid image
    // clears the view.
    void setImage(const platform::Image& image);
    // `image` fitted into width x height (whole points) and centred on `backgroundColor`, glossed.
    // Null for an invalid image or a size without area.
    static std::shared_ptr<DNImage> addEffect_displaySize_backgroundColor(const platform::Image& image,
                                                                          platform::Size size,
                                                                          platform::Color backgroundColor);

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
