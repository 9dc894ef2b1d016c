/*
 * Keeps pictures as premultiplied RGBA bytes with the bottom row first, and reads, computes,
 * scales and composites them. Pixel access goes through load and store, which convert between
 * bytes and floats. Scaling and drawing go through Qt, so toQt and fromQt flip the rows on the way
 * out and back. generate computes a picture from a kernel, splitting the rows among threads when
 * the picture is large enough.
 */
#include "platform/graphics/PixelImage.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/foundation/Processors.h"
#include "platform/graphics/GraphicsQt.h"
#include "platform/graphics/Image.h"

namespace platform {

namespace {

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128.
std::uint8_t toByte(float v) {
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 1) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

constexpr float kByteScale = 1.0f / 255.0f;

// Clamped to 0..1, with the colour no brighter than the alpha so that the pixel stays a valid
// premultiplied one.
void store(std::uint8_t* p, const PixelColor& c) {
    // Alpha is converted first because it caps the colours: red 0.8 with alpha 0.5 would be 204
    // and is stored as 128.
    const std::uint8_t alpha = toByte(c.alpha);
    p[0] = std::min(toByte(c.red), alpha);
    p[1] = std::min(toByte(c.green), alpha);
    p[2] = std::min(toByte(c.blue), alpha);
    p[3] = alpha;
}

PixelColor load(const std::uint8_t* p) {
    return {p[0] * kByteScale, p[1] * kByteScale, p[2] * kByteScale, p[3] * kByteScale};
}

// Whether a position lies within reach of the picture (and is no NaN), so that its floor fits an int.
bool nearPicture(double x, double y, int width, int height) {
    return x > -1.0 && x < width + 1.0 && y > -1.0 && y < height + 1.0;
}

// The pixels as a Qt image, top row first.
QImage toQt(const PixelImage& image) {
    if (image.isEmpty()) return {};
    QImage out(image.width(), image.height(), QImage::Format_RGBA8888_Premultiplied);
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(out.scanLine(image.height() - 1 - row), image.bytes() + row * rowBytes, rowBytes);
    return out;
}

PixelImage fromQt(const QImage& source) {
    if (source.isNull()) return {};
    // Fixes the byte order as red, green, blue, alpha, which load and store depend on.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    PixelImage out(image.width(), image.height());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
    for (int row = 0; row < image.height(); ++row)
        std::memcpy(out.bytes() + row * rowBytes, image.constScanLine(image.height() - 1 - row), rowBytes);
    return out;
}

}  // namespace

PixelImage::PixelImage(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Widened before multiplying, since the byte count of a large picture does not fit an int:
    // 40000 x 40000 needs 6.4 billion bytes.
    bytes_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
}

Rect PixelImage::extent() const {
    return Rect(0, 0, width_, height_);
}

PixelColor PixelImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    return load(bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4);
}

void PixelImage::setPixel(int x, int y, PixelColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    store(bytes_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4, color);
}

void PixelImage::fill(PixelColor color) {
    std::uint8_t pixel[4];
    store(pixel, color);
    for (std::size_t i = 0; i < bytes_.size(); i += 4) std::memcpy(bytes_.data() + i, pixel, 4);
}

// Blends the four pixels around the position, with pixel centres at half coordinates. At x = 1.25,
// fx is 0.75, so x0 is 0 and tx 0.75: a quarter of column 0 and three quarters of column 1.
// Neighbours outside the picture come from pixel() as its default colour, so the edges blend into
// that.
PixelColor PixelImage::sample(double x, double y) const {
    if (!nearPicture(x, y, width_, height_)) return {};
    const double fx = x - 0.5;
    const double fy = y - 0.5;
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = static_cast<float>(fx - x0);
    const float ty = static_cast<float>(fy - y0);
    if (tx == 0 && ty == 0) return pixel(x0, y0);  // a pixel centre: the common case in filters
    const PixelColor a = pixel(x0, y0), b = pixel(x0 + 1, y0);
    const PixelColor c = pixel(x0, y0 + 1), d = pixel(x0 + 1, y0 + 1);
    const auto mix = [&](float pa, float pb, float pc, float pd) {
        const float bottom = pa + (pb - pa) * tx;
        const float top = pc + (pd - pc) * tx;
        return bottom + (top - bottom) * ty;
    };
    return {mix(a.red, b.red, c.red, d.red), mix(a.green, b.green, c.green, d.green),
            mix(a.blue, b.blue, c.blue, d.blue), mix(a.alpha, b.alpha, c.alpha, d.alpha)};
}

