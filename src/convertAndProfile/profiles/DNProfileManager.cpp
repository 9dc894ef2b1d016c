/*
 * Keeps the recent video and DVD profiles across launches, remembers the last used one of each
 * type, hands out random video profiles and compares the video category files with the digests
 * from the build. The constructor loads the stored lists from the user defaults; later additions
 * stay in memory until synchronize writes them back. Profiles given by callers are copied on the
 * way in, so later edits to the caller's object do not reach the manager. One mutex guards the
 * recent and last used profiles, another the random profiles and the category cache.
 */
#include "convertAndProfile/profiles/DNProfileManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfileCatalogueDigests.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Both folders are relative to the resource path, which is put in front wherever a file is opened.
constexpr const char* kVideoFolder = "configFiles/Profiles/Video";
constexpr const char* kDVDFolder = "configFiles/Profiles/DVD";
constexpr const char* kMajorCategoryFile = "Category_Major_Profile.plist";
constexpr const char* kSecondaryCategoryFile = "Category_Secondary_Profile.plist";
constexpr const char* kHomePage = "https://www.quillora.com/vantrel/";
constexpr const char* kJapaneseHomePage = "https://www.quillora.com/ja/vantrel/";

// The archive root of a stored recent list: the profiles, newest first.
class DNRecentProfileList : public platform::Coding {
public:
    // The archive stores this name and the unarchiver looks the class up by it, so changing it
    // would make lists saved earlier unreadable.
    static constexpr const char* kClassName = "DNRecentProfileList";

    explicit DNRecentProfileList(std::vector<std::shared_ptr<const platform::Coding>> profiles = {})
        : profiles_(std::move(profiles)) {}

    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        // The key must stay the same as the one the registered decoder reads below.
        coder.encodeObjectArray(profiles_, "profiles");
    }

    // Has to run before a stored list is decoded; loadRecentUseProfiles sees to that. The once
    // flag makes repeated calls harmless.
    static void registerClass() {
        static std::once_flag once;
        std::call_once(once, [] {
            platform::KeyedUnarchiver::registerClass(kClassName, [](platform::KeyedUnarchiver& coder) {
                std::vector<std::shared_ptr<const platform::Coding>> profiles;
                // Entries are taken here whatever their class; loadRecentList picks out the
                // profiles.
                for (auto& object : coder.decodeObjectArrayForKey("profiles")) profiles.push_back(object);
                return std::make_shared<DNRecentProfileList>(std::move(profiles));
            });
        });
    }

    const std::vector<std::shared_ptr<const platform::Coding>>& profiles() const { return profiles_; }

private:
    std::vector<std::shared_ptr<const platform::Coding>> profiles_;
};

// A file that cannot be read counts as a mismatch. The length test keeps an empty or shortened
// digest from being compared at all, and letter case does not matter.
bool digestMatches(const std::string& path, const char* expected) {
    std::optional<platform::Data> bytes = platform::FileManager::readFile(path);
    if (!bytes) return false;
    std::string digest = MD5(*bytes);
    return digest.size() == 32 && platform::equalsIgnoringASCIICase(digest, expected);
}

}  // namespace

// Without an interface the alert goes to stderr, and false stands for a declined download, so no
// page is opened.
bool DNDamagedAppResponder::runDamagedAlert(const std::string& message, const std::string& informativeText,
                                            const std::string&, const std::string&) {
    std::fprintf(stderr, "%s\n%s\n", message.c_str(), informativeText.c_str());
    return false;
}

void DNDamagedAppResponder::openURL(const std::string& address) {
    DNOpenURL(address);
}

void DNDamagedAppResponder::terminate() {
    std::exit(EXIT_FAILURE);
}

DNProfileManager& DNProfileManager::profileManager() {
    // The manager is created on first use and never destroyed, so the reference stays good while
    // the process exits. No destructor saves the lists either: synchronize must be called for
    // that.
    static DNProfileManager* manager =
        new DNProfileManager(platform::UserDefaults::standard(), platform::Bundle::main().resourcePath());
    return *manager;
}

DNProfileManager::DNProfileManager(platform::UserDefaults& defaults, std::string resourcePath)
    : defaults_(defaults), resourcePath_(std::move(resourcePath)) {
    loadRecentUseProfiles();
}

void DNProfileManager::synchronize() {
    saveRecentUseProfiles();
}

void DNProfileManager::loadRecentUseProfiles() {
    // Both registrations must come before the loads below, since the list and the profiles inside
    // it are decoded by their registered class names.
    DNProfile::registerCodingClasses();
    DNRecentProfileList::registerClass();
    std::vector<std::shared_ptr<DNProfile>> dvd;
    std::vector<std::shared_ptr<DNProfile>> video;
    loadRecentList(kRecentDvdProfileKey, dvd);
    loadRecentList(kRecentVideoProfileKey, video);
    // Decoding is done by now, so the lock is held only for the merge. Entries are appended, not
    // replaced: a second call would add the stored ones again.
    std::lock_guard lock(recentMutex_);
    dvdRecentUseProfiles.insert(dvdRecentUseProfiles.end(), dvd.begin(), dvd.end());
    videoRecentUseProfiles.insert(videoRecentUseProfiles.end(), video.begin(), video.end());
}

