/*
 * Puts each device's id inside its menu item when the menu is built and reads it back from the
 * item later, so titles never have to be matched to devices.
 */
#include "screenrecord/DNAudioDeviceMenu.h"

#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/MenuItem.h"

DNAudioDeviceMenu DNBuildAudioDeviceMenu(const std::vector<platform::capture::CaptureDevice>& devices,
                                         const std::optional<std::string>& selectedUniqueID) {
    DNAudioDeviceMenu result;
    result.menu = std::make_shared<platform::Menu>("AudioDevice");
    result.menu->setAutoenablesItems(false);
    result.menu->addItem(std::make_shared<platform::MenuItem>(platform::localizedString("None")));
    result.menu->addItem(platform::MenuItem::separatorItem());
    for (const auto& device : devices) {
        if (device.uniqueId == DNSystemAudioDriverUniqueID) continue;
        auto item = std::make_shared<platform::MenuItem>(device.name);
        item->setRepresentedObject(device.uniqueId);
        result.menu->addItem(item);
        // The item just added is the last one: for the first device after "None" and the
        // separator, 3 items give index 2.
        if (selectedUniqueID && *selectedUniqueID == device.uniqueId)
            result.selectedIndex = result.menu->numberOfItems() - 1;
    }
    return result;
}

std::optional<std::string> DNAudioDeviceUniqueID(const platform::MenuItem& item) {
    // The pointer form yields null instead of throwing when the item holds no string, as for
    // "None".
    if (const auto* id = std::any_cast<std::string>(&item.representedObject())) return *id;
    return std::nullopt;
}
