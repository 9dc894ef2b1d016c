/*
 * Builds the nodes, profiles and configurations that the builder tests feed in, and inspects the
 * records that come out. A node starts with a complete profile and tags, and a test then edits it
 * before calling a builder. The resulting vector can be searched, checked against the record's
 * limits or run on the real engine, while the log is read back from its file to see what a builder
 * reported.
 */
#include "BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "EngineTestSupport.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"

namespace builders_test {

namespace {
// The application makes its support folder before the first log line; so do the tests, whose
// checks read the log.
class SupportFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DNCreateDirectory(DNAppSupportFolder()); }
};
// Initialising this variable registers the environment before main runs, and GoogleTest then owns
// and deletes the object. Nothing reads the pointer, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const supportFolder =
    ::testing::AddGlobalTestEnvironment(new SupportFolderEnvironment);

template <class Option>
std::shared_ptr<Option> option(const std::string& current) {
    auto value = std::make_shared<Option>();
    value->setCurrentValue(current);
    return value;
}

// A log that cannot be read counts as empty, so a LogWatch made before the first line starts at
// offset 0.
std::string logText() {
    auto bytes = platform::FileManager::readFile(DNLogFilePath());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}
}  // namespace

std::shared_ptr<DNProfile> shippedProfile(const std::string& name) {
    return DNProfile::parserFromContentOfFile(std::string(VANTREL_TEST_BUNDLE_DIR) +
                                              "/Contents/Resources/configFiles/Profiles/Video/" + name +
                                              ".plist");
}

std::shared_ptr<DNProfile> h264Profile(const std::string& builderName) {
    auto profile = std::make_shared<DNProfile>();
    profile->setArgvAssembler(builderName);
    profile->setFileFormat("mp4");
    profile->setFileNameSuffix("mp4");
    profile->setQualityPhase(1);
    auto quality = std::make_shared<NXVideoQuality>();
    quality->setCurrentValue("1200");
    quality->setMinVideoBitrate(300);
    quality->setMaxVideoBitrate(2000);
    quality->setCurBitrateModel(0);
    profile->setVideoQuality(quality);
    profile->setVideoFrameRate(option<NXVideoFrameRate>("keep origin"));
    profile->setVideoCodec(option<NXVideoCodec>("h264"));
    profile->setVideoResolution(option<NXVideoResolution>("keep origin"));
    profile->setVideoAspect(option<NXVideoAspect>("16x9"));
    profile->setAudioQuality(option<NXAudioQuality>("128"));
    profile->setAudioSampleRate(option<NXAudioSampleRate>("44100"));
    profile->setAudioCodec(option<NXAudioCodec>("aac"));
    profile->setAudioChannel(option<NXAudioChannel>("2"));
    return profile;
}

std::shared_ptr<DNFileNode> fileNode(const std::string& path, int width, int height, float duration,
                                     int audio) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath(path);
    auto video = std::make_shared<DNTVideo>();
    video->setVid(1);
    video->setWidth(width);
    video->setHeight(height);
    video->setDuration(duration);
    video->setFps(25);
    video->setCodec("avc1");
    node->videoTracks().push_back(video);
    for (int i = 0; i < audio; ++i) {
        auto track = std::make_shared<DNTAudio>();
        track->setAid(2 + i);
        track->setChannel(2);
        node->audioTracks().push_back(track);
    }
    // Every node gets a profile of its own, so a test may change it without touching other nodes
    // until it shares one through setProfile.
    node->setProfile(h264Profile());
    node->setSameStreams(true);
    node->setting()->setVolume(100);
    // Without sound tracks, index 0 would point at nothing; -1 is the value for no sound track
    // chosen.
    if (audio == 0) node->setting()->setAudioIndex(-1);
    node->nodeInfo()->setDisplayName("Clip");
    node->nodeInfo()->setArtist("A");
    node->nodeInfo()->setGenre("Video");
    node->nodeInfo()->setOutputName("Clip");
    return node;
}

