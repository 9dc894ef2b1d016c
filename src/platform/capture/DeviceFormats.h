// platform::capture device formats: libavdevice's inputs, registered once, and the sound inputs
// they list (the sound server's sources, else the ALSA capture devices). Part of the capture
// library; safe on any thread.
#pragma once

#include <vector>

#include "platform/capture/CaptureDevices.h"

namespace platform::capture {

// How a listed sound input's unique id starts; the device registry reads the prefix back.
inline constexpr const char* kPulsePrefix = "pulse:";
inline constexpr const char* kAlsaPrefix = "alsa:";

// Registers libavdevice's inputs once.
void registerDeviceFormats();

// The sound inputs present now, without the registered test sources.
std::vector<CaptureDevice> listedSoundInputs();

}  // namespace platform::capture
