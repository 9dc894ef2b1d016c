// NXRotationFilter: one picture turns about "inputAnchor" (fractions of the size; default (0.5, 0), the
// middle of the bottom edge) over the other. "inputMode" 0 and 1 turn the target in (from half a turn
// counter-clockwise, or clockwise), 2 and 3 turn the source away (clockwise, or counter-clockwise).
// Registered as "NXRotationTransform"; inputs "inputImage", "inputTargetImage", "inputTime", "inputMode",
// "inputAnchor".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXRotationFilter : public NXTransitionFilterOf<NXRotationFilter> {
public:
    static constexpr const char* kFilterName = "NXRotationTransform";
    static constexpr const char* kDisplayName = "Rotation Transform";

    explicit NXRotationFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}
    void setDefaults() override;

protected:
    Kernel kernel(const Frame& frame) const override;
};