DNEncoderConfig config(const std::string& outputFolder) {
    DNEncoderConfig configuration;
    configuration.cpuCores = DNCPUCoreCount();
    configuration.setOutputFolder(outputFolder);
    return configuration;
}

void trim(DNFileNode& node, float start, float end) {
    node.setting()->setTrimEnable(true);
    node.setting()->setTrimStartPercent(start);
    node.setting()->setTrimEndPercent(end);
}

void trimQuarterToThreeQuarters(DNFileNode& node) {
    trim(node, 0.25f, 0.75f);
}

void useBitrateModel(DNFileNode& node, int model, int phase) {
    node.profile()->videoQuality()->setCurBitrateModel(model);
    node.profile()->setQualityPhase(phase);
}

std::shared_ptr<DNTSubtitle> pictureSubtitle() {
    auto track = std::make_shared<DNTSubtitle>();
    track->setSid(3);
    track->setCodecID("S_VOBSUB");
    return track;
}

// The list is replaced rather than extended, which is why index 0 is sure to mean this track.
void chooseSubtitle(DNFileNode& node, std::shared_ptr<DNTSubtitle> track) {
    node.subtitleTracks() = {std::move(track)};
    node.setting()->setSubtitleEnable(true);
    node.setting()->setSubtitleIndex(0);
}

void nameGroupMix(DNFileGroupNode& group, std::shared_ptr<DNProfile> profile) {
    group.setProfile(std::move(profile));
    group.nodeInfo()->setDisplayName("Mix");
    group.nodeInfo()->setArtist("");
    group.nodeInfo()->setGenre("");
    group.nodeInfo()->setOutputName("Mix");
}

int runOnEngine(const DNArgvRecord& record) {
    const DNDAZuruzivInterface& engine = dazuruziv::testing::engine();
    engine.begin();
    // The engine takes writable strings, so the cast hands it the record's buffers without a copy.
    // The record has to stay alive until run returns.
    int result = engine.run(record.argc, const_cast<char**>(record.argv));
    engine.end();
    return result;
}

// Order and adjacency both count: {"-i", "a"} is not found in {"-i", "b", "a"}. An empty run is
// found in any vector that has at least one argument.
bool containsRun(const std::vector<std::string>& arguments, const std::vector<std::string>& expected) {
    return std::search(arguments.begin(), arguments.end(), expected.begin(), expected.end()) !=
           arguments.end();
}

bool contains(const std::vector<std::string>& arguments, const std::string& argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

// Remembers the size of the log in bytes, so added() can cut off everything written earlier,
// including by other tests.
LogWatch::LogWatch() : start_(logText().size()) {}

std::string LogWatch::added() const {
    std::string text = logText();
    // If the log has not grown past the remembered size, or has become shorter, the result is
    // empty; substr would throw if the offset lay beyond the end.
    return text.size() > start_ ? text.substr(start_) : std::string();
}

void expectVectorInvariants(const DNArgvRecord& record, const DNFileNode& node) {
    // Fatal because the check of the last argument below indexes argc - 1.
    ASSERT_GT(record.argc, 1);
    // Strictly below the limit, so that the slot after the last argument, read at the end, still
    // lies inside the array.
    EXPECT_LT(record.argc, MaxArguNumber);
    EXPECT_STREQ(record.argv[0], "encoder");
    EXPECT_FALSE(node.outputName().empty());
    EXPECT_EQ(record.argv[record.argc - 1], node.outputName());
    // Covers all the buffers, not just the first argc, since the unused ones must exist too. A
    // length below MaxCharLength leaves room for the terminating zero.
    for (int i = 0; i < MaxArguNumber; ++i) {
        ASSERT_NE(record.argv[i], nullptr) << "buffer " << i;
        EXPECT_LT(std::strlen(record.argv[i]), static_cast<std::size_t>(MaxCharLength));
    }
    EXPECT_STREQ(record.argv[record.argc], "") << "engines count by argc; the next slot stays empty";
}

}  // namespace builders_test
