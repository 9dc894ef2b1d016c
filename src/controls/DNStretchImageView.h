// DNStretchImageView: repeats its image side by side from the left edge across its width, each
// copy at the image's own size; the last copy may run past the right edge. Main thread only.
#pragma once

#include "platform/kit/ImageView.h"

class DNStretchImageView : public platform::ImageView {
public:
    explicit DNStretchImageView(const platform::Rect& frame = {}) : ImageView(frame) {}

    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
