// The profile chooser's questions to the catalogue: major categories of a group, secondary
// categories of a major category, profiles of a category, and the recent profiles.
#include "Utilities/DNLogger.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/FileManager.h"

namespace {

// DNProfileManager.cpp has its own copies of these two names for the digest check, so a renamed
// file must be changed in both places.
constexpr const char* kMajorCategoryFile = "Category_Major_Profile.plist";
constexpr const char* kSecondaryCategoryFile = "Category_Secondary_Profile.plist";

}  // namespace

// Each combination of type and level has its own slot, filled on first use and kept, so later
// changes on disk are not seen. The lock covers only the lookup and the load; callers read the
// returned category after it is released.
std::shared_ptr<NXProfileCategory> DNProfileManager::categoryOfType(std::int32_t type, bool major) {
    std::string folder = folderPathOfType(type);
    if (folder.empty()) return nullptr;
    std::lock_guard lock(catalogueMutex_);
    // The empty folder has already ruled out other types, so what is not video here is DVD. The
    // reference makes the assignment below fill the member itself.
    std::shared_ptr<NXProfileCategory>& category =
        type == DNProfileTypeVideo ? (major ? _major_videoProfileMajor : _secondary_videoProfileMajor)
                                   : (major ? _major_dvdProfileMajor : _secondary_dvdProfileMajor);
    if (!category) {
        category = NXProfileCategory::categoryWithFilePath(platform::FileManager::appendingPathComponent(
            folder, major ? kMajorCategoryFile : kSecondaryCategoryFile));
    }
    return category;
}

std::vector<std::shared_ptr<NXProfileCategoryItem>> DNProfileManager::major_ProfileCategoriesOfType(
    std::int32_t type, std::int32_t membership) {
    std::vector<std::shared_ptr<NXProfileCategoryItem>> items;
    std::shared_ptr<NXProfileCategory> category = categoryOfType(type, true);
    if (!category) return items;
    for (const auto& item : category->categoryItems()) {
        if (item->membership() == membership) items.push_back(item);
    }
    return items;
}

// The result follows the order of the secondary file, not of the major category's content: content
// B, A with a file listing A, B gives A, B. An ID without a matching item is passed over silently.
std::vector<std::shared_ptr<NXProfileCategoryItem>> DNProfileManager::secondaryProfileCategoriesOfMajor(
    const std::shared_ptr<NXProfileCategoryItem>& major, std::int32_t type) {
    std::vector<std::shared_ptr<NXProfileCategoryItem>> items;
    std::shared_ptr<NXProfileCategory> category = categoryOfType(type, false);
    if (!category || !major) return items;
    const platform::Array& content = major->content();
    for (const auto& item : category->categoryItems()) {
        for (const platform::Value& entry : content) {
            if (entry == item->ID()) {
                items.push_back(item);
                // Stops at the first match, so an ID listed twice in the content does not add the
                // item twice.
                break;
            }
        }
    }
    return items;
}

// Reads the files anew on each call and returns fresh objects in content order, so a caller may
// change them without affecting a later call.
std::vector<std::shared_ptr<DNProfile>> DNProfileManager::profilesOfSecondary(
    const std::shared_ptr<NXProfileCategoryItem>& item, std::int32_t type) {
    std::vector<std::shared_ptr<DNProfile>> profiles;
    std::string folder = folderPathOfType(type);
    if (folder.empty() || !item) return profiles;
    for (const platform::Value& entry : item->content()) {
        std::string name = entry.toString();
        // Content names a file of this folder, never a path elsewhere.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
            DNLog("Skipping the profile entry \"%s\": not a profile name.", name.c_str());
            continue;
        }
        // Entries carry no extension: "abc" is read from abc.plist in the type's folder.
        std::string path = platform::FileManager::appendingPathComponent(folder, name + ".plist");
        auto profile = std::make_shared<DNProfile>();
        profile->setProfilePath(path);
        // A profile that cannot be loaded could never be converted, so it is not offered.
        if (!profile->loadValueFromFile(path)) {
            DNLog("Skipping the profile \"%s\": %s is missing or unreadable.", name.c_str(), path.c_str());
            continue;
        }
        profiles.push_back(std::move(profile));
    }
    return profiles;
}

// The vector is a copy but its elements are the stored profiles themselves, so changing one also
// changes what the next save writes.
std::vector<std::shared_ptr<DNProfile>> DNProfileManager::recentUseProfiles(std::int32_t type) const {
    if (type == DNProfileTypeVideo) return recentVideoProfiles();
    if (type == DNProfileTypeDVD) return recentDVDProfiles();
    return {};
}