PixelColor PixelImage::sampleNearest(double x, double y) const {
    if (!nearPicture(x, y, width_, height_)) return {};
    // Using floor sends x = -0.5 to column -1, outside the picture; a plain cast would give column
    // 0.
    return pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

std::vector<std::uint8_t> PixelImage::topDownBytes() const {
    std::vector<std::uint8_t> out(bytes_.size());
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
    for (int row = 0; row < height_; ++row)
        std::memcpy(out.data() + (height_ - 1 - row) * rowBytes, bytes_.data() + row * rowBytes, rowBytes);
    return out;
}

// The kernel gets pixel centres, with y counted upwards from the bottom row. It may run on several
// threads at once, so any state it shares must allow that.
PixelImage PixelImage::generate(int width, int height,
                                const std::function<PixelColor(double, double)>& kernel) {
    PixelImage out(width, height);
    if (out.isEmpty() || !kernel) return out;
    const auto computeRows = [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            std::uint8_t* p = out.bytes_.data() + static_cast<std::size_t>(y) * width * 4;
            for (int x = 0; x < width; ++x, p += 4) store(p, kernel(x + 0.5, y + 0.5));
        }
    };
    // Small pictures are not worth a thread.
    constexpr long kPixelsPerThread = 16384;
    const long pixels = static_cast<long>(width) * height;
    const long wanted = std::max(1L, pixels / kPixelsPerThread);
    // 200 x 100 pixels stay on the calling thread, while 512 x 512 ask for 16 threads, cut to the
    // processor count and to one row per thread at least.
    const int threadCount =
        static_cast<int>(std::min<long>({wanted, static_cast<long>(platform::usableProcessorCount()), height}));
    if (threadCount <= 1) {
        computeRows(0, height);
        return out;
    }
    // One slot per share, so threads record errors without a lock. An exception that escaped a
    // thread would end the process.
    std::vector<std::exception_ptr> errors(threadCount);
    const auto computeShare = [&](int i) {
        try {
            // Each share ends where the next begins: 10 rows over 4 threads split at 0, 2, 5, 7
            // and 10.
            computeRows(static_cast<int>(static_cast<long>(height) * i / threadCount),
                        static_cast<int>(static_cast<long>(height) * (i + 1) / threadCount));
        } catch (...) {
            errors[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    // Reserved up front so that emplace_back has no need to reallocate, and perhaps throw, while
    // threads are running.
    threads.reserve(threadCount);
    for (int i = 1; i < threadCount; ++i) {
        try {
            threads.emplace_back(computeShare, i);
        } catch (const std::system_error&) {
            computeShare(i);  // no thread to be had: this one does the share
        }
    }
    computeShare(0);
    // All threads are joined before an error is rethrown, because they use this function's locals
    // by reference.
    for (auto& thread : threads) thread.join();
    for (const auto& error : errors)
        if (error) std::rethrow_exception(error);
    return out;
}

// Reads one pixel per point, so a bitmap of 200 x 100 pixels sized 100 x 50 points arrives as 100
// x 50 pixels.
PixelImage PixelImage::fromImage(const Image& image) {
    return fromQt(toQImage(image, 1.0));
}

Image PixelImage::toImage() const {
    return imageFromQImage(toQt(*this));
}

PixelImage PixelImage::fromFile(const std::string& path) {
    return fromImage(Image::fromFile(path));
}

PixelImage PixelImage::scaled(int width, int height) const {
    if (width <= 0 || height <= 0) return {};
    // An empty source gives a blank picture of the size asked for, not an empty one.
    if (isEmpty()) return PixelImage(width, height);
    if (width == width_ && height == height_) return *this;
    return fromQt(toQt(*this).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Converts the whole canvas to Qt and back on each call, so the cost grows with the canvas even
// for a small picture. For the flip, a picture 20 high at y = 10 on a canvas 100 high starts 70
// rows from the top.
void PixelImage::draw(const PixelImage& image, double x, double y, double width, double height) {
    if (isEmpty() || image.isEmpty() || !(width > 0) || !(height > 0) || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return;
    QImage canvas = toQt(*this);
    {
        // The painter has to end before the canvas is read back, hence the inner scope.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // Qt counts rows from the top: the lower-left corner (x, y) is at height - y from the top.
        painter.drawImage(QRectF(x, height_ - y - height, width, height), toQt(image));
    }
    *this = fromQt(canvas);
}

}  // namespace platform
