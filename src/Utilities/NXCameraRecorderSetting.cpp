/*
 * Sets up the camera recorder options and moves them to and from a keyed archive. Writing and
 * reading must use the same key for each option, or its saved value is lost.
 */
#include "Utilities/NXCameraRecorderSetting.h"

#include "Utilities/DNSetting.h"

NXCameraRecorderSetting::NXCameraRecorderSetting() : defaultTargetPlace_(DNSetting::libraryFolder()) {
    DNSetting::createLibraryFolderIfNeeded();
}

void NXCameraRecorderSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeFloat(volume(), "NXC_volume_preview");
    coder.encodeBool(isAutoAdd2ConvertList(), "NXC_auto_add_list");
    coder.encodeString(defaultTargetPlace(), "NXC_default_target_place");
    coder.encodeBool(isFinishedOpenIt(), "NXC_finish_and_open");
    coder.encodeBool(isShowInFinder(), "NXC_finish_and_show_finder");
}

std::shared_ptr<NXCameraRecorderSetting> NXCameraRecorderSetting::initWithCoder(
    platform::KeyedUnarchiver& coder) {
    // Starts from fresh options, so loading also makes the library folder if needed. Every option
    // is then overwritten, and no default survives: an archive without the volume key yields 0,
    // not 0.5.
    auto setting = std::make_shared<NXCameraRecorderSetting>();
    setting->setVolume(coder.decodeFloatForKey("NXC_volume_preview"));
    setting->setIsAutoAdd2ConvertList(coder.decodeBoolForKey("NXC_auto_add_list"));
    setting->setDefaultTargetPlace(DNSetting::decodeFolder(coder, "NXC_default_target_place"));
    setting->setIsFinishedOpenIt(coder.decodeBoolForKey("NXC_finish_and_open"));
    setting->setIsShowInFinder(coder.decodeBoolForKey("NXC_finish_and_show_finder"));
    return setting;
}
