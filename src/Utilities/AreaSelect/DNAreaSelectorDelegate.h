// DNAreaSelectorDelegate: what an area selector tells its owner, and the two questions the crop
// selector asks about black borders. Every operation is optional; the defaults answer as an owner
// that does not take part would. Called on the main thread.
#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"

class DNAreaSelector;

class DNAreaSelectorDelegate {
public:
    virtual ~DNAreaSelectorDelegate() = default;

    // After every change a drag step made, and after a crop preset moved the selection.
    virtual void onAreaSelectDidChanged(DNAreaSelector* selector) { (void)selector; }
    // Whether the picture under the crop selector can be measured for black borders now.
    virtual bool canCropBlackRegion() { return false; }
    // The part of the picture free of black borders, in the selector's own points (y up); nothing
    // when the owner does not answer.
    virtual std::optional<platform::Rect> rectByCoppingBlackRegion() { return std::nullopt; }
};
