// platform::BitmapContext: an off-screen picture to draw into (premultiplied ARGB, transparent
// at first). Its size is in points; `scale` pixels make one point.
#pragma once

#include <memory>

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace platform {

class BitmapContext {
public:
    explicit BitmapContext(Size size, double scale = 1.0, bool flipped = false);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    GraphicsContext& context();
    Size size() const { return size_; }
    double scale() const { return scale_; }
    // A copy of what has been drawn so far; drawing may go on afterwards.
    Image image() const;

    struct Impl;

private:
    Size size_;
    double scale_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
