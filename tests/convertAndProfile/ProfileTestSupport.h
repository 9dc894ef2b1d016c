// Shared helpers of the profile tests: profile files written from dictionaries, the catalogue
// folders of the bundle, the interface language, and a media node for the bitrate advice.
#pragma once

#include <optional>
#include <string>

#include "convertAndProfile/profiles/DNBitrateAdviceSource.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "platform/foundation/Value.h"

namespace profiles_test {

// Writes the dictionary as "<folder>/<name>.plist" and returns the path.
std::string writePlist(const std::string& folder, const std::string& name, const platform::Value& root);

// The resources folder of the built bundle and its catalogue folder of a profile type.
std::string bundleResources();
std::string catalogueFolder(std::int32_t type);

// A small but complete profile dictionary: every option, a bitrate range of 500..5000.
platform::Dictionary sampleProfileDictionary();
std::shared_ptr<DNProfile> profileWithID(std::int32_t globalID);

// Sets the interface language for the lifetime of the object.
class ScopedInterfaceLanguage {
public:
    explicit ScopedInterfaceLanguage(const std::string& language);
    ~ScopedInterfaceLanguage();

private:
    platform::Value previous_;
};

struct FakeAdviceNode : DNBitrateAdviceSource {
    bool plainFileNode = true;
    std::optional<DNSize> trackSize;
    std::optional<std::int32_t> heldPhase;

    bool adviceIsPlainFileNode() const override { return plainFileNode; }
    std::optional<DNSize> adviceSelectedVideoTrackSize() const override { return trackSize; }
    std::optional<std::int32_t> adviceHeldProfileQualityPhase() const override { return heldPhase; }
};

}  // namespace profiles_test
