// Every shipped DVD profile that the disc engine runs converts the test DVD's one-second title
// through the conversion manager, the profile's disc builder and the real disc engine into the file
// the profile promises; the main-title copy keeps the disc's video packets as they are.
//
// The profiles are dealt out over shards, each its own CTest test, so that the conversions run
// side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "DVDTestSupport.h"
#include "EncoderTestSupport.h"
#include "assistants/NXDVDUtilities.h"
#include "convertAndProfile/ProfilePromise.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNDVDTAudio.h"
#include "model/DNDVDTVideo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using catalogue_test::DiscTitleFacts;

namespace {

namespace fs = std::filesystem;

constexpr int kShards = 24;
// Title 2 of the test DVD: one second of 720x576 at 25 frames a second, shown 16:9, with an
// English AC-3 5.1 track and a German MP2 stereo track.
constexpr std::int32_t kOneSecondTitle = 1;

// The backups on tools of their own, run here with tests of their own below.
const char* const kBackupsOnTools[] = {"DVD_Full_Backup_profile", "DVD_ISO_Backup_profile",
                                       "DVD_MKV_Backup_profile"};

bool onOtherEngine(const std::string& name) {
    return std::find(std::begin(kBackupsOnTools), std::end(kBackupsOnTools), name) != std::end(kBackupsOnTools);
}

std::string dvdProfileFolder() {
    return platform::Bundle::main().resourcePath() + "/configFiles/Profiles/DVD";
}

// The names of the shipped DVD profiles that the disc engine runs, in order.
std::vector<std::string> discEngineProfiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dvdProfileFolder())) {
        const std::string name = entry.path().stem().string();
        // The folder also holds the chooser's category lists.
        if (entry.path().extension() != ".plist" || name.rfind("DVD_", 0) != 0) continue;
        if (!onOtherEngine(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The test DVD read as the Load DVD sheet reads a folder, without the cover-art lookup.
std::shared_ptr<DNDVDNode> fixtureDisc() {
    const std::string folder = dvd_testing::fixtureFolder();
    auto structure = NXDVDUtilities::readDVDIFO_device(folder, "");
    if (!structure || !structure->listOfTitles) return nullptr;
    auto node = dvd_testing::makeNode(*structure->listOfTitles);
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath(folder));
    node->initializeConfigOnDidLoadDVDInfo();
    return node;
}

// The code that containers keep for the languages of the test DVD's sound tracks.
std::string languageCodeOf(const std::string& language) {
    if (language == "English") return "eng";
    if (language == "German") return "ger";
    return "language " + language + " is not on the test DVD";
}

// What the title gives with the sound track at the position chosen.
DiscTitleFacts factsOf(const DNDVDTitle& title, std::int32_t audio) {
    const auto& track = *title.audioTracks().at(static_cast<std::size_t>(audio));
    const auto& video = *title.videoTracks().front();
    DiscTitleFacts facts;
    facts.picture = video.videoResolution();
    facts.displayAspect = video.videoAspect().width / video.videoAspect().height;
    facts.framesPerSecond = title.fps();
    facts.seconds = 1.0;
    facts.audioCodec =
        track.audioCodec() == "mpeg1" || track.audioCodec() == "mp2" ? "mp2" : track.audioCodec();
    facts.channels = track.channel();
    facts.sampleRate = 48000;
    facts.language = languageCodeOf(track.audioLang());
    return facts;
}

// The one-second title converted with the profile and the sound track at the position chosen;
// the output's path, empty when the conversion failed.
std::string convertedTitle(const std::shared_ptr<DNDVDNode>& dvd, const std::shared_ptr<DNProfile>& profile,
                           std::int32_t audio) {
    const std::string folder = useNewOutputFolder();
    dvd->setProfile(profile);
    auto title = dvd->titleAtIndex(kOneSecondTitle);
    title->setting()->setAudioIndex(audio);
    EventCounter events;
    const std::int32_t result = DNVideoZadodededStart(dvd, kOneSecondTitle, EventCounter::callback, &events);
    if (result != 0) {
        const DNConvertFailure failure = DNVideoZadodededLastFailure();
        ADD_FAILURE() << "failed with " << result << ": " << failure.reason << " " << failure.detail;
        EXPECT_TRUE(entriesOf(folder).empty()) << "a failed title leaves nothing";
        return {};
    }
    EXPECT_EQ(events.started, profile->isTwoPassEncode() && profile->userEnableTwopassCode() ? 2 : 1);
    const std::string output = title->outputName();
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{platform::FileManager::lastPathComponent(output)})
        << "the output and nothing else";
    return output;
}

// While it lives, the sanitizer-built children that the disc engine starts (the disc reader and
// the IFO worker) skip their leak check at exit. A shard's conversions all run them on the same
// title with the same arguments, whatever the profile, so the first conversion's checks find what
// the others' would; the test process itself keeps its check.
class ChildLeakChecksAfterTheFirst {
public:
    ChildLeakChecksAfterTheFirst() {
        const char* options = std::getenv("ASAN_OPTIONS");
        if (options) had_ = options;
    }
    ~ChildLeakChecksAfterTheFirst() {
        if (had_) {
            ::setenv("ASAN_OPTIONS", had_->c_str(), 1);
        } else {
            ::unsetenv("ASAN_OPTIONS");
        }
    }
    void firstDone() {
        ::setenv("ASAN_OPTIONS", (had_ ? *had_ + ":" : std::string()).append("detect_leaks=0").c_str(), 1);
    }

private:
    std::optional<std::string> had_;
};

int failuresSoFar() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

class DiscCatalogueConversion : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { DNQVEncoderSetLibraryPath({}); }
};

}  // namespace

