/*
 * Builds what the DVD tests work on: a real disc made by an external script, and titles and nodes
 * put together in memory. Asking for the disc's folder or image first makes sure that the script
 * has run, at most once successfully per process, and then only joins paths. The in-memory
 * builders number streams by their place in the given lists. A global test environment creates the
 * support folder before the first test, and a wait helper drives the main loop for work that
 * finishes later.
 */
#include "DVDTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "Utilities/Image/DNImage.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/RunLoop.h"

namespace dvd_testing {

namespace {
// The program makes its support folder before the first log line; so do the tests.
class SupportFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DNCreateDirectory(DNAppSupportFolder()); }
};
// Registration happens while static objects are initialised, before the tests run. The framework
// takes ownership of the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const supportFolder =
    ::testing::AddGlobalTestEnvironment(new SupportFolderEnvironment);

void makeFixture() {
    static std::once_flag made;
    // If the script fails, the exception leaves the flag unset, so the next caller runs the script
    // again instead of using a half-made disc.
    std::call_once(made, [] {
        // The quotes keep a path with spaces as one shell argument.
        std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("DVD fixture script failed");
    });
}
}  // namespace

std::string fixtureFolder() {
    makeFixture();
    return std::string(DVD_FIXTURE_DIR) + "/TINYDVD";
}

std::string fixtureImage() {
    makeFixture();
    return std::string(DVD_FIXTURE_DIR) + "/TINYDVD.iso";
}

std::shared_ptr<DNDVDTitle> makeTitle(int index, int length, DNSize picture, const std::vector<Audio>& audio,
                                      const std::vector<std::string>& subpictures) {
    auto title = std::make_shared<DNDVDTitle>();
    title->setIndex(index);
    title->setLength(length);
    auto video = std::make_shared<DNDVDTVideo>();
    video->setIndex(1);
    video->setVideoResolution(picture);
    title->videoTracks().push_back(video);
    int position = 0;
    for (const auto& stream : audio) {
        auto track = std::make_shared<DNDVDTAudio>();
        track->setIndex(position++);
        track->setAudioLang(stream.language);
        track->setAudioCodec(stream.codec);
        track->setChannel(stream.channels);
        track->setAudioID(stream.identifier);
        title->audioTracks().push_back(track);
    }
    // Subpictures are numbered from 0 on their own, not on from the audio streams.
    position = 0;
    for (const auto& language : subpictures) {
        auto subtitle = std::make_shared<DNDVDTSubtitle>();
        subtitle->setIndex(position++);
        subtitle->setSubtitleName(language);
        title->subtitleTracks().push_back(subtitle);
    }
    return title;
}

std::shared_ptr<DNDVDNode> makeNode(const std::vector<std::shared_ptr<DNDVDTitle>>& titles) {
    auto node = std::make_shared<DNDVDNode>();
    for (const auto& title : titles) {
        node->appendTitle(title);
        title->setParent(node);
    }
    return node;
}

std::shared_ptr<DNImage> markerImage() {
    return std::make_shared<DNImage>();
}

bool waitFor(const std::function<bool()>& condition, double seconds) {
    // Running the loop instead of sleeping lets work queued on it make the condition true.
    return platform::RunLoop::main().runUntil(condition, seconds);
}

}  // namespace dvd_testing
