/*
 * Asks libavdevice which sound sources are present and turns each into a device whose id starts
 * with the prefix of the input that listed it. ALSA is asked only when the pulse list is empty, so
 * one result never mixes the two. Registration comes first, because device inputs cannot be found
 * by name before it.
 */
#include "platform/capture/DeviceFormats.h"

#include <mutex>
#include <string>
#include <string_view>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace platform::capture {

namespace {

// The sources that one libavdevice input lists; empty when it lists none (no sound server).
std::vector<CaptureDevice> listedSources(const char* format, const std::string& prefix) {
    std::vector<CaptureDevice> devices;
    const AVInputFormat* input = av_find_input_format(format);
    if (!input) return devices;
    AVDeviceInfoList* list = nullptr;
    // A failed listing leaves the result empty, just like no devices, which sends
    // listedSoundInputs on to ALSA.
    if (avdevice_list_input_sources(input, nullptr, nullptr, &list) >= 0 && list) {
        for (int i = 0; i < list->nb_devices; ++i) {
            const AVDeviceInfo* info = list->devices[i];
            // ALSA's "null" device records nothing but silence: it is no input to offer.
            if (!info->device_name || std::string_view(info->device_name) == "null") continue;
            const std::string name = info->device_description && *info->device_description
                                         ? info->device_description
                                         : info->device_name;
            devices.push_back({prefix + info->device_name, name, DeviceKind::SoundInput});
        }
    }
    avdevice_free_list_devices(&list);
    return devices;
}

}  // namespace

void registerDeviceFormats() {
    static std::once_flag once;
    // Threads that arrive during the first call wait until registration is complete.
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_ERROR);
        avdevice_register_all();
    });
}

std::vector<CaptureDevice> listedSoundInputs() {
    registerDeviceFormats();
    auto present = listedSources("pulse", kPulsePrefix);
    if (present.empty()) present = listedSources("alsa", kAlsaPrefix);
    return present;
}

}  // namespace platform::capture
