// NXTileOutFilter: the source slides out band by band, alternate bands to opposite sides, and uncovers the
// target: rows of "inputWidth" pixels (20) when "inputDirect" has a non-zero x (the default, (1, 0)), else
// columns.
// Registered as "NXTileOutTransform"; inputs "inputImage", "inputTargetImage", "inputTime", "inputWidth",
// "inputDirect".
#pragma once

#include "shared/slideshowRender/NXTransitionFilter.h"

class NXTileOutFilter : public NXTransitionFilterOf<NXTileOutFilter> {
public:
    static constexpr const char* kFilterName = "NXTileOutTransform";
    static constexpr const char* kDisplayName = "Tile Out Transform";

    explicit NXTileOutFilter(std::string name = kFilterName) : NXTransitionFilterOf(std::move(name)) {}
    void setDefaults() override;

protected:
    Kernel kernel(const Frame& frame) const override;
};
