/*
 * Turns the stored settings archive into an object and back. Loading registers the classes,
 * decodes through initWithCoder, which may leave parts null, and then lets makeMissingParts fill
 * the gaps; saving runs encodeWithCoder and stores the resulting data under one key. One mutex per
 * object guards the five part pointers, not the values inside the parts.
 */
#include "Utilities/DNSetting.h"

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNScreenRecorderSetting.h"
#include "Utilities/NXCameraRecorderSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"

namespace {

// Ties the class names in an archive to the functions that decode them, so it has to run before
// anything is unarchived. call_once limits it to one run, although each load calls it and loads
// may overlap on several threads.
void registerSettingClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        using platform::KeyedUnarchiver;
        KeyedUnarchiver::registerClass("DNSetting",
                                       [](KeyedUnarchiver& c) { return DNSetting::initWithCoder(c); });
        KeyedUnarchiver::registerClass(
            "DNMainWindowSetting", [](KeyedUnarchiver& c) { return DNMainWindowSetting::initWithCoder(c); });
        KeyedUnarchiver::registerClass("NXVideoDownloadSetting", [](KeyedUnarchiver& c) {
            return NXVideoDownloadSetting::initWithCoder(c);
        });
        KeyedUnarchiver::registerClass("NXCameraRecorderSetting", [](KeyedUnarchiver& c) {
            return NXCameraRecorderSetting::initWithCoder(c);
        });
        KeyedUnarchiver::registerClass("DNScreenRecorderSetting", [](KeyedUnarchiver& c) {
            return DNScreenRecorderSetting::initWithCoder(c);
        });
        KeyedUnarchiver::registerClass("DNAppSetting",
                                       [](KeyedUnarchiver& c) { return DNAppSetting::initWithCoder(c); });
    });
}

}  // namespace

// The lock is held during the load, so threads that ask at the same moment wait and get the same
// object. Nothing that runs while loading may call shareSetting again, because the mutex is not
// recursive.
std::shared_ptr<DNSetting> DNSetting::shareSetting() {
    static std::mutex lock;
    static std::shared_ptr<DNSetting> shared;  // never released
    std::lock_guard guard(lock);
    if (!shared) shared = settingFromDefaults(platform::UserDefaults::standard());
    return shared;
}

std::shared_ptr<DNSetting> DNSetting::settingFromDefaults(platform::UserDefaults& defaults) {
    registerSettingClasses();
    std::shared_ptr<DNSetting> setting;
    platform::Value stored = defaults.objectForKey(kApplicationSetting002);
    // An absent value, or one that is not data, leaves `setting` null and ends in a fresh object,
    // just as a failed unarchive does.
    if (stored.isData())
        setting = platform::KeyedUnarchiver::unarchiveObjectOfClass<DNSetting>(stored.data());
    if (!setting) return std::make_shared<DNSetting>();
    // Decoding leaves absent parts null; without this step the accessors would hand null to their
    // callers.
    setting->makeMissingParts();
    return setting;
}

DNSetting::DNSetting() : DNSetting(Empty{}) {
    makeMissingParts();
}

// Leaves every part null for initWithCoder to assign; building default parts first would be wasted
// work.
DNSetting::DNSetting(Empty) {}

void DNSetting::makeMissingParts() {
    // The main-window part is never stored, so it is always made here.
    std::lock_guard guard(lock_);
    // Only null parts are made, so decoded ones survive. The constructors run while lock_ is held
    // and must not call this object's accessors, which take the same lock.
    if (!mainWindowSetting_) mainWindowSetting_ = std::make_shared<DNMainWindowSetting>();
    if (!downloadSetting_) downloadSetting_ = std::make_shared<NXVideoDownloadSetting>();
    if (!cameraSetting_) cameraSetting_ = std::make_shared<NXCameraRecorderSetting>();
    if (!screenRecordSetting_) screenRecordSetting_ = std::make_shared<DNScreenRecorderSetting>();
    if (!appSetting_) appSetting_ = std::make_shared<DNAppSetting>();
}

bool DNSetting::save() {
    return saveToDefaults(platform::UserDefaults::standard());
}

bool DNSetting::saveToDefaults(platform::UserDefaults& defaults) const {
    // Archiving comes before the defaults are touched, so a failure here leaves the previously
    // stored settings in place.
    std::optional<platform::Data> archive = platform::KeyedArchiver::archivedDataWithRootObject(*this);
    if (!archive) return false;
    defaults.setObject(platform::Value(std::move(*archive)), kApplicationSetting002);
    return defaults.synchronize();
}

