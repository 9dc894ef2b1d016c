#include "platform/graphics/BitmapContext.h"

#include <QPainter>

#include "platform/graphics/GraphicsContextQt.h"
#include "platform/graphics/GraphicsQt.h"

namespace platform {

struct BitmapContext::Impl {
    QImage pixels;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterGraphicsContext> context;
};

BitmapContext::BitmapContext(Size size, double scale, bool flipped)
    : size_(size), scale_(scale > 0 ? scale : 1.0), impl_(std::make_unique<Impl>()) {
    if (!(size_.width > 0)) size_.width = 0;
    if (!(size_.height > 0)) size_.height = 0;
    // Always at least one pixel, so a context exists to draw into even for an empty size.
    const int w = std::max(1, static_cast<int>(std::ceil(size_.width * scale_ - 1e-6)));
    const int h = std::max(1, static_cast<int>(std::ceil(size_.height * scale_ - 1e-6)));
    impl_->pixels = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    impl_->pixels.fill(Qt::transparent);
    impl_->pixels.setDevicePixelRatio(scale_);
    impl_->painter = std::make_unique<QPainter>(&impl_->pixels);
    impl_->context = std::make_unique<PainterGraphicsContext>(*impl_->painter, h / scale_, flipped);
}

BitmapContext::~BitmapContext() {
    impl_->context.reset();
    impl_->painter.reset();
}

GraphicsContext& BitmapContext::context() {
    return *impl_->context;
}

Image BitmapContext::image() const {
    if (!(size_.width > 0) || !(size_.height > 0)) return {};
    // Painting is synchronous on images; a copy now holds everything drawn so far.
    Image out = imageFromQImage(impl_->pixels.copy(), scale_);
    out.setSize(size_);
    return out;
}

}  // namespace platform
