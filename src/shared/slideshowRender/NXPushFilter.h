// NXPushFilter: the source slides out sideways while the target follows it in, both moving to the right
// when "inputL2R" is positive (the default, 1), else to the left.
// Registered as "NXPushTransform"; inputs "inputImage", "inputTargetImage", "inputTime", "inputL2R".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXPushFilter : public NXTransitionFilterOf<NXPushFilter> {
public:
    static constexpr const char* kFilterName = "NXPushTransform";
    static constexpr const char* kDisplayName = "Push Transform";

    explicit NXPushFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}
    void setDefaults() override;

protected:
    Kernel kernel(const Frame& frame) const override;
};
