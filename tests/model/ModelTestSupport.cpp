/*
 * Prepares what the model tests share: a support folder, media files on disk and ready-made model
 * objects. The folder is made by a global test environment before the first test runs, while the
 * media files are made only when a test first asks for one. The object builders work purely in
 * memory and return new objects on each call, so tests can change them freely.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "Utilities/Utilities.h"

namespace model_testing {

namespace {
// The application makes its support folder before the first log line; so do the tests, whose
// checks read the log.
class SupportFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DNCreateDirectory(DNAppSupportFolder()); }
};
// Registered during static initialization, ahead of the test run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const supportFolder =
    ::testing::AddGlobalTestEnvironment(new SupportFolderEnvironment);
}  // namespace

// Only the script's exit status is checked, not that the named file exists. If the script fails,
// the exception leaves the once flag unset and the next call runs it again.
std::string media(const std::string& name) {
    static std::once_flag made;
    std::call_once(made, [] {
        std::string command = std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + MODEL_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    });
    return std::string(MODEL_FIXTURE_DIR) + "/" + name;
}

std::shared_ptr<DNFileNode> nodeWithTracks(int width, int height, float duration,
                                           const std::vector<std::pair<std::string, int>>& audio) {
    auto node = std::make_shared<DNFileNode>();
    auto video = std::make_shared<DNTVideo>();
    video->setWidth(width);
    video->setHeight(height);
    video->setDuration(duration);
    node->videoTracks().push_back(video);
    for (const auto& [language, channels] : audio) {
        auto track = std::make_shared<DNTAudio>();
        track->setLanguage(language);
        track->setChannel(channels);
        node->audioTracks().push_back(track);
    }
    return node;
}

std::shared_ptr<DNProfile> adviceProfile(const std::string& resolution, int minKbps, int maxKbps) {
    auto profile = std::make_shared<DNProfile>();
    profile->setFileNameSuffix("mp4");
    auto size = std::make_shared<NXVideoResolution>();
    size->setCurrentValue(resolution);
    profile->setVideoResolution(size);
    auto quality = std::make_shared<NXVideoQuality>();
    quality->setMinVideoBitrate(minKbps);
    quality->setMaxVideoBitrate(maxKbps);
    // The phases are strings, as is the current value, which matches the middle one. They stay the
    // same whatever limits the caller passes.
    quality->setVideoBitratePhases(platform::Value(platform::Array{"800", "1000", "1200"}));
    quality->setCurrentValue("1000");
    profile->setVideoQuality(quality);
    return profile;
}

}  // namespace model_testing
