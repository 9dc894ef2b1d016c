/*
 * Keeps the latest frame handed to it and paints it centred, as large as fits without changing its
 * proportions.
 */
#include "screenrecord/DNCapturePreviewView.h"

#include <algorithm>

#include "platform/graphics/GraphicsContext.h"

DNCapturePreviewView::DNCapturePreviewView(const platform::Rect& frame) : View(frame) {}

void DNCapturePreviewView::setFrameImage(const platform::Image& image) {
    image_ = image;
    setNeedsDisplay();
}

void DNCapturePreviewView::drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) {
    (void)dirtyRect;
    const platform::Rect area = bounds();
    // isOpaque() promises full coverage, so the whole view is painted even without a picture.
    context.fillRect(area, platform::Color::black());
    if (!image_.isValid()) return;
    const platform::Size size = image_.size();
    if (size.width <= 0 || size.height <= 0) return;
    // The tighter side decides: 1920x1080 in a 400x300 view gives 0.208, so 400x225 with 37.5 of
    // black above and below.
    const double scale = std::min(area.width() / size.width, area.height() / size.height);
    const double w = size.width * scale, h = size.height * scale;
    context.drawImage(image_, platform::Rect(area.midX() - w / 2, area.midY() - h / 2, w, h));
}
