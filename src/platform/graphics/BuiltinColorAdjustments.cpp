// The colour adjustment filters: colour controls (saturation, brightness, contrast), gamma and hue.
// Each works pixel by pixel on the straight (not premultiplied) colour and keeps the alpha.
#include <algorithm>
#include <cmath>

#include "platform/graphics/BuiltinFilters.h"

namespace platform {

namespace {

ImageFilterRegistry::Attributes adjustmentAttributes(std::string displayName) {
    return {std::move(displayName), {kFilterCategoryVideo, kFilterCategoryStillImage}};
}

struct StraightColor {
    float red, green, blue;
};

// The input picture with `adjust` applied to every pixel's straight colour, clamped to 0..1.
FilterImage adjustColors(const ImageFilter& filter,
                         const std::function<StraightColor(StraightColor)>& adjust) {
    const FilterImage input = filter.imageForKey("inputImage");
    if (!input || input->isEmpty()) return nullptr;
    const PixelImage& image = *input;
    return std::make_shared<const PixelImage>(
        PixelImage::generate(image.width(), image.height(), [&](double x, double y) -> PixelColor {
            const PixelColor c = image.pixel(static_cast<int>(x), static_cast<int>(y));
            if (c.alpha <= 0) return {};
            const StraightColor out = adjust({c.red / c.alpha, c.green / c.alpha, c.blue / c.alpha});
            const auto premultiplied = [&](float v) { return std::clamp(v, 0.0f, 1.0f) * c.alpha; };
            return {premultiplied(out.red), premultiplied(out.green), premultiplied(out.blue), c.alpha};
        }));
}

float number(const ImageFilter& filter, const char* key, double fallback) {
    return static_cast<float>(filter.numberForKey(key, fallback));
}

// Saturation mixes between the grey of the same luminance (0) and the colour (1); brightness is
// added; contrast scales the distance from the middle grey.
FilterImage colorControls(const ImageFilter& filter) {
    const float saturation = number(filter, "inputSaturation", 1);
    const float brightness = number(filter, "inputBrightness", 0);
    const float contrast = number(filter, "inputContrast", 1);
    return adjustColors(filter, [=](StraightColor c) {
        const float grey = luminance({c.red, c.green, c.blue, 1});
        const auto adjust = [&](float v) {
            const float saturated = grey + (v - grey) * saturation;
            return (saturated + brightness - 0.5f) * contrast + 0.5f;
        };
        return StraightColor{adjust(c.red), adjust(c.green), adjust(c.blue)};
    });
}

FilterImage gammaAdjust(const ImageFilter& filter) {
    const float power = number(filter, "inputPower", 1);
    return adjustColors(filter, [=](StraightColor c) {
        const auto adjust = [&](float v) { return v > 0 ? std::pow(v, power) : 0.0f; };
        return StraightColor{adjust(c.red), adjust(c.green), adjust(c.blue)};
    });
}

// Turns the colour about the grey axis by the angle (radians), in YIQ space, so greys stay put.
FilterImage hueAdjust(const ImageFilter& filter) {
    const float angle = number(filter, "inputAngle", 0);
    const float cosine = std::cos(angle), sine = std::sin(angle);
    return adjustColors(filter, [=](StraightColor c) {
        const float y = 0.299f * c.red + 0.587f * c.green + 0.114f * c.blue;
        const float i = 0.596f * c.red - 0.274f * c.green - 0.322f * c.blue;
        const float q = 0.211f * c.red - 0.523f * c.green + 0.312f * c.blue;
        const float ti = i * cosine - q * sine;
        const float tq = i * sine + q * cosine;
        return StraightColor{y + 0.956f * ti + 0.621f * tq, y - 0.272f * ti - 0.647f * tq,
                             y - 1.106f * ti + 1.703f * tq};
    });
}

}  // namespace

std::vector<BuiltinFilterDefinition> builtinColorAdjustmentFilters() {
    return {
        {"CIColorControls",
         adjustmentAttributes("Color Controls"),
         {{"inputSaturation", 1.0}, {"inputBrightness", 0.0}, {"inputContrast", 1.0}},
         colorControls},
        {"CIGammaAdjust", adjustmentAttributes("Gamma Adjust"), {{"inputPower", 1.0}}, gammaAdjust},
        {"CIHueAdjust", adjustmentAttributes("Hue Adjust"), {{"inputAngle", 0.0}}, hueAdjust},
    };
}

}  // namespace platform
