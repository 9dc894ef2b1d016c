// NXCropCfgValueTransform: turns the crop preset list into the localized names shown in the video
// editor's preset menu, in list order. One way only. Safe on any thread.
#pragma once

#include "platform/foundation/KeyValueObserving.h"

class NXCropCfgValueTransform : public platform::ValueTransformer {
public:
    // An array of names for an array of presets (a name missing from the translations shows as
    // itself); null for anything else.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }
    platform::Value reverseTransformedValue(const platform::Value&) const override { return {}; }
};
