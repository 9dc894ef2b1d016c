/*
 * Renders a node's watermark in two passes and leaves it as a PNG in a temporary file.
 * pathOfWatermarkFile_alpha first gets a source picture, either drawn from the text by textPicture
 * or read from the chosen image, then draws that over a canvas of the requested size. Each step
 * that fails ends the work with an empty path, and the file is created last.
 */
#include "model/DNFileNode+Watermark.h"

#include <algorithm>

#include "Utilities/DNLogger.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/BitmapContext.h"

namespace {

constexpr std::uint32_t kImageWatermark = 0;
constexpr std::uint32_t kTextWatermark = 1;

// The text at its own size, in the setting's font and colour.
platform::Image textPicture(const DNBaseEditSetting& setting) {
    platform::TextAttributes attributes;
    if (const auto& font = setting.watermarkFont()) {
        // A size of zero or less becomes 12 points; with no font set, the attributes keep their
        // own default.
        attributes.font = platform::Font(font->family, font->pointSize > 0 ? font->pointSize : 12);
    }
    if (const auto& color = setting.watermarkColor()) {
        attributes.foregroundColor =
            platform::Color::rgb(color->red, color->green, color->blue, color->alpha);
    }
    const platform::AttributedString text(setting.watermarkText(), attributes);
    const platform::Size size = text.size();
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(size.width > 0) || !(size.height > 0)) return {};
    platform::BitmapContext bitmap(size);
    bitmap.context().drawTextAtPoint(text, {0, 0});
    return bitmap.image();
}

}  // namespace

std::string pathOfWatermarkFile_alpha(const DNFileNode& node, DNSize size, float alpha) {
    const auto& setting = node.setting();
    if (!setting || !setting->watermarkEnable()) return {};
    if (!(size.width > 0) || !(size.height > 0)) return {};

    platform::Image watermark;
    if (setting->watermarkType() == kTextWatermark && !setting->watermarkText().empty()) {
        watermark = textPicture(*setting);
    } else if (setting->watermarkType() == kImageWatermark) {
        const std::string& path = setting->watermarkImagePath();
        if (path.empty() || !platform::FileManager::fileExists(path)) return {};
        watermark = platform::Image::fromFile(path);
    }
    if (!watermark.isValid()) return {};

    const platform::Size canvas{size.width, size.height};
    platform::BitmapContext bitmap(canvas);
    // The target is the whole canvas, so the source is stretched to it without keeping its
    // proportions: a 200 by 50 text on a 100 by 100 canvas is halved in width and doubled in
    // height.
    bitmap.context().drawImage(watermark, platform::Rect({0, 0}, canvas), {},
                               platform::CompositeOperation::SourceOver, std::clamp(alpha, 0.0f, 1.0f));
    // Encoding comes before the file is made, so a failure here leaves nothing on disk.
    const std::vector<std::uint8_t> encoded = bitmap.image().pngData();
    if (encoded.empty()) return {};

    const std::string file = platform::makeUniqueTemporaryFile("kowm", ".png");
    if (file.empty()) {
        DNLog("the watermark picture cannot be written: no temporary file");
        return {};
    }
    std::string error;
    if (!platform::FileManager::writeAtomically(file, encoded.data(), encoded.size(), &error)) {
        DNLog("the watermark picture cannot be written to %s: %s", file.c_str(), error.c_str());
        // The caller gets an empty path and could not remove the file itself.
        platform::FileManager::removeItem(file);
        return {};
    }
    return file;
}
