/*
 * Turns picture files, byte blocks and Qt images into shared Data holding either a premultiplied
 * bitmap or an SVG source, and turns that back into pixels or encoded files at the scale asked
 * for. Loading runs through decode, which picks vectorData or bitmapData; a null result becomes an
 * invalid Image. Reading runs through toQImage, which the colour lookup and both encoders use, and
 * which scales a bitmap or takes an SVG rendering from a small cache. Copies of an Image share one
 * Data, so the SVG renderer and its cache are locked per Data, while named pictures sit in a
 * process-wide map under their own mutex.
 */
#include "platform/graphics/Image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/GraphicsQt.h"

namespace platform {

struct Image::Data {
    QImage bitmap;  // premultiplied ARGB; empty for a vector picture
    double scale = 1.0;
    Size naturalSize;

    // Vector pictures: the source and its renderings, by pixel size.
    QByteArray svg;
    // Image copies on different threads can share this Data, so rendering and cache lookups have
    // to take turns.
    std::mutex mutex;
    std::unique_ptr<QSvgRenderer> renderer;            // guarded by mutex
    std::map<std::pair<int, int>, QImage> renderings;  // guarded by mutex
};

namespace {

constexpr std::size_t kMaxRenderings = 8;

// Only the first 1024 bytes are searched. Leading whitespace is dropped, and a file that opens
// with an XML declaration or a comment counts as SVG only if "<svg" follows within that stretch.
bool looksLikeSvg(const QByteArray& bytes) {
    const QByteArray head = bytes.left(1024).trimmed();
    return head.startsWith("<svg") ||
           ((head.startsWith("<?xml") || head.startsWith("<!--")) && head.contains("<svg"));
}

// Null when the renderer rejects the source or reports an empty default size. A non-empty svg is
// what marks Data as a vector picture everywhere else, so it is set only once both checks have
// passed.
std::shared_ptr<Image::Data> vectorData(const QByteArray& bytes) {
    auto data = std::make_shared<Image::Data>();
    data->renderer = std::make_unique<QSvgRenderer>(bytes);
    if (!data->renderer->isValid()) return nullptr;
    const QSizeF size = data->renderer->defaultSize();
    if (size.isEmpty()) return nullptr;
    data->svg = bytes;
    data->naturalSize = {size.width(), size.height()};
    return data;
}

// The natural size is pixels divided by scale: 200 x 100 pixels at scale 2 make a picture of 100 x
// 50 points. A null image, as a failed read returns, gives null.
std::shared_ptr<Image::Data> bitmapData(QImage image, double scale) {
    if (image.isNull()) return nullptr;
    auto data = std::make_shared<Image::Data>();
    data->bitmap = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    data->bitmap.setDevicePixelRatio(scale);
    data->scale = scale;
    data->naturalSize = {image.width() / scale, image.height() / scale};
    return data;
}

std::shared_ptr<Image::Data> decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return nullptr;
    if (looksLikeSvg(bytes)) return vectorData(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so the natural size is that of the upright
    // picture.
    reader.setAutoTransform(true);
    return bitmapData(reader.read(), 1.0);
}

// Rounds up so that a partly covered pixel is kept, but forgives floating-point noise: 10.2 gives
// 11, while 10.0000001 gives 10. The result is held within 1..32768.
int pixels(double points, double scale) {
    const double p = std::ceil(points * scale - 1e-6);
    return p < 1 ? 1 : p > 32768 ? 32768 : static_cast<int>(p);
}

std::mutex namedMutex;
// Allocated once and not destroyed, so the map stays usable while other static objects are torn
// down. Hold namedMutex while using it.
std::map<std::string, Image>& namedImages() {
    static auto* images = new std::map<std::string, Image>;
    return *images;
}

}  // namespace

Image::Image() = default;

Image::Image(Size size, double scale) {
    if (!(scale > 0)) scale = 1.0;
    // The negated comparison also turns away NaN; the handle then stays without data and is
    // invalid.
    if (!(size.width > 0) || !(size.height > 0)) return;
    QImage image(pixels(size.width, scale), pixels(size.height, scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    data_ = bitmapData(image, scale);
    // Keeps the size asked for instead of the natural size, which is rounded up to whole pixels:
    // 10.5 points at scale 1 make 11 pixels, yet size() answers 10.5.
    size_ = size;
}

Image::Image(std::shared_ptr<Data> data, Size size, std::string name)
    : data_(std::move(data)), size_(size), name_(std::move(name)) {}

Image Image::imageNamed(const std::string& name) {
    if (name.empty()) return {};
    {
        // The lock covers the lookup alone, so a slow file read does not hold up other callers.
        std::lock_guard lock(namedMutex);
        auto it = namedImages().find(name);
        if (it != namedImages().end()) return it->second;
    }
    static const char* const types[] = {"png", "svg", "tiff", "tif", "jpg", "jpeg", "gif", "bmp"};
    const auto anyType = [](const std::string& stem) {
        std::string found;
        for (const char* type : types)
            if (found.empty()) found = Bundle::main().pathForResource(stem, type);
        return found;
    };
    std::string path;
    std::string stem;
    const auto dot = name.rfind('.');
    // A name such as ".png" has no stem, so its dot is not taken as the start of an extension.
    if (dot != std::string::npos && dot > 0) {
        const std::string ext = name.substr(dot + 1);
        if (std::find(std::begin(types), std::end(types), ext) != std::end(types)) {
            stem = name.substr(0, dot);
            path = Bundle::main().pathForResource(stem, ext);
        }
    }
    // The whole name comes first, so "photo.v2", whose ending is not a known type, can still find
    // "photo.v2.png".
    if (path.empty()) path = anyType(name);
    // Callers name pictures "x.png" that now ship as "x.svg".
    if (path.empty() && !stem.empty()) path = anyType(stem);
    if (path.empty()) return {};
    Image image = fromFile(path);
    // Failures are not remembered; the next request for the name searches again.
    if (!image.isValid()) return {};
    // fromFile named the picture after the file found, which may be "x.svg" when "x.png" was asked
    // for.
    image.setName(name);
    std::lock_guard lock(namedMutex);
    // If two threads loaded the same name at once, emplace keeps the first entry and both get
    // handles to the same pixels.
    return namedImages().emplace(name, image).first->second;
}

// Handles already given out keep their pixels, since they share ownership of the Data.
void Image::clearNamedImageCache() {
    std::lock_guard lock(namedMutex);
    namedImages().clear();
}

// An unreadable file gives an empty array, which decode answers with null.
QByteArray pictureFileBytes(const std::string& path) {
    const std::optional<Data> bytes = FileManager::readFile(path);
    if (!bytes) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size()));
}

Image Image::fromFile(const std::string& path) {
    auto data = decode(pictureFileBytes(path));
    if (!data) return {};
    const Size size = data->naturalSize;
    const auto slash = path.find_last_of('/');
    // The extension stays in the name: "/a/photo.png" gives "photo.png".
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    return Image(std::move(data), size, stem);
}

Image Image::fromData(const std::vector<std::uint8_t>& bytes) {
    auto data =
        decode(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    if (!data) return {};
    const Size size = data->naturalSize;
    return Image(std::move(data), size);
}

Image Image::drawn(Size size, const std::function<void(GraphicsContext&)>& draw, double scale, bool flipped) {
    BitmapContext bitmap(size, scale, flipped);
    if (draw) draw(bitmap.context());
    return bitmap.image();
}

// The handle's own size counts too, so setSize with a zero width makes this handle invalid and
// leaves its copies alone.
bool Image::isValid() const {
    return data_ && size_.width > 0 && size_.height > 0;
}

bool Image::isVector() const {
    return data_ && !data_->svg.isEmpty();
}

int Image::pixelsWide(double scale) const {
    return isValid() ? pixels(size_.width, scale > 0 ? scale : 1) : 0;
}

int Image::pixelsHigh(double scale) const {
    return isValid() ? pixels(size_.height, scale > 0 ? scale : 1) : 0;
}

// The pixel extent follows the handle's size, not the natural one. A bitmap of 200 x 100 pixels
// with a size of 100 x 50 points is returned unscaled at scale 2 and shrunk to 100 x 50 pixels at
// scale 1. Proportions may change, because setSize accepts any shape.
QImage toQImage(const Image& image, double scale) {
    if (!image.isValid()) return {};
    if (!(scale > 0)) scale = 1.0;
    Image::Data& data = *image.data();
    const int w = pixels(image.size().width, scale);
    const int h = pixels(image.size().height, scale);
    if (data.svg.isEmpty()) {
        if (data.bitmap.width() == w && data.bitmap.height() == h) {
            QImage same = data.bitmap;
            // QImage shares pixels until written to, so this changes the local copy and not the
            // stored bitmap.
            same.setDevicePixelRatio(scale);
            return same;
        }
        QImage scaled = data.bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(scale);
        return scaled;
    }
    QImage out = vectorQImageOfPixelSize(image, w, h);
    out.setDevicePixelRatio(scale);
    return out;
}

QImage vectorQImageOfPixelSize(const Image& image, int w, int h) {
    if (!image.isValid() || !image.isVector()) return {};
    w = std::clamp(w, 1, 32768);
    h = std::clamp(h, 1, 32768);
    Image::Data& data = *image.data();
    std::lock_guard lock(data.mutex);
    auto found = data.renderings.find({w, h});
    if (found == data.renderings.end()) {
        QImage rendered(w, h, QImage::Format_ARGB32_Premultiplied);
        rendered.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is copied into the cache.
            QPainter painter(&rendered);
            painter.setRenderHint(QPainter::Antialiasing);
            data.renderer->render(&painter, QRectF(0, 0, w, h));
        }
        // Makes room before adding, so the cache stays within its limit. The map is ordered by
        // width and then height, so the narrowest rendering goes, not the oldest.
        if (data.renderings.size() >= kMaxRenderings) data.renderings.erase(data.renderings.begin());
        found = data.renderings.emplace(std::make_pair(w, h), rendered).first;
    }
    return found->second;
}

// A bitmap comes back with its stored pixels and ratio, whatever size the handle has; the scale
// matters only for vector pictures.
QImage nativeQImage(const Image& image, double vectorScale) {
    if (!image.isValid()) return {};
    if (image.isVector()) return toQImage(image, vectorScale);
    return image.data()->bitmap;
}

Image imageFromQImage(const QImage& image, double scale, std::string name) {
    if (!(scale > 0)) scale = 1.0;
    auto data = bitmapData(image, scale);
    if (!data) return {};
    const Size size = data->naturalSize;
    return Image(std::move(data), size, std::move(name));
}

// Each call reads the whole picture at the scale, which may mean rescaling it, so loops over many
// points do better with one toQImage.
Color Image::colorAtPoint(Point p, double scale) const {
    if (!isValid() || !(scale > 0)) return Color::clear();
    const QImage pixelsAtScale = toQImage(*this, scale);
    const int column = static_cast<int>(std::floor(p.x * scale));
    const int rowFromBottom = static_cast<int>(std::floor(p.y * scale));
    // Points count from the bottom and QImage rows from the top: in a picture 100 pixels high, y =
    // 0.75 at scale 2 is row 1 from the bottom, which is row 98. Using floor keeps slightly
    // negative points outside instead of pulling them to 0.
    const int row = pixelsAtScale.height() - 1 - rowFromBottom;
    if (column < 0 || row < 0 || column >= pixelsAtScale.width() || row >= pixelsAtScale.height())
        return Color::clear();
    return fromQColor(pixelsAtScale.pixelColor(column, row));
}

namespace {

// An empty result stands for failure, and writeAtomically relies on that. A negative quality
// leaves the writer's default in place.
std::vector<std::uint8_t> encode(const QImage& image, const char* format, int quality) {
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) writer.setQuality(quality);
    // JPEG has no alpha: put the picture on white rather than letting transparency turn black.
    QImage source = image;
    if (std::string(format) == "jpeg" && image.hasAlphaChannel()) {
        source = QImage(image.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        QPainter painter(&source);
        QImage plain = image;
        // With a ratio of 2 the picture would be painted at half size and leave the rest white.
        plain.setDevicePixelRatio(1.0);
        painter.drawImage(0, 0, plain);
    }
    if (!writer.write(source)) return {};
    return {bytes.begin(), bytes.end()};
}

bool writeAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Stops a failed encoding from replacing an existing file with an empty one.
    if (bytes.empty()) return false;
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// NaN is replaced before clamping, which would let it through. 0.856 gives 86, 1.7 gives 100 and
// NaN gives 90.
int jpegQuality(double quality) {
    return static_cast<int>(std::lround(std::clamp(std::isnan(quality) ? 0.9 : quality, 0.0, 1.0) * 100));
}

}  // namespace

std::vector<std::uint8_t> Image::pngData(double scale) const {
    return encode(toQImage(*this, scale), "png", -1);
}

std::vector<std::uint8_t> Image::jpegData(double quality, double scale) const {
    return encode(toQImage(*this, scale), "jpeg", jpegQuality(quality));
}

bool Image::savePNG(const std::string& path, double scale) const {
    return writeAtomically(path, pngData(scale));
}

bool Image::saveJPEG(const std::string& path, double quality, double scale) const {
    return writeAtomically(path, jpegData(quality, scale));
}

}  // namespace platform
