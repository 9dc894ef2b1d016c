/*
 * Sets the inputs of a transition filter according to its code, in three groups. The rotations
 * receive only a mode, the kept codes return untouched, and the rest are reset to their defaults
 * before geometry or shading is added.
 */
#include "imageToVideo/views/TransitionFilterSetup.h"

#include <numbers>

using platform::FilterVector;

namespace {

constexpr std::int32_t kFirstKeptCode = 7;
constexpr std::int32_t kFirstRotationCode = 14;
constexpr std::int32_t kTransitionCount = 18;

}  // namespace

void configureTransitionFilter(platform::ImageFilter& filter, std::int32_t code, const platform::Rect& box,
                               const platform::FilterImage& shading) {
    const FilterVector centre{box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    const FilterVector extent{box.origin.x, box.origin.y, box.size.width, box.size.height};
    const auto setShading = [&filter, &shading](const char* key) {
        if (shading) filter.setValue(key, shading);
    };
    if (code >= kFirstRotationCode && code < kTransitionCount) {
        // Codes 14 to 17 become modes 0 to 3, so code 16 gives 2.
        filter.setValue("inputMode", static_cast<double>(code - kFirstRotationCode));
        return;
    }
    if (code >= kFirstKeptCode && code < kFirstRotationCode) return;
    // Has to come before the switch, or it would wipe the values set there. Codes without a case,
    // such as 0, 1 and 4, end up with the defaults alone.
    filter.setDefaults();
    switch (code) {
        case 2:
            filter.setValue("inputCenter", centre);
            filter.setValue("inputExtent", extent);
            break;
        case 3:
            filter.setValue("inputCenter", centre);
            setShading("inputShadingImage");
            break;
        case 5:
            filter.setValue("inputCenter", centre);
            break;
        case 6:
            filter.setValue("inputAngle", static_cast<double>(static_cast<float>(-std::numbers::pi / 4)));
            setShading("inputShadingImage");
            setShading("inputBacksideImage");
            filter.setValue("inputExtent", extent);
            break;
        default:
            break;
    }
}