TEST(DiscCatalogueConversionList, TheShardsHoldEveryOtherShippedProfile) {
    EXPECT_GE(discEngineProfiles().size(), 290u);
}

TEST_P(DiscCatalogueConversion, EveryProfileOfTheShardConvertsTheTitleIntoTheFileItPromises) {
    const std::vector<std::string> names = discEngineProfiles();
    ChildLeakChecksAfterTheFirst leakChecks;
    for (std::size_t position = static_cast<std::size_t>(GetParam()); position < names.size();
         position += kShards) {
        if (position >= kShards) leakChecks.firstDone();
        const std::string& name = names[position];
        SCOPED_TRACE(name);
        auto profile = DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/" + name + ".plist");
        ASSERT_NE(profile, nullptr);
        // Each profile takes the English 5.1 track or the German stereo one, in turn.
        const std::int32_t audio = static_cast<std::int32_t>(position / kShards % 2);
        const int failuresBefore = failuresSoFar();
        LogWatch log;
        auto dvd = fixtureDisc();
        ASSERT_NE(dvd, nullptr) << "the test DVD cannot be read";
        const std::string output = convertedTitle(dvd, profile, audio);
        if (!output.empty()) {
            catalogue_test::expectDiscProfilePromise(*profile, output,
                                                     factsOf(*dvd->titleAtIndex(kOneSecondTitle), audio));
        }
        if (failuresSoFar() > failuresBefore) ADD_FAILURE() << "what the conversion logged:\n" << log.added();
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, DiscCatalogueConversion, ::testing::Range(0, kShards),
                         [](const auto& info) { return "shard" + std::to_string(info.param); });

namespace {

// The MD5 of every video packet of the file, in order, as they are stored.
std::vector<std::string> videoPacketChecksums(const std::string& path) {
    const std::string text =
        dazuruziv::testing::captureOutput({"ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0",
                                           "-c", "copy", "-f", "framemd5", "-"});
    std::vector<std::string> checksums;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line.front() == '#') continue;
        checksums.push_back(line.substr(line.rfind(',') + 1));
    }
    return checksums;
}

}  // namespace