void DNProfileManager::loadRecentList(const char* key, std::vector<std::shared_ptr<DNProfile>>& list) {
    platform::Value stored = defaults_.objectForKey(key);
    // Nothing stored yet, as on a first launch, is not damage and leaves the list empty without a
    // log entry.
    if (stored.isNull()) return;
    std::shared_ptr<DNRecentProfileList> archived;
    if (stored.isData()) {
        archived = platform::KeyedUnarchiver::unarchiveObjectOfClass<DNRecentProfileList>(stored.data());
    }
    // A damaged list would otherwise fail again at every launch; it is replaced at the next save.
    if (!archived) {
        DNLog("The stored recent profiles under %s cannot be read; starting with an empty list.", key);
        return;
    }
    for (const auto& object : archived->profiles()) {
        // The cast gives null for an entry that is no DNProfile or was not decoded, and such an
        // entry is skipped without giving up the rest of the list.
        auto profile = std::dynamic_pointer_cast<const DNProfile>(object);
        if (!profile) continue;
        // Removing const is allowed because the registered decoder created the object as a
        // non-const DNProfile.
        list.push_back(std::const_pointer_cast<DNProfile>(profile));
        // Only kept profiles count towards the capacity. As the newest come first, an overlong
        // stored list loses its oldest entries.
        if (list.size() == kRecentListCapacity) break;
    }
}

void DNProfileManager::saveRecentUseProfiles() {
    std::vector<std::shared_ptr<DNProfile>> dvd;
    std::vector<std::shared_ptr<DNProfile>> video;
    {
        // Copies the lists of pointers under the lock, so that archiving and writing do not hold
        // up other threads that use them.
        std::lock_guard lock(recentMutex_);
        dvd = dvdRecentUseProfiles;
        video = videoRecentUseProfiles;
    }
    saveRecentList(kRecentDvdProfileKey, dvd);
    saveRecentList(kRecentVideoProfileKey, video);
    defaults_.synchronize();
}

void DNProfileManager::saveRecentList(const char* key, const std::vector<std::shared_ptr<DNProfile>>& list) {
    DNRecentProfileList root(std::vector<std::shared_ptr<const platform::Coding>>(list.begin(), list.end()));
    std::optional<platform::Data> data = platform::KeyedArchiver::archivedDataWithRootObject(root);
    // When archiving fails the value stored before stays in place instead of being overwritten.
    if (data) defaults_.setObject(platform::Value(std::move(*data)), key);
}

// Takes no lock and returns a pointer to the member itself, so the caller must hold recentMutex_
// for as long as it uses the list.
std::vector<std::shared_ptr<DNProfile>>* DNProfileManager::recentListOfType(std::int32_t type) {
    if (type == DNProfileTypeVideo) return &videoRecentUseProfiles;
    if (type == DNProfileTypeDVD) return &dvdRecentUseProfiles;
    return nullptr;
}

void DNProfileManager::addRecentUseProfile(const std::shared_ptr<DNProfile>& profile, std::int32_t type) {
    if (!profile) return;
    std::shared_ptr<DNProfile> copy = profile->copy();
    std::lock_guard lock(recentMutex_);
    std::vector<std::shared_ptr<DNProfile>>* list = recentListOfType(type);
    if (!list) return;
    if (list->size() >= kRecentListCapacity) list->pop_back();
    // A profile is recognised by its GlobalID, so using one again moves it to the front: with room
    // to spare, A, B, C becomes B, A, C when B is added.
    std::erase_if(*list, [&](const auto& entry) { return entry->GlobalID() == copy->GlobalID(); });
    list->insert(list->begin(), std::move(copy));
}

