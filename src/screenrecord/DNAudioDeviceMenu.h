// The sound-input menu of the screen recorder's settings: "None" (no sound), a separator, then
// every sound input in the order the system lists them, each item carrying its device's unique
// id. The system-audio driver's own device is never offered. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture/CaptureDevices.h"
#include "platform/kit/Menu.h"

inline constexpr const char* DNSystemAudioDriverUniqueID = "com_quillora_driver_AudioEngine:0";

struct DNAudioDeviceMenu {
    std::shared_ptr<platform::Menu> menu;
    int selectedIndex = 0;  // the last item whose id is the chosen one; 0 ("None") without one
};

DNAudioDeviceMenu DNBuildAudioDeviceMenu(const std::vector<platform::capture::CaptureDevice>& devices,
                                         const std::optional<std::string>& selectedUniqueID);
// The device id an item of that menu carries; none for "None".
std::optional<std::string> DNAudioDeviceUniqueID(const platform::MenuItem& item);