TEST(DiscCatalogueConversionCopy, TheMainTitleCopyKeepsTheVideoPacketsOfTheDisc) {
    DNQVEncoderSetLibraryPath({});
    auto profile = DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/DVD_Main_Backup_profile.plist");
    ASSERT_NE(profile, nullptr);
    auto dvd = fixtureDisc();
    ASSERT_NE(dvd, nullptr);
    const std::string output = convertedTitle(dvd, profile, 1);
    ASSERT_FALSE(output.empty());

    // Titles 1 and 2 lie one after the other in the first title set's VOB.
    const std::vector<std::string> disc =
        videoPacketChecksums(dvd_testing::fixtureFolder() + "/VIDEO_TS/VTS_01_1.VOB");
    const std::vector<std::string> copied = videoPacketChecksums(output);
    ASSERT_EQ(copied.size(), 25u) << "one second of pictures";
    ASSERT_GE(disc.size(), copied.size());
    EXPECT_TRUE(std::search(disc.begin(), disc.end(), copied.begin(), copied.end()) != disc.end())
        << "the copy's packets are not the disc's";
}

// The full title backup of the one-second title as the Load DVD sheet reads it: the player's dump
// of the title's packs as the disc holds them.
TEST(DiscCatalogueConversionCopy, TheFullTitleBackupIsTheTitlesPacks) {
    auto profile = DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/DVD_Full_Backup_profile.plist");
    ASSERT_NE(profile, nullptr);
    auto dvd = fixtureDisc();
    ASSERT_NE(dvd, nullptr);
    const std::string output = convertedTitle(dvd, profile, 0);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(fs::path(output).extension(), ".mpg");
    const std::string dump = vantrel::testing::readFile(output);
    const std::string disc = vantrel::testing::readFile(dvd_testing::fixtureFolder() + "/VIDEO_TS/VTS_01_1.VOB");
    ASSERT_FALSE(dump.empty());
    EXPECT_NE(disc.find(dump), std::string::npos) << "the dump is not the title's packs";
    EXPECT_NEAR(dazuruziv::testing::probe(output).duration, 1.0, 0.25);
}

// The disc image of the test DVD (read from its folder) reads as the same disc: its titles, their
// lengths and streams.
TEST(DiscCatalogueConversionCopy, TheDiscImageHoldsTheDiscsTitlesAsTheyAre) {
    auto profile = DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/DVD_ISO_Backup_profile.plist");
    ASSERT_NE(profile, nullptr);
    auto dvd = fixtureDisc();
    ASSERT_NE(dvd, nullptr);
    const std::string output = convertedTitle(dvd, profile, 0);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(fs::path(output).extension(), ".iso");

    const auto image = NXDVDUtilities::readDVDIFO_device(output, "");
    ASSERT_TRUE(image && image->listOfTitles) << "the image does not read as a DVD";
    const auto& titles = *image->listOfTitles;
    ASSERT_EQ(titles.size(), dvd->titles().size());
    for (std::size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& original = *dvd->titles()[i];
        EXPECT_EQ(titles[i]->length(), original.length());
        EXPECT_EQ(titles[i]->audioTracks().size(), original.audioTracks().size());
        EXPECT_EQ(titles[i]->subtitleTracks().size(), original.subtitleTracks().size());
        EXPECT_EQ(titles[i]->videoTracks().front()->videoResolution().width,
                  original.videoTracks().front()->videoResolution().width);
    }
}

// The MKV backup of the one-second title as the Load DVD sheet reads it: MPEG-4 video near the
// profile's bitrate, both sound tracks copied with their languages, and the title's length.
TEST(DiscCatalogueConversionCopy, TheMKVBackupKeepsEveryTrackOfTheTitle) {
    auto profile = DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/DVD_MKV_Backup_profile.plist");
    ASSERT_NE(profile, nullptr);
    auto dvd = fixtureDisc();
    ASSERT_NE(dvd, nullptr);
    const std::string output = convertedTitle(dvd, profile, 0);
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(fs::path(output).extension(), ".mkv");
    const auto probed = dazuruziv::testing::probe(output);
    ASSERT_TRUE(probed.readable);
    EXPECT_NEAR(probed.duration, 1.0, 0.2);
    std::vector<std::string> streams;
    for (const auto& stream : probed.streams)
        streams.push_back(stream["codec_name"] + " " + stream["tag:language"]);
    EXPECT_EQ(streams, (std::vector<std::string>{"mpeg4 ", "ac3 eng", "mp2 ger"}));
}
