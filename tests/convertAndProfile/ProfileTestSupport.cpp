/*
 * Prepares the process for the profile tests and supplies their fixtures. Two file-scope constants
 * work during static initialization, before any test runs: one picks the bundle through an
 * environment variable, the other registers the environment that creates the support folder. The
 * path helpers build on each other, from the main bundle's resources to the catalogue folder of a
 * type, and profileWithID loads the sample dictionary before replacing its ID. The language guard
 * changes the shared standard defaults and puts the former value back at the end of its scope.
 */
#include "ProfileTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Utilities/Utilities.h"

#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Run directly (not through CTest), the program still finds the bundle the build made.
const bool bundleChosen = [] {
    // The last argument 0 keeps a value that is already set, so a bundle chosen by the caller's
    // environment wins over the built one.
    setenv("VANTREL_BUNDLE", VANTREL_TEST_BUNDLE_DIR, 0);
    return true;
}();

// The log opens its file in the support folder on its first line and never creates the folder;
// the folder must exist before any test logs, so that the log's contents can be checked.
class SupportFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DNCreateDirectory(DNAppSupportFolder()); }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here may free it.
// Registering it from an initializer puts it in place before the tests start.
const auto* supportFolder = ::testing::AddGlobalTestEnvironment(new SupportFolderEnvironment);

}  // namespace

namespace profiles_test {

std::string writePlist(const std::string& folder, const std::string& name, const platform::Value& root) {
    platform::FileManager::createDirectory(folder);
    std::string path = platform::FileManager::appendingPathComponent(folder, name + ".plist");
    // Throwing stops the test at the failed write, instead of letting it go on to read a missing
    // or stale file.
    if (!platform::PropertyList::writeFile(path, root)) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string bundleResources() {
    (void)bundleChosen;
    return platform::Bundle::main().resourcePath();
}

std::string catalogueFolder(std::int32_t type) {
    return platform::FileManager::appendingPathComponent(bundleResources(),
                                                         DNProfileManager::profileFolderOfType(type));
}

platform::Dictionary sampleProfileDictionary() {
    using platform::Array;
    using platform::Dictionary;
    using platform::Value;
    // Builds one option: the choices go under the key the option uses for its list, and current
    // becomes the default. Nothing here checks that current is among the choices, so each call has
    // to see to that.
    auto list = [](const char* key, Array values, const char* current) {
        return Value(
            Dictionary{{"Customizable", "1"}, {"DefaultValue", current}, {key, Value(std::move(values))}});
    };
    return Dictionary{
        {"ID", 5001001},
        {"Titles", Dictionary{{"en", "Sample"}}},
        {"Descriptions", "A sample profile"},
        {"FileFormat", "mp4"},
        {"FileNameSuffix", "mp4"},
        {"ArgvAssembler", "Video_To_H264_With_DAZuruziv"},
        {"QualityPhase", 1},
        {"VideoQuality", Dictionary{{"Customizable", true},
                                    {"DefaultValue", "1500"},
                                    {"MinVideoBitrate", 500},
                                    {"MaxVideoBitrate", "5000"},
                                    {"VideoBitratePhases", Array{"1000", "1500", "2500"}},
                                    {"BitrateModel", Dictionary{{"DefaultValue", "VBR"},
                                                                {"Editable", true},
                                                                {"SupportModels", Array{"VBR", "CBR"}}}}}},
        {"VideoFrameRate", list("FrameRates", {"keep origin", "25", "29.97"}, "keep origin")},
        {"VideoCodec", list("VideoCodecs", {"h264", "mpeg4"}, "h264")},
        {"VideoResolution", list("Resolutions", {"keep origin", "640x480", "1280x720"}, "640x480")},
        {"VideoAspect", list("AspectRatios", {"keep origin", "4x3", "16x9"}, "keep origin")},
        {"AudioQuality", list("AudioBitrates", {"128", "192"}, "128")},
        {"AudioSampleRate", list("SampleRates", {"44100", "48000"}, "44100")},
        {"AudioCodec", list("AudioCodecs", {"aac"}, "aac")},
        {"AudioChannel", list("AllowChannels", {"1", "2"}, "2")},
        {"SubtitleBurnOption", list("SubtitleBurnOptionsValue", {"NO", "YES"}, "YES")},
    };
}

std::shared_ptr<DNProfile> profileWithID(std::int32_t globalID) {
    auto profile = std::make_shared<DNProfile>();
    profile->loadValueFromDictionary(sampleProfileDictionary());
    // The sample carries ID 5001001, so the caller's ID is set after the load.
    profile->setGlobalID(globalID);
    return profile;
}

ScopedInterfaceLanguage::ScopedInterfaceLanguage(const std::string& language)
    : previous_(platform::UserDefaults::standard().objectForKey("AppleLanguages")) {
    // The initializer list has already saved the old value at this point. Nested guards therefore
    // unwind correctly, each restoring what it found.
    platform::UserDefaults::standard().setObject(platform::Array{language}, "AppleLanguages");
}

ScopedInterfaceLanguage::~ScopedInterfaceLanguage() {
    platform::UserDefaults::standard().setObject(previous_, "AppleLanguages");
}

}  // namespace profiles_test
