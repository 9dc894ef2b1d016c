// The full title backup through the conversion manager and the player's stream dump from the
// bundle, on the test DVD: a title's packs unchanged, a trimmed dump that covers the trimmed span
// in whole video object units, the progress and the started event, failures with the player's
// reason, and a stop that leaves nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "DamagedDVD.h"
#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;

namespace {

constexpr std::size_t kPackSize = 2048;
// The test DVD's pictures come in groups of 15 frames at 25 a second, one group a unit.
constexpr double kUnitSeconds = 0.6;

// Where the first picture of a program stream is shown, in seconds of its clock.
double firstPictureTime(const std::string& path) {
    return std::atof(
        dazuruziv::testing::captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0",
                                           "-show_entries", "stream=start_time", "-of", "csv=p=0", path})
            .c_str());
}

std::shared_ptr<DNDVDNode> fullBackupOf(const std::vector<int>& titleLengths, const std::string& source,
                                        std::int32_t sourceType) {
    auto dvd = dvdNodeOf(titleLengths, catalogueDVDProfile("DVD_Full_Backup_profile"), "TINYDVD", source);
    dvd->sourceInfo()->setSourceType(sourceType);
    return dvd;
}

}  // namespace

// Title 3 is alone in its title set, so its packs are the set's video object file as it is.
TEST(StreamDumpBackup, ATitleIsDumpedUnchangedFromAFolderAndFromAnImage) {
    const std::string folder = dvdFixtureFolder();
    const std::string vob = vantrel::testing::readFile(folder + "/VIDEO_TS/VTS_02_1.VOB");
    for (const auto& [what, source, type] : {std::tuple{"folder", folder, NXDVDSourceTypeFolder},
                                             std::tuple{"image", folder + ".iso", NXDVDSourceTypeISO}}) {
        SCOPED_TRACE(what);
        const std::string outputFolder = useNewOutputFolder();
        auto dvd = fullBackupOf({3, 1, 2}, source, type);
        EventCounter events;
        LogWatch log;
        ASSERT_EQ(DNVideoZadodededStart(dvd, 2, EventCounter::callback, &events), 0)
            << DNVideoZadodededLastFailure().detail << log.added();
        EXPECT_EQ(events.started, 1);
        DNEncodeProgress progress;
        DNVideoZadodededProgress(&progress);
        EXPECT_EQ(progress.percent, 100);
        EXPECT_EQ(progress.fps, 0) << "a dump decodes no frames";

        const std::string output = dvd->titleAtIndex(2)->outputName();
        EXPECT_EQ(entriesOf(outputFolder),
                  std::vector<std::string>{platform::FileManager::lastPathComponent(output)});
        EXPECT_TRUE(vantrel::testing::readFile(output) == vob) << "the dump is not the title's packs";
        const auto probed = dazuruziv::testing::probe(output);
        EXPECT_TRUE(probed.readable);
        EXPECT_NEAR(probed.duration, 2.0, 0.25);
    }
}

// The second second of the three-second title 1: the dump is a run of the disc's own packs that
// begins with the unit holding the first second and ends with the unit holding the second.
TEST(StreamDumpBackup, ATrimmedDumpCoversTheTrimmedSpanInWholeUnits) {
    const std::string folder = dvdFixtureFolder();
    const std::string outputFolder = useNewOutputFolder();
    auto dvd = fullBackupOf({3, 1, 2}, folder, NXDVDSourceTypeFolder);
    auto title = dvd->titleAtIndex(0);
    title->setting()->setTrimEnable(true);
    title->setting()->setTrimStartPercent(1.0f / 3);
    title->setting()->setTrimEndPercent(2.0f / 3);
    EventCounter events;
    ASSERT_EQ(DNVideoZadodededStart(dvd, 0, EventCounter::callback, &events), 0)
        << DNVideoZadodededLastFailure().detail;
    EXPECT_EQ(events.started, 1);

    const std::string output = title->outputName();
    const std::string dump = vantrel::testing::readFile(output);
    const std::string vobPath = folder + "/VIDEO_TS/VTS_01_1.VOB";
    const std::string vob = vantrel::testing::readFile(vobPath);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.size() % kPackSize, 0u);
    const std::size_t at = vob.find(dump);
    ASSERT_NE(at, std::string::npos) << "the dump is not a run of the disc's packs";
    EXPECT_EQ(at % kPackSize, 0u) << "the dump does not begin on a pack";

    const double begins = firstPictureTime(output) - firstPictureTime(vobPath);
    const double ends = begins + timingOf(output, "v:0").seconds;
    EXPECT_LE(begins, 1.0 + 1e-3);
    EXPECT_GT(begins, 1.0 - kUnitSeconds - 1e-3);
    EXPECT_GE(ends, 2.0 - 1e-3);
    EXPECT_LT(ends, 2.0 + kUnitSeconds + 0.05);
}

TEST(StreamDumpBackup, BadInputFailsWithThePlayersReasonAndLeavesNothing) {
    const std::string folder = dvdFixtureFolder();
    const std::string discs = vantrel::testing::makeTempFolder("discs");
    const std::string missing = discs + "/nothing";
    const std::string damaged =
        dvd_damage::makeDamagedCopy(folder, discs + "/DAMAGED", dvd_damage::damages().front());
    const std::string scrambled = dvd_damage::makeScrambledCopy(folder, discs + "/SCRAMBLED");
    struct Case {
        const char* what;
        std::string source;
        std::vector<int> titles;
        std::int32_t titleIndex;
        std::string reasonPart;
    };
    const Case cases[] = {
        {"no disc there", missing, {3}, 0, "There is no DVD at " + missing + "."},
        {"a title the disc lacks", folder, {3, 1, 2, 4}, 3, "The disc has no title 4"},
        {"damaged information files", damaged, {3}, 0, "damaged"},
        {"an encrypted disc", scrambled, {3}, 0, "encrypted discs are not supported"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string outputFolder = useNewOutputFolder();
        auto dvd = fullBackupOf(test.titles, test.source, NXDVDSourceTypeFolder);
        EXPECT_NE(DNVideoZadodededStart(dvd, test.titleIndex, EventCounter::callback, nullptr), 0);
        const DNConvertFailure failure = DNVideoZadodededLastFailure();
        EXPECT_EQ(failure.reason, DNFailureEngineError);
        EXPECT_NE(failure.detail.find(test.reasonPart), std::string::npos) << failure.detail;
        EXPECT_TRUE(entriesOf(outputFolder).empty());
    }
}

// The stop comes as soon as the first packs are written, as the sheet's Stop would.
TEST(StreamDumpBackup, AStopEndsTheDumpWithinASecondAndLeavesNothing) {
    const std::string outputFolder = useNewOutputFolder();
    auto dvd = fullBackupOf({60}, longTitleDVDFolder(), NXDVDSourceTypeFolder);
    EventCounter events;
    BackgroundConversion conversion(dvd, 0, &events);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (events.started == 0 && !conversion.done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_EQ(events.started, 1) << "the dump never began";
    const auto stopped = std::chrono::steady_clock::now();
    DNVideoZadodededStop();
    ASSERT_TRUE(conversion.finish(5));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count(), 1.0);
    expectStoppedWithNothingLeft(conversion.result(), events, 1, outputFolder, "kotitles");
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
}
