// NXTwirlFilter: a cross-fade while the middle of the picture twists, most at half time, within a circle
// of radius H − 20 around the centre.
// Registered as "NXTwirlTransform"; inputs "inputImage", "inputTargetImage", "inputTime".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXTwirlFilter : public NXTransitionFilterOf<NXTwirlFilter> {
public:
    static constexpr const char* kFilterName = "NXTwirlTransform";
    static constexpr const char* kDisplayName = "Twirl Transform";

    explicit NXTwirlFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}

protected:
    Kernel kernel(const Frame& frame) const override;
};
