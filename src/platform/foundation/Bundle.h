// platform::Bundle: the program's folder of resources, laid out as
//   <bundle>/Contents/Info.plist, Contents/bin/<program>, Contents/Resources/, Contents/fws/.
// The main bundle is $VANTREL_BUNDLE when set, else two levels above the running program's folder.
// A Bundle never changes after it is made and may be used from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {

class Bundle {
public:
    static Bundle& main();

    explicit Bundle(std::string bundlePath);

    const std::string& bundlePath() const { return bundlePath_; }
    std::string contentsPath() const;
    std::string resourcePath() const;
    std::string frameworksPath() const;
    // Contents/bin/ and the info dictionary's CFBundleExecutable.
    std::string executablePath() const;

    // Contents/Info.plist, read once; an empty dictionary when it is missing or damaged.
    const Value& infoDictionary() const;
    Value objectForInfoDictionaryKey(const std::string& key) const;

    // Looks in Resources/<directory>, then in the <language>.lproj folders of the preferred
    // languages, then Base.lproj and en.lproj. An empty type means that name is the whole file
    // name. Empty when there is no such resource.
    std::string pathForResource(const std::string& name, const std::string& type,
                                const std::string& inDirectory = "") const;
    // Every resource with the extension in Resources/<directory>, then the ones only found in a
    // language folder, from the most preferred language that has them.
    std::vector<std::string> pathsForResourcesOfType(const std::string& type,
                                                     const std::string& inDirectory = "") const;

private:
    std::vector<std::string> searchFolders(const std::string& inDirectory) const;

    std::string bundlePath_;
    mutable std::once_flag infoOnce_;
    mutable Value info_;
};

}  // namespace platform
