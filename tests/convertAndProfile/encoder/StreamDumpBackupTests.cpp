// The full title backup through the conversion manager and the player's stream dump from the
// bundle, on the test DVD: titles' packs unchanged, from a folder or an image, named by number or
// through the disc's navigation; a trimmed dump that covers the trimmed span in whole video object
// units; the progress and the started event; failures with the player's reason (a disc taken out
// on the way among them) and a stop, each leaving nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "DamagedDVD.h"
#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVPlayerDump.h"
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

// A title set's video object file holds its titles' packs one after the other: title 3 is alone
// in the second set, titles 1 and 2 share the first. Each is named either by the title's number
// (safe mode) or through the disc's navigation, and read from the folder or from the image.
TEST(StreamDumpBackup, TitlesAreDumpedUnchangedWhateverTheSourceAndTheAddress) {
    const std::string folder = dvdFixtureFolder();
    struct Case {
        const char* what;
        std::string source;
        std::int32_t type;
        bool safeMode;
        std::vector<std::int32_t> titleIndexes;
        const char* videoFile;
    };
    const std::string image = folder + ".iso";
    const Case cases[] = {
        {"title 3, folder, navigated", folder, NXDVDSourceTypeFolder, false, {2}, "VTS_02_1.VOB"},
        {"title 3, image, by number", image, NXDVDSourceTypeISO, true, {2}, "VTS_02_1.VOB"},
        {"titles 1 and 2, image, navigated", image, NXDVDSourceTypeISO, false, {0, 1}, "VTS_01_1.VOB"},
        {"titles 1 and 2, folder, by number", folder, NXDVDSourceTypeFolder, true, {0, 1}, "VTS_01_1.VOB"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SafeModeSetting safeMode(test.safeMode);
        const std::string outputFolder = useNewOutputFolder();
        auto dvd = fullBackupOf({3, 1, 2}, test.source, test.type);
        std::string dumps;
        std::vector<std::string> outputs;
        for (const std::int32_t index : test.titleIndexes) {
            EventCounter events;
            LogWatch log;
            ASSERT_EQ(DNVideoZadodededStart(dvd, index, EventCounter::callback, &events), 0)
                << DNVideoZadodededLastFailure().detail << log.added();
            const std::string address = (test.safeMode ? "dvd://" : "dvdnav://") + std::to_string(index + 1);
            EXPECT_NE(log.added().find(address + " -dvd-device " + test.source), std::string::npos)
                << log.added();
            EXPECT_EQ(events.started, 1);
            DNEncodeProgress progress;
            DNVideoZadodededProgress(&progress);
            EXPECT_EQ(progress.percent, 100);
            EXPECT_EQ(progress.fps, 0) << "a dump decodes no frames";
            const std::string output = dvd->titleAtIndex(index)->outputName();
            outputs.push_back(platform::FileManager::lastPathComponent(output));
            dumps += vantrel::testing::readFile(output);
            const auto probed = dazuruziv::testing::probe(output);
            EXPECT_TRUE(probed.readable);
            EXPECT_NEAR(probed.duration, dvd->titleAtIndex(index)->length(), 0.25);
        }
        EXPECT_EQ(entriesOf(outputFolder), outputs);
        EXPECT_TRUE(dumps == vantrel::testing::readFile(folder + "/VIDEO_TS/" + test.videoFile))
            << "the dumps are not the title set's packs";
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

// A disc that stops handing over its sectors part way through the title, as one taken out of its
// drive does: a copy of the minute-long disc whose video file ends in its middle. The dump has
// begun writing when the reading fails.
TEST(StreamDumpBackup, ADiscTakenOutMidDumpFailsWithItsReasonAndLeavesNothing) {
    const std::string disc = vantrel::testing::makeTempFolder("taken-out") + "/LONGDVD";
    std::filesystem::copy(longTitleDVDFolder(), disc, std::filesystem::copy_options::recursive);
    const std::string video = disc + "/VIDEO_TS/VTS_01_1.VOB";
    std::filesystem::resize_file(video, std::filesystem::file_size(video) / 2 / kPackSize * kPackSize);
    const std::string outputFolder = useNewOutputFolder();
    auto dvd = fullBackupOf({60}, disc, NXDVDSourceTypeFolder);
    EventCounter events;
    EXPECT_NE(DNVideoZadodededStart(dvd, 0, EventCounter::callback, &events), 0);
    EXPECT_EQ(events.started, 1) << "the dump failed before it began";
    EXPECT_EQ(DNVideoZadodededLastFailure(),
              (DNConvertFailure{DNFailureEngineError,
                                "The disc could not be read: it may be damaged or was taken out."}));
    EXPECT_TRUE(entriesOf(outputFolder).empty());
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
}

// The stop comes once the first packs are written, as the sheet's Stop would. The player dumps
// the test DVD's title in a fraction of a second, so it is held after its first report until the
// stop reaches it: the stop always meets a dump under way.
TEST(StreamDumpBackup, AStopEndsTheDumpAndLeavesNothing) {
    const std::string outputFolder = useNewOutputFolder();
    auto dvd = fullBackupOf({60}, longTitleDVDFolder(), NXDVDSourceTypeFolder);
    ::setenv("VANTREL_HELD_PROGRAM", DNQVPlayer::toolPath().c_str(), 1);
    DNQVPlayer::setToolPath(HELD_PROGRAM_SCRIPT);
    EventCounter events;
    BackgroundConversion conversion(dvd, 0, &events);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (events.started == 0 && !conversion.done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool began = events.started == 1;
    // The dump writes under a hidden name in the output folder, which the stop must take away.
    const auto whileDumping = entriesOf(outputFolder);
    DNVideoZadodededStop();
    const bool finished = conversion.finish(60);
    DNQVPlayer::setToolPath({});
    ::unsetenv("VANTREL_HELD_PROGRAM");
    ASSERT_TRUE(began) << "the dump never began";
    ASSERT_TRUE(finished);
    ASSERT_EQ(whileDumping.size(), 1u);
    EXPECT_EQ(whileDumping.front().rfind(".TINYDVD_T1.mpg.part-", 0), 0u) << whileDumping.front();
    EXPECT_NE(conversion.result(), 0);
    EXPECT_TRUE(DNVideoZadodededLastFailure().empty()) << "the user's stop is no failure";
    EXPECT_EQ(events.started, 1);
    EXPECT_TRUE(entriesOf(outputFolder).empty());
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
}
