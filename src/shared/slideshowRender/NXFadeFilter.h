// NXFadeFilter: a plain cross-fade from the source to the target.
// Registered as "NXFadeTransform"; inputs "inputImage", "inputTargetImage", "inputTime".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXFadeFilter : public NXTransitionFilterOf<NXFadeFilter> {
public:
    static constexpr const char* kFilterName = "NXFadeTransform";
    static constexpr const char* kDisplayName = "Fade Transform";

    explicit NXFadeFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}

protected:
    Kernel kernel(const Frame& frame) const override;
};
