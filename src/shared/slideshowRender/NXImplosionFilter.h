// NXImplosionFilter: the source is drawn in towards the centre, more as time goes on, and the target shows
// wherever the source has left the picture; from 0.99 on, the target.
// Registered as "NXImplosionTransform"; inputs "inputImage", "inputTargetImage", "inputTime".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXImplosionFilter : public NXTransitionFilterOf<NXImplosionFilter> {
public:
    static constexpr const char* kFilterName = "NXImplosionTransform";
    static constexpr const char* kDisplayName = "Implosion Transform";

    explicit NXImplosionFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}

protected:
    Kernel kernel(const Frame& frame) const override;
};
