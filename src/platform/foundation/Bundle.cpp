/*
 * Works out where a bundle's parts lie and finds resources in them. Paths are built afresh on each
 * call from the stored bundle path; the one cached state is the info dictionary, loaded on first
 * use. Both resource lookups walk the same folder list from searchFolders(), so its order alone
 * decides which copy of a file wins. Files are looked for on disk at every call, and a missing one
 * gives an empty result rather than an error.
 */
#include "platform/foundation/Bundle.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PropertyList.h"

namespace platform {

namespace {

std::string joined(const std::string& folder, const std::string& component) {
    return component.empty() ? folder : FileManager::appendingPathComponent(folder, component);
}

// The type may be given with or without its dot: "icon" with "png" or ".png" both give "icon.png".
std::string fileName(const std::string& name, const std::string& type) {
    std::string extension = type.rfind('.', 0) == 0 ? type.substr(1) : type;
    return extension.empty() ? name : name + "." + extension;
}

// The comparison is case-sensitive, and something must stand before the dot: ".png" does not have
// the extension "png". An empty type matches every name.
bool hasExtension(const std::string& name, const std::string& type) {
    std::string extension = type.rfind('.', 0) == 0 ? type.substr(1) : type;
    if (extension.empty()) return true;
    return name.size() > extension.size() + 1 &&
           name.compare(name.size() - extension.size(), std::string::npos, extension) == 0 &&
           name[name.size() - extension.size() - 1] == '.';
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string mainBundlePath() {
    // A variable that is set but empty counts as unset.
    if (const char* overridden = std::getenv("VANTREL_BUNDLE"); overridden && *overridden) {
        std::string path = overridden;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // Drops the program name, its folder and Contents: /opt/app/Contents/bin/tool gives /opt/app.
    return program.parent_path().parent_path().parent_path().string();
}

}  // namespace

Bundle& Bundle::main() {
    // The path is worked out at the first call only; changing the environment variable later has
    // no effect.
    static Bundle* bundle = new Bundle(mainBundlePath());  // never destroyed: used until the very end
    return *bundle;
}

Bundle::Bundle(std::string bundlePath) : bundlePath_(std::move(bundlePath)) {}

std::string Bundle::contentsPath() const {
    return joined(bundlePath_, "Contents");
}
std::string Bundle::resourcePath() const {
    return joined(contentsPath(), "Resources");
}
std::string Bundle::frameworksPath() const {
    return joined(contentsPath(), "fws");
}

std::string Bundle::executablePath() const {
    std::string name = objectForInfoDictionaryKey("CFBundleExecutable").toString();
    // A name with a slash could lead out of bin, so it is replaced by the default just as an empty
    // one is.
    if (name.empty() || name.find('/') != std::string::npos) name = "vantrel";
    return joined(joined(contentsPath(), "bin"), name);
}

const Value& Bundle::infoDictionary() const {
    // Concurrent first callers wait here until info_ is filled. Nothing writes it afterwards,
    // which is why a plain reference can be handed out without a lock.
    std::call_once(infoOnce_, [this] {
        std::optional<Value> read = PropertyList::readFile(joined(contentsPath(), "Info.plist"));
        info_ = read && read->isDictionary() ? std::move(*read) : Value::dictionary();
    });
    return info_;
}

Value Bundle::objectForInfoDictionaryKey(const std::string& key) const {
    return infoDictionary()[key];
}

std::vector<std::string> Bundle::searchFolders(const std::string& inDirectory) const {
    std::string resources = resourcePath();
    std::vector<std::string> folders{joined(resources, inDirectory)};
    std::vector<std::string> languages = Locale::preferredLanguages();
    auto english = std::find(languages.begin(), languages.end(), "en");
    // Base goes just before "en", or last when "en" is not in the list. Preferences of de, en, fr
    // search the plain folder, then de, Base, en and fr.
    languages.insert(english, "Base");
    for (const std::string& language : languages) {
        folders.push_back(joined(joined(resources, language + ".lproj"), inDirectory));
    }
    return folders;
}

std::string Bundle::pathForResource(const std::string& name, const std::string& type,
                                    const std::string& inDirectory) const {
    if (name.empty()) return {};
    std::string file = fileName(name, type);
    for (const std::string& folder : searchFolders(inDirectory)) {
        std::string path = joined(folder, file);
        // The first hit ends the search, so a file directly in Resources hides its translations.
        // Any entry counts, a folder too.
        if (exists(path)) return path;
    }
    return {};
}

std::vector<std::string> Bundle::pathsForResourcesOfType(const std::string& type,
                                                         const std::string& inDirectory) const {
    std::vector<std::string> paths;
    std::set<std::string> seen;
    for (const std::string& folder : searchFolders(inDirectory)) {
        std::optional<std::vector<std::string>> names = FileManager::contentsOfDirectory(folder);
        // Many bundles lack some language folders; one that cannot be listed is passed over.
        if (!names) continue;
        for (const std::string& name : *names) {
            if (name.empty() || name[0] == '.' || !hasExtension(name, type)) continue;
            // Language folders are skipped when they sit among the resources themselves.
            if (hasExtension(name, "lproj") && type != "lproj" && type != ".lproj") continue;
            // Files are told apart by name alone, so one found in several folders is listed once,
            // from the earliest folder.
            if (seen.insert(name).second) paths.push_back(joined(folder, name));
        }
    }
    return paths;
}

}  // namespace platform
