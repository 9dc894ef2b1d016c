// The settings file, the settings archive and the recent-profile lists, as the program reads them
// at start-up: any bytes, as the whole file or as an archive stored in it, must give settings
// (fresh ones when unreadable) and lists that can be used and written back.
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/UserDefaults.h"

namespace vantrel::fuzz {
namespace {

const char* const kStoredKeys[] = {kApplicationSetting002, DNProfileManager::kRecentDvdProfileKey,
                                   DNProfileManager::kRecentVideoProfileKey};

std::string defaultsPath() {
    return scratchFolder() + "/fuzz-defaults.plist";
}

}  // namespace

void writeSeeds(const std::string& folder) {
    DNProfile::registerCodingClasses();
    platform::UserDefaults defaults(defaultsPath());
    if (!std::make_shared<DNSetting>()->saveToDefaults(defaults)) fail("cannot archive fresh settings");
    platform::Data settings = defaults.dataForKey(kApplicationSetting002);
    addSeed(folder, "settings.archive", bytesOf(settings.data(), settings.size()));

    DNProfileManager manager(defaults, VANTREL_FUZZ_RESOURCES);
    for (int n = 0; n < 3; ++n)
        if (auto profile = manager.randomProfileOfType(DNProfileTypeVideo))
            manager.addRecentUseProfile(profile, DNProfileTypeVideo);
    manager.saveRecentUseProfiles();
    addSeed(folder, "defaults.plist", readBytes(defaults.path()));
    platform::Data recent = defaults.dataForKey(DNProfileManager::kRecentVideoProfileKey);
    if (recent.empty()) fail("cannot archive a recent-profile list");
    addSeed(folder, "recent-video.archive", bytesOf(recent.data(), recent.size()));
}

}  // namespace vantrel::fuzz

namespace vantrel::fuzz {
namespace {

void readEverything(platform::UserDefaults& defaults) {
    std::shared_ptr<DNSetting> setting = DNSetting::settingFromDefaults(defaults);
    if (!setting || !setting->mainWindowSetting() || !setting->appSetting() || !setting->downloadSetting() ||
        !setting->cameraSetting() || !setting->screenRecordSetting())
        fail("settings came back with a part missing");
    setting->saveToDefaults(defaults);

    DNProfileManager manager(defaults, VANTREL_FUZZ_RESOURCES);
    manager.loadRecentUseProfiles();
    for (std::int32_t type : {DNProfileTypeDVD, DNProfileTypeVideo}) {
        for (const auto& profile : manager.recentUseProfiles(type)) {
            (void)profile->title();
            (void)profile->profileSummary();
            (void)profile->videoResultion();
            (void)profile->copyWithZone();
        }
    }
}

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    DNProfile::registerCodingClasses();
    const std::string_view bytes = bytesOf(data, size);

    // The bytes as the settings file.
    writeBytes(defaultsPath(), bytes);
    platform::UserDefaults fromFile(defaultsPath());
    readEverything(fromFile);

    // The bytes as the archives stored in a fresh file.
    const std::string archivesPath = scratchFolder() + "/fuzz-archives.plist";
    std::filesystem::remove(archivesPath);
    platform::UserDefaults archives(archivesPath);
    const platform::Data stored(data, data + size);
    for (const char* key : kStoredKeys) archives.setObject(platform::Value(stored), key);
    readEverything(archives);
    return 0;
}
