/*
 * Measures text and line metrics through Qt. Each measurement builds fresh Qt metrics from the
 * font's current values, so nothing is cached.
 */
#include "platform/graphics/Font.h"

#include <QFontMetricsF>

#include "platform/graphics/GraphicsQt.h"
#include "platform/graphics/TextLayoutQt.h"

namespace platform {

Font::Font(std::string family, double pointSize, bool bold)
    : family_(std::move(family)), pointSize_(pointSize), bold_(bold) {}

Font Font::systemFont(double pointSize) {
    return Font({}, pointSize, false);
}

Font Font::boldSystemFont(double pointSize) {
    return Font({}, pointSize, true);
}

namespace {
QFontMetricsF metricsOf(const Font& f) {
    // The font and its metrics must use the same device, or sizes would follow another resolution.
    return QFontMetricsF(toQFont(f, pointDevice()), pointDevice());
}
}  // namespace

Size Font::sizeOfString(const std::string& text) const {
    const QFontMetricsF m = metricsOf(*this);
    // The height comes from the font, so empty text still has one.
    return {m.horizontalAdvance(QString::fromStdString(text)), m.height()};
}

double Font::ascender() const {
    return metricsOf(*this).ascent();
}

double Font::descender() const {
    // Qt reports descent as a positive distance.
    return -metricsOf(*this).descent();
}

double Font::lineHeight() const {
    return metricsOf(*this).lineSpacing();
}

}  // namespace platform
