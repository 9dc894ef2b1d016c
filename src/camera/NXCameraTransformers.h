// The camera recorder's largest recorded sizes and the two transformers that show them as titles
// in its pop-up: NXResolutionTransformer turns one size into its title and back,
// NXRArrayTransformer the list of sizes into the list of titles and back. A size travels as a
// value object: a dictionary of "width" and "height". Safe on any thread.
#pragma once

#include <array>

#include "platform/capture/CapturePresets.h"
#include "platform/foundation/KeyValueObserving.h"

struct NXCameraResolution {
    platform::capture::PixelSize size;  // 0 × 0: no limit
    const char* title;
};

// The seven offered sizes in menu order: "Default" (no limit), 320x240 ... 1280x720, "HD".
const std::array<NXCameraResolution, 7>& NXCameraResolutions();

platform::Value NXSizeValue(platform::capture::PixelSize size);
// The size a value object holds; zero for anything else.
platform::capture::PixelSize NXSizeFromValue(const platform::Value& value);

class NXResolutionTransformer : public platform::ValueTransformer {
public:
    // Null stays null; an offered size gives its title, any other size "Default".
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return true; }
    // Null stays null; an offered title gives its size, any other text the zero size.
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};

class NXRArrayTransformer : public platform::ValueTransformer {
public:
    // A list starting with a size gives all seven titles; null and any other list give null.
    platform::Value transformedValue(const platform::Value& value) const override;
    bool allowsReverseTransformation() const override { return true; }
    // A list starting with a title gives all seven sizes; null and any other list give null.
    platform::Value reverseTransformedValue(const platform::Value& value) const override;
};

// Registers both under their class names; once is enough.
void NXRegisterCameraTransformers();