// Each part is fetched through its locking accessor, and the returned pointer keeps it alive while
// it is encoded, even if another thread replaces it meanwhile. The keys must match those in
// initWithCoder, including "downloadOption", which differs from the accessor's name.
void DNSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
    coder.encodeString(DNAppVersion(), "runningVersion");
    coder.encodeObject(downloadSetting(), "downloadOption");
    coder.encodeObject(cameraSetting(), "cameraSetting");
    coder.encodeObject(screenRecordSetting(), "screenRecordSetting");
    coder.encodeObject(appSetting(), "appSetting");
}

std::shared_ptr<DNSetting> DNSetting::initWithCoder(platform::KeyedUnarchiver& coder) {
    // make_shared cannot reach the private constructor, hence the plain new.
    auto setting = std::shared_ptr<DNSetting>(new DNSetting(Empty{}));
    // If version 1.2 wrote the archive and 1.3 reads it, this is true; it is also true when no
    // version was stored. Nothing changes the flag afterwards, so the answer holds for the
    // object's whole life.
    setting->firstRun_ = !coder.containsValueForKey("runningVersion") ||
                         coder.decodeStringForKey("runningVersion") != DNAppVersion();
    setting->downloadSetting_ = coder.decodeObjectOfClass<NXVideoDownloadSetting>("downloadOption");
    setting->cameraSetting_ = coder.decodeObjectOfClass<NXCameraRecorderSetting>("cameraSetting");
    setting->screenRecordSetting_ = coder.decodeObjectOfClass<DNScreenRecorderSetting>("screenRecordSetting");
    setting->appSetting_ = coder.decodeObjectOfClass<DNAppSetting>("appSetting");
    return setting;
}

// Copies the pointer under the lock, not the part: changes made through the result reach the
// shared part, and a caller's part stays alive after a replacement. The other part accessors work
// the same way.
std::shared_ptr<DNMainWindowSetting> DNSetting::mainWindowSetting() const {
    std::lock_guard guard(lock_);
    return mainWindowSetting_;
}

// Replaces the pointer only, so threads that fetched the old part go on using it. Null is stored
// as given; no fresh part is made in its place.
void DNSetting::setMainWindowSetting(std::shared_ptr<DNMainWindowSetting> setting) {
    std::lock_guard guard(lock_);
    mainWindowSetting_ = std::move(setting);
}

std::shared_ptr<NXVideoDownloadSetting> DNSetting::downloadSetting() const {
    std::lock_guard guard(lock_);
    return downloadSetting_;
}

void DNSetting::setDownloadSetting(std::shared_ptr<NXVideoDownloadSetting> setting) {
    std::lock_guard guard(lock_);
    downloadSetting_ = std::move(setting);
}

std::shared_ptr<NXCameraRecorderSetting> DNSetting::cameraSetting() const {
    std::lock_guard guard(lock_);
    return cameraSetting_;
}

void DNSetting::setCameraSetting(std::shared_ptr<NXCameraRecorderSetting> setting) {
    std::lock_guard guard(lock_);
    cameraSetting_ = std::move(setting);
}

std::shared_ptr<DNScreenRecorderSetting> DNSetting::screenRecordSetting() const {
    std::lock_guard guard(lock_);
    return screenRecordSetting_;
}

void DNSetting::setScreenRecordSetting(std::shared_ptr<DNScreenRecorderSetting> setting) {
    std::lock_guard guard(lock_);
    screenRecordSetting_ = std::move(setting);
}

std::shared_ptr<DNAppSetting> DNSetting::appSetting() const {
    std::lock_guard guard(lock_);
    return appSetting_;
}

void DNSetting::setAppSetting(std::shared_ptr<DNAppSetting> setting) {
    std::lock_guard guard(lock_);
    appSetting_ = std::move(setting);
}

std::string DNSetting::libraryFolder() {
    return platform::FileManager::appendingPathComponent(platform::StandardFolders::videosFolder(),
                                                         "Ver Odaru Rivared");
}

void DNSetting::createLibraryFolderIfNeeded() {
    std::string folder = libraryFolder();
    if (!platform::FileManager::isDirectory(folder)) DNCreateDirectory(folder);
}

std::string DNSetting::decodeFolder(const platform::KeyedUnarchiver& coder, std::string_view key) {
    std::string folder = coder.decodeStringForKey(key);
    return folder.empty() ? libraryFolder() : folder;
}
