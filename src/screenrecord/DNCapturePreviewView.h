// DNCapturePreviewView: the live picture of a capture, fitted into the view on black. Main thread
// only.
#pragma once

#include "platform/graphics/Image.h"
#include "platform/kit/View.h"

class DNCapturePreviewView : public platform::View {
public:
    explicit DNCapturePreviewView(const platform::Rect& frame = {});
    void setFrameImage(const platform::Image& image);
    const platform::Image& frameImage() const { return image_; }
    bool isOpaque() const override { return true; }
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;

private:
    platform::Image image_;
};
