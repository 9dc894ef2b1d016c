// DNProfileManager: the process-wide keeper of the profile catalogue. It answers the chooser's
// category questions, keeps per profile type (1 DVD, 2 video) the recently used profiles (stored in
// the user defaults across launches) and the profile last configured in this run, and runs the
// start-up integrity test of the video category files.
//
// Threads: the recent lists and last-used profiles are guarded by the manager's lock, since the
// conversion thread adds to them while the interface reads them. The catalogue queries run on the
// main thread. Every profile handed in or out is a copy.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/profiles/NXProfileCategory.h"

namespace platform {
class UserDefaults;
}

// What the integrity test does when the category files are damaged. The application installs one
// that shows a real alert; the default prints the texts to the standard error stream.
class DNDamagedAppResponder {
public:
    virtual ~DNDamagedAppResponder() = default;
    // Shows the modal alert; true when the default button was pressed.
    virtual bool runDamagedAlert(const std::string& message, const std::string& informativeText,
                                 const std::string& defaultButton, const std::string& alternateButton);
    virtual void openURL(const std::string& address);
    // Ends the application; does not return in the running program.
    virtual void terminate();
};

class DNProfileManager {
public:
    // Keys of the stored recent lists in the user defaults.
    static constexpr const char* kRecentDvdProfileKey = "NXRecentDvdProfile_";
    static constexpr const char* kRecentVideoProfileKey = "NXRecentVideoProfile_";
    // Entries a recent list keeps, and how many the interface shows.
    static constexpr std::size_t kRecentListCapacity = 6;
    static constexpr std::size_t kRecentListShown = 5;

    // DNProfileManager.cpp: the shared manager, the recent lists, the integrity test
    // The shared manager over the standard user defaults and the main bundle's resources; made on
    // first use (which reads the stored recent lists) and kept for the whole process.
    static DNProfileManager& profileManager();

    // A manager over the given defaults and resources folder ("<bundle>/Contents/Resources").
    DNProfileManager(platform::UserDefaults& defaults, std::string resourcePath);
    DNProfileManager(const DNProfileManager&) = delete;
    DNProfileManager& operator=(const DNProfileManager&) = delete;

    // Stores the recent lists and writes the user defaults at once (at termination).
    void synchronize();
    // Appends the stored lists; a stored list that cannot be read is dropped and logged.
    void loadRecentUseProfiles();
    void saveRecentUseProfiles();

    // Puts a copy of the profile at the front of the type's recent list: at most one entry per
    // GlobalID, at most six entries. Other types are ignored. Safe on any thread.
    void addRecentUseProfile(const std::shared_ptr<DNProfile>& profile, std::int32_t type);
    // The newest five entries (all when fewer). The entries are the manager's own: copy one before
    // changing it.
    std::vector<std::shared_ptr<DNProfile>> recentDVDProfiles() const;
    std::vector<std::shared_ptr<DNProfile>> recentVideoProfiles() const;

    // A copy of the profile becomes the type's last used profile (types 1 and 2 only).
    void recordCurrentUsingProfile(const std::shared_ptr<DNProfile>& profile, std::int32_t type);
    // A fresh copy of the type's last used profile; null before one was recorded in this run.
    std::shared_ptr<DNProfile> lastProfileOfType(std::int32_t type) const;
    // A random video profile of the catalogue (the type is not consulted); null when there is none.
    std::shared_ptr<DNProfile> randomProfileOfType(std::int32_t type);

    // The integrity test of the video category files, run once at start-up: when it fails, the
    // responder's alert is shown, the web site may be opened, the log gets a warning and the
    // application ends. The responder may be null for the default one.
    static void checkWhetherAppDamaged(DNDamagedAppResponder* responder = nullptr);
    // The same test over another resources folder.
    static void checkWhetherAppDamagedInResources(const std::string& resourcePath,
                                                  DNDamagedAppResponder* responder = nullptr);
    // Always true: the DVD category files are not tested.
    static bool checkDVDPlistMD5();
    // Whether both video category files of the main bundle were read and match the shipped digests.
    static bool checkVideoPlistMD5();
    // The same test over another resources folder.
    static bool checkVideoPlistMD5InResources(const std::string& resourcePath);

    // "Category_Major_Profile_<language key>" and "Category_Secondary_Profile_<language key>".
    std::string nameOfMajorProfileList() const;
    std::string nameOfSecondaryProfileList() const;

    // The catalogue folder of a profile type inside the resources; empty for other types.
    static std::string profileFolderOfType(std::int32_t type);
    const std::string& resourcePath() const { return resourcePath_; }

    // DNProfileManager+ProfileCatogery.cpp: the category queries; nothing for types other than 1 and 2
    // The major categories of a chooser group, in file order.
    std::vector<std::shared_ptr<NXProfileCategoryItem>> major_ProfileCategoriesOfType(
        std::int32_t type, std::int32_t membership);
    // The secondary categories that the major category's content names, in the secondary file's order.
    std::vector<std::shared_ptr<NXProfileCategoryItem>> secondaryProfileCategoriesOfMajor(
        const std::shared_ptr<NXProfileCategoryItem>& major, std::int32_t type);
    // The profiles of a category, read afresh from their files at every call, in content order.
    // An entry whose file is missing or unreadable is left out: it could never be converted.
    std::vector<std::shared_ptr<DNProfile>> profilesOfSecondary(
        const std::shared_ptr<NXProfileCategoryItem>& item, std::int32_t type);
    std::vector<std::shared_ptr<DNProfile>> recentUseProfiles(std::int32_t type) const;

private:
    // DNProfileManager.cpp
    std::string folderPathOfType(std::int32_t type) const;
    std::vector<std::shared_ptr<DNProfile>>* recentListOfType(std::int32_t type);
    void loadRecentList(const char* key, std::vector<std::shared_ptr<DNProfile>>& list);
    void saveRecentList(const char* key, const std::vector<std::shared_ptr<DNProfile>>& list);

    // DNProfileManager+ProfileCatogery.cpp
    std::shared_ptr<NXProfileCategory> categoryOfType(std::int32_t type, bool major);

    platform::UserDefaults& defaults_;
    const std::string resourcePath_;

    mutable std::mutex recentMutex_;
    std::vector<std::shared_ptr<DNProfile>> dvdRecentUseProfiles;
    std::vector<std::shared_ptr<DNProfile>> videoRecentUseProfiles;
    std::shared_ptr<DNProfile> dvdProfileLastUsed;
    std::shared_ptr<DNProfile> videoProfileLastUsed;

    // Read on first use.
    std::mutex catalogueMutex_;
    std::shared_ptr<NXProfileCategory> _major_dvdProfileMajor;
    std::shared_ptr<NXProfileCategory> _major_videoProfileMajor;
    std::shared_ptr<NXProfileCategory> _secondary_dvdProfileMajor;
    std::shared_ptr<NXProfileCategory> _secondary_videoProfileMajor;
    std::vector<std::shared_ptr<DNProfile>> randomProfiles_;
    bool randomProfilesLoaded_ = false;
};
