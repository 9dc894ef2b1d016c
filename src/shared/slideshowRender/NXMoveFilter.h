// NXMoveFilter: one picture slides over the other, which stays: with a positive "inputL2R" (the default,
// 1) the target comes in from the left over the source, otherwise the source slides off to the right and
// uncovers the target.
// Registered as "NXMoveTransform"; inputs "inputImage", "inputTargetImage", "inputTime", "inputL2R".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXMoveFilter : public NXTransitionFilterOf<NXMoveFilter> {
public:
    static constexpr const char* kFilterName = "NXMoveTransform";
    static constexpr const char* kDisplayName = "Move Transform";

    explicit NXMoveFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}
    void setDefaults() override;

protected:
    Kernel kernel(const Frame& frame) const override;
};
