// NXTileInFilter: the target slides in band by band over the source, alternate bands from opposite sides:
// rows of "inputWidth" pixels (20) when "inputDirect" has a non-zero x (the default, (1, 0)), else
// columns.
// Registered as "NXTileInTransform"; inputs "inputImage", "inputTargetImage", "inputTime", "inputWidth",
// "inputDirect".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXTileInFilter : public NXTransitionFilterOf<NXTileInFilter> {
public:
    static constexpr const char* kFilterName = "NXTileInTransform";
    static constexpr const char* kDisplayName = "Tile In Transform";

    explicit NXTileInFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}
    void setDefaults() override;

protected:
    Kernel kernel(const Frame& frame) const override;
};