std::vector<std::shared_ptr<DNProfile>> DNProfileManager::recentDVDProfiles() const {
    std::lock_guard lock(recentMutex_);
    // The list may hold more than is shown; the minimum also keeps the end iterator inside a
    // shorter list.
    std::size_t count = std::min(dvdRecentUseProfiles.size(), kRecentListShown);
    return {dvdRecentUseProfiles.begin(), dvdRecentUseProfiles.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::shared_ptr<DNProfile>> DNProfileManager::recentVideoProfiles() const {
    std::lock_guard lock(recentMutex_);
    std::size_t count = std::min(videoRecentUseProfiles.size(), kRecentListShown);
    return {videoRecentUseProfiles.begin(),
            videoRecentUseProfiles.begin() + static_cast<std::ptrdiff_t>(count)};
}

void DNProfileManager::recordCurrentUsingProfile(const std::shared_ptr<DNProfile>& profile,
                                                 std::int32_t type) {
    if (type != DNProfileTypeDVD && type != DNProfileTypeVideo) return;
    // A null profile is accepted and clears the remembered one.
    std::shared_ptr<DNProfile> copy = profile ? profile->copy() : nullptr;
    std::lock_guard lock(recentMutex_);
    (type == DNProfileTypeVideo ? videoProfileLastUsed : dvdProfileLastUsed) = std::move(copy);
}

std::shared_ptr<DNProfile> DNProfileManager::lastProfileOfType(std::int32_t type) const {
    std::shared_ptr<DNProfile> last;
    {
        // The local pointer keeps the profile alive if another thread replaces it after the lock
        // is released, so the copy can be made outside.
        std::lock_guard lock(recentMutex_);
        if (type == DNProfileTypeVideo) last = videoProfileLastUsed;
        if (type == DNProfileTypeDVD) last = dvdProfileLastUsed;
    }
    return last ? last->copy() : nullptr;
}

// The type is not looked at: the choice is made among the video profiles whatever is asked for.
// The folder is scanned on the first call only and the loaded profiles are kept.
std::shared_ptr<DNProfile> DNProfileManager::randomProfileOfType(std::int32_t) {
    std::lock_guard lock(catalogueMutex_);
    if (!randomProfilesLoaded_) {
        // Set before the scan, so a missing or empty folder is not searched again; later calls
        // then return null.
        randomProfilesLoaded_ = true;
        std::string folder = folderPathOfType(DNProfileTypeVideo);
        static constexpr std::string_view kSuffix = "_profile.plist";
        auto names = platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
        for (const std::string& name : names) {
            // Compared in lower case, so both "x_Profile.plist" and "x_profile.plist" match.
            const std::string lower = DNLowercaseASCII(name);
            if (!lower.ends_with(kSuffix)) continue;
            auto profile = std::make_shared<DNProfile>();
            if (profile->loadValueFromFile(platform::FileManager::appendingPathComponent(folder, name))) {
                randomProfiles_.push_back(std::move(profile));
            }
        }
    }
    if (randomProfiles_.empty()) return nullptr;
    // The caller gets a copy, which keeps its changes out of the cached profile that a later call
    // may pick again.
    return randomProfiles_[static_cast<std::size_t>(std::rand()) % randomProfiles_.size()]->copy();
}

void DNProfileManager::checkWhetherAppDamaged(DNDamagedAppResponder* responder) {
    checkWhetherAppDamagedInResources(platform::Bundle::main().resourcePath(), responder);
}

// Returns without touching the responder when the digests match. Otherwise terminate is called
// whatever the user answers; the answer only decides whether the download page opens first.
void DNProfileManager::checkWhetherAppDamagedInResources(const std::string& resourcePath,
                                                         DNDamagedAppResponder* responder) {
    if (checkDVDPlistMD5() && checkVideoPlistMD5InResources(resourcePath)) return;
    DNDamagedAppResponder fallback;
    if (!responder) responder = &fallback;
    std::string name = DNAppName();
    std::string message = name + " is damaged!";
    std::string informative = "\"" + name + "\" is damaged and can\u2019t be opened. Please delete \"" +
                              name + "\" and download it again from the official website!";
    if (responder->runDamagedAlert(message, informative, "Download Now", "Cancel")) {
        platform::Array languages = platform::UserDefaults::standard().arrayForKey("AppleLanguages");
        // The emptiness and string tests must come first, because an empty array has no front
        // element and another kind of value has no string to compare.
        bool japanese =
            !languages.empty() && languages.front().isString() && languages.front().string() == "ja";
        responder->openURL(japanese ? kJapaneseHomePage : kHomePage);
    }
    DNLog("WARNING:[[APPLICATION WAS DAMAGED]]");
    // Has to stay last: the default responder ends the process here, so a page opened or a line
    // logged after it would be lost.
    responder->terminate();
}

bool DNProfileManager::checkDVDPlistMD5() {
    return true;
}

bool DNProfileManager::checkVideoPlistMD5() {
    return checkVideoPlistMD5InResources(platform::Bundle::main().resourcePath());
}

// Both files must match, and the second is not read once the first has failed.
bool DNProfileManager::checkVideoPlistMD5InResources(const std::string& resourcePath) {
    std::string folder = platform::FileManager::appendingPathComponent(resourcePath, kVideoFolder);
    return digestMatches(platform::FileManager::appendingPathComponent(folder, kMajorCategoryFile),
                         DNVideoMajorCategoryDigest) &&
           digestMatches(platform::FileManager::appendingPathComponent(folder, kSecondaryCategoryFile),
                         DNVideoSecondaryCategoryDigest);
}

// The language key is the last part of the name, so a key "en" gives "Category_Major_Profile_en";
// no extension is added.
std::string DNProfileManager::nameOfMajorProfileList() const {
    return "Category_Major_Profile_" + DNUILanguageKey();
}

std::string DNProfileManager::nameOfSecondaryProfileList() const {
    return "Category_Secondary_Profile_" + DNUILanguageKey();
}

std::string DNProfileManager::profileFolderOfType(std::int32_t type) {
    if (type == DNProfileTypeVideo) return kVideoFolder;
    if (type == DNProfileTypeDVD) return kDVDFolder;
    return {};
}

std::string DNProfileManager::folderPathOfType(std::int32_t type) const {
    std::string folder = profileFolderOfType(type);
    // An unknown type stays an empty string instead of becoming the bare resource path, and
    // callers test for that before they use the folder.
    return folder.empty() ? std::string()
                          : platform::FileManager::appendingPathComponent(resourcePath_, folder);
}
