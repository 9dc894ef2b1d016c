// The backup adapters: the disc image tool's output read line by line however it is cut into
// chunks, the DVD to MKV engine's reports, the started event sent once and the seconds done; and
// both run from the bundle through the conversion manager on the test DVD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNDVD2MKVAdapter.h"
#include "convertAndProfile/encoder/DNISOBackUpCore.h"
#include "convertAndProfile/encoder/DNQVPlayerDump.h"
#include "model/DNDVDTAudio.h"
#include "model/DNDVDTSubtitle.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;

namespace {

// One row of the table: the chunks go to a single core in order, percent, read and total are the
// figures it must hold after the last chunk, and started is the number of start events over the
// whole row.
struct ISOLinesCase {
    const char* what;
    std::vector<std::string> chunks;
    int percent, read, total;
    int started;
};

// cmp -s prints nothing and exits with 0 when the two files match byte for byte. A file that can't
// be opened gives another status, so it counts as different. The paths go to the shell in single
// quotes and so must not contain one.
bool sameFiles(const std::string& one, const std::string& other) {
    return std::system(("cmp -s '" + one + "' '" + other + "'").c_str()) == 0;
}

}  // namespace

TEST(ISOBackupAdapter, EveryLineOfTheToolIsReadAndTheStartIsSentOnce) {
    // The expected figures are those of the last line that counts. In the cut case "<5% 170 34"
    // and "00>" join into 170 of 3400 before the 6% line replaces it. The 120% line is dropped
    // whole: the sectors stay at 1200 and don't move to 1300. The genisoimage line has a percent
    // too, but not the angle brackets, so it changes nothing. With 0 sectors read there is no
    // start event yet.
    const ISOLinesCase cases[] = {
        {"one line", {"<37% 1200 3400>\n"}, 37, 1200, 3400, 1},
        {"nothing read yet", {"<0% 0 3400>\n"}, 0, 0, 3400, 0},
        {"a chunk of several lines", {"<0% 0 3400>\n<1% 34 3400>\n<2% 68 3400>\n"}, 2, 68, 3400, 1},
        {"a line cut between chunks", {"<5% 170 34", "00>\n<6% 204 3400>\n"}, 6, 204, 3400, 1},
        {"lines after the start", {"<1% 34 3400>\n", "<2% 68 3400>\n", "<3% 102 3400>\n"}, 3, 102, 3400, 1},
        {"a line without the mark", {"<37% 1200 3400>\n", "genisoimage: 37.00% done\n"}, 37, 1200, 3400, 1},
        {"a percent out of range", {"<37% 1200 3400>\n", "<120% 1300 3400>\n"}, 37, 1200, 3400, 1},
    };
    for (const ISOLinesCase& test : cases) {
        SCOPED_TRACE(test.what);
        // A new core for each row, since it keeps the unfinished line and whether the start was
        // sent from one chunk to the next.
        DNISOBackUpCore core;
        EventCounter events;
        core.setCallback(EventCounter::callback, &events);
        for (const std::string& chunk : test.chunks) core.onQVPlayerOutputChanged(chunk);
        EXPECT_EQ(core.progress(), test.percent);
        EXPECT_EQ(core.readSectors(), test.read);
        EXPECT_EQ(core.totalSectors(), test.total);
        EXPECT_EQ(events.started, test.started);
    }
    // The time done is the share of the disc's duration: 37% of 5400 s is 1998 s. The duration is
    // given after the progress line here, so the result must not depend on it being known first.
    DNISOBackUpCore core;
    core.onQVPlayerOutputChanged("<37% 1200 3400>\n");
    core.setDvdDuration(5400);
    EXPECT_EQ(core.backupTime(), 1998);
}

TEST(StreamDumpAdapter, EveryLineOfThePlayerIsReadAndTheStartIsSentOnce) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        long long bytes;
        float percent;
        int started;
    };
    // Here the percent keeps its fraction, unlike the disc image tool's whole numbers. The start
    // belongs to the first line with bytes above 0: the row that goes 0, 2048, 4096 sends one
    // event, and the row that stays at 0 sends none. A line may break inside a word, as "wri" and
    // "tten" do.
    const Case cases[] = {
        {"one line", {"dump: 1048576 bytes written (~12.5%)\n"}, 1048576, 12.5f, 1},
        {"nothing written yet", {"dump: 0 bytes written (~0.0%)\n"}, 0, 0, 0},
        {"the first bytes after none",
         {"dump: 0 bytes written (~0.0%)\n", "dump: 2048 bytes written (~0.1%)\n",
          "dump: 4096 bytes written (~0.2%)\n"},
         4096,
         0.2f,
         1},
        {"a chunk of several lines",
         {"dump: 2048 bytes written (~0.1%)\ndump: 4096 bytes written (~0.2%)\ndump: 8192 bytes written "
          "(~0.4%)\n"},
         8192,
         0.4f,
         1},
        {"a line cut between chunks", {"dump: 2048 bytes wri", "tten (~0.1%)\n"}, 2048, 0.1f, 1},
        {"other lines", {"dump: 2048 bytes written (~0.1%)\n", "Playing dvd://3.\n"}, 2048, 0.1f, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DNQVPlayer player;
        EventCounter events;
        player.setCallback(EventCounter::callback, &events);
        for (const std::string& chunk : test.chunks) player.onQVPlayerOutputChanged(chunk);
        EXPECT_EQ(player.dumpbytes(), test.bytes);
        EXPECT_FLOAT_EQ(player.progress(), test.percent);
        EXPECT_EQ(events.started, test.started);
    }
    // 12.5% of 3600 s is 450 s. A percent cut to 12 before the multiplication would give 432, so
    // the fraction has to survive until then.
    DNQVPlayer player;
    player.onQVPlayerOutputChanged("dump: 1048576 bytes written (~12.5%)\n");
    player.setDumpEndPos(3600);
    EXPECT_EQ(player.dumpTime(), 450);
    EXPECT_EQ(static_cast<int>(player.progress()), 12);
}

// The image of the disc, from an image, from the disc in a drive (the image given as its device)
// and from its folder; one run, one started event, and the progress at its end.
TEST(ISOBackupAdapter, DiscIsBackedUpFromEachKindOfSourceIntoOneImage) {
    const std::string folder = dvdFixtureFolder();
    const std::string image = folder + ".iso";
    struct Source {
        const char* what;
        std::int32_t type;
        std::string path, device;
    };
    // In the drive case the path is a mount point and the data comes from the device, which is why
    // that output is compared with the image below.
    const Source sources[] = {
        {"image", NXDVDSourceTypeISO, image, ""},
        {"disc in a drive", NXDVDSourceTypeDisc, "/media/TINYDVD", image},
        {"folder", NXDVDSourceTypeFolder, folder, ""},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        const std::string outputFolder = useNewOutputFolder();
        auto dvd =
            dvdNodeOf({3, 1, 2}, catalogueDVDProfile("DVD_ISO_Backup_profile"), "TINYDVD", source.path);
        dvd->sourceInfo()->setSourceType(source.type);
        dvd->sourceInfo()->setDevicePath(source.device);
        EventCounter events;
        LogWatch log;
        // The run is over when this returns, so the progress and the output are read straight
        // after it. It is started on title 1, yet the one file made is named after the disc, not
        // the title.
        ASSERT_EQ(DNVideoZadodededStart(dvd, 1, EventCounter::callback, &events), 0)
            << DNVideoZadodededLastFailure().detail << log.added();
        EXPECT_EQ(events.started, 1);
        DNEncodeProgress progress;
        DNVideoZadodededProgress(&progress);
        EXPECT_EQ(progress.percent, 100);
        EXPECT_EQ(progress.fps, 0) << "no frames are read";

        const std::string output = dvd->titleAtIndex(1)->outputName();
        EXPECT_EQ(entriesOf(outputFolder), std::vector<std::string>{"TINYDVD.iso"});
        // An image built from a folder is not compared byte for byte with the fixture's. It must
        // at least be larger than one of the VOB files it has to hold.
        if (source.type == NXDVDSourceTypeFolder)
            EXPECT_GT(std::filesystem::file_size(output),
                      std::filesystem::file_size(folder + "/VIDEO_TS/VTS_01_1.VOB"));
        else
            EXPECT_TRUE(sameFiles(output, image));
    }
}

TEST(ISOBackupAdapter, BadDiscsFailWithTheToolsReasonAndLeaveNothing) {
    const std::string work = vantrel::testing::makeTempFolder("discs");
    const std::string image = vantrel::testing::readFile(dvdFixtureFolder() + ".iso");
    // The first half keeps the volume descriptor, which sits near the start of an ISO image and
    // states the full size. The file therefore still looks like a disc but ends before that size.
    vantrel::testing::writeFile(work + "/cut.iso", image.substr(0, image.size() / 2));
    struct Case {
        const char* what;
        std::string source;
        std::string reason;
    };
    const Case cases[] = {
        {"no disc there", work + "/nothing", "There is no DVD at " + work + "/nothing."},
        {"an image cut short", work + "/cut.iso", "The image is cut short: it ends before its volume does."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string outputFolder = useNewOutputFolder();
        auto dvd = dvdNodeOf({3}, catalogueDVDProfile("DVD_ISO_Backup_profile"), "DISC", test.source);
        EXPECT_NE(DNVideoZadodededStart(dvd, 0, EventCounter::callback, nullptr), 0);
        // The whole failure is compared, kind and text, so the reason must name the path exactly
        // as the source was given.
        EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureEngineError, test.reason}));
        // A run that fails must also take away whatever it had begun to write.
        EXPECT_TRUE(entriesOf(outputFolder).empty());
    }
    // A missing tool is a broken installation, said as such.
    DNISOBackUpCore::setToolPath(work + "/QVDVDISOBackup");
    // The source is the good fixture folder, so the missing tool is the one thing that can fail
    // here. The checks are EXPECT, not ASSERT, so that the tool path below is put back even when
    // one of them fails.
    auto dvd = dvdNodeOf({3}, catalogueDVDProfile("DVD_ISO_Backup_profile"), "DISC", dvdFixtureFolder());
    EXPECT_NE(DNVideoZadodededStart(dvd, 0, EventCounter::callback, nullptr), 0);
    EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureEngineMissing, ""}));
    // The path belongs to the class, not to one core. Left set, it would send later tests in this
    // process to the missing tool.
    DNISOBackUpCore::setToolPath({});
}

namespace {

// The arguments of one DNDVD2MKVInfoCallback call, in its order. The progress is a fraction from 0
// to 1, and the hours, minutes and seconds give the length of the title, not the time done.
struct MKVReport {
    float progress, rate;
    int frames, hours, minutes, seconds;
};

struct MKVCase {
    const char* what;
    std::vector<MKVReport> reports;
    int started;
    int percent, rate, frames, elapsed;
};

}  // namespace

TEST(DVD2MKVAdapter, ReportsGiveTheFiguresAndTheStartOnce) {
    // Elapsed is progress times length, cut to whole seconds: 0.002 of 1:30:00 (5400 s) is 10.8,
    // shown as 10. Percent and rate are cut as well, 24.9 to 24. Progress of 0.002 is still 0
    // percent but has sent the start, so the start can't be tied to the whole percent. In the last
    // row the 40 s length holds against the later minute: half of it is 20, not 30.
    const MKVCase cases[] = {
        {"nothing done yet", {{0, 0, 0, 1, 30, 0}}, 0, 0, 0, 0, 0},
        {"the first progress",
         {{0, 0, 0, 1, 30, 0}, {0.001f, 25, 135, 1, 30, 0}, {0.002f, 25, 270, 1, 30, 0}},
         1,
         0,
         25,
         270,
         10},
        {"half way", {{0.5f, 24.9f, 67500, 1, 30, 0}}, 1, 50, 24, 67500, 2700},
        {"to the end",
         {{0.5f, 25, 67500, 1, 30, 0}, {1, 25, 135000, 1, 30, 0}, {1, 25, 135000, 1, 30, 0}},
         1,
         100,
         25,
         135000,
         5400},
        {"the length from the first report that brings it",
         {{0, 0, 0, 0, 0, 0}, {0.5f, 25, 500, 0, 0, 40}, {0.5f, 25, 500, 0, 1, 0}},
         1,
         50,
         25,
         500,
         20},
    };
    for (const MKVCase& test : cases) {
        SCOPED_TRACE(test.what);
        EventCounter events;
        // The adapter is a set of free functions over shared state, so each row runs between Init
        // and Unload, and the start is counted anew after each Init.
        ASSERT_EQ(DNDVD2MKVInit(EventCounter::callback, &events), 0);
        for (const MKVReport& report : test.reports)
            DNDVD2MKVInfoCallback(report.progress, report.rate, report.frames, report.hours, report.minutes,
                                  report.seconds);
        EXPECT_EQ(events.started, test.started);
        EXPECT_EQ(DNDVD2MKVPercent(), test.percent);
        EXPECT_EQ(DNDVD2MKVRate(), test.rate);
        EXPECT_EQ(DNDVD2MKVFrames(), test.frames);
        EXPECT_EQ(DNDVD2MKVElapsed(), test.elapsed);
        EXPECT_EQ(DNDVD2MKVUnload(), 0);
        // A report that comes late reaches nothing.
        DNDVD2MKVInfoCallback(0.9f, 25, 900, 1, 30, 0);
        // The counter dies at the end of this pass, so a report after Unload must not call through
        // the pointer given to Init. The figures are back at 0 as well.
        EXPECT_EQ(events.started, test.started);
        EXPECT_EQ(DNDVD2MKVPercent(), 0);
        EXPECT_EQ(DNDVD2MKVFrames(), 0);
    }
    // The loop has already unloaded the engine, so a further Unload has nothing to release and
    // says so with -1.
    EXPECT_EQ(DNDVD2MKVUnload(), -1);
    // With a library that can't be loaded Init fails, and Stop then has no engine to stop. The
    // path is shared too and is cleared below for the tests that follow.
    DNDVD2MKVSetLibraryPath("/nonexistent/zerada2vuz.so");
    EXPECT_EQ(DNDVD2MKVInit(EventCounter::callback, nullptr), -1);
    EXPECT_EQ(DNDVD2MKVStop(), -1);
    DNDVD2MKVUnload();
    DNDVD2MKVSetLibraryPath({});
}

// The MKV backup of the test DVD's first title through the manager: whole, and its trimmed middle
// second, which begins one second into the title and which the engine ends at its length with
// its output. The finished item shows the time, frames and rate of its own run. The file holds the
// tag sheet's texts as every disc profile writes them: with an empty sheet, the output's name and
// "unknown" for the artist and genre, and no comment.
TEST(DVD2MKVAdapter, TitleIsBackedUpWholeOrTrimmedWithEveryTrackAndTheTags) {
    const std::string folder = dvdFixtureFolder();
    for (bool trimmed : {false, true}) {
        SCOPED_TRACE(trimmed ? "trimmed, no tags" : "whole, tagged");
        const std::string outputFolder = useNewOutputFolder();
        auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile("DVD_MKV_Backup_profile"), "TINYDVD", folder);
        dvd->sourceInfo()->setSourceType(NXDVDSourceTypeFolder);
        if (!trimmed) {
            dvd->nodeInfo()->setDisplayName("Tiny trip");
            dvd->nodeInfo()->setArtist("Ana Lu");
            dvd->nodeInfo()->setGenre("Travel");
            dvd->nodeInfo()->setComments("Shot at dawn: \"calm\" water");
        }
        auto title = dvd->titleAtIndex(0);
        // Both sound tracks of the disc's first title set and its subtitle track.
        auto german = std::make_shared<DNDVDTAudio>();
        // The title already has one sound track from dvdNodeOf: this adds a second, and the output
        // is expected to hold two. Sound and subtitle tracks are numbered apart, so the subtitle
        // below has index 0.
        german->setIndex(1);
        title->audioTracks().push_back(german);
        auto french = std::make_shared<DNDVDTSubtitle>();
        french->setIndex(0);
        title->subtitleTracks().push_back(french);
        if (trimmed) {
            // The trim bounds are fractions of the title despite their names: 1/3 and 2/3 of its 3
            // seconds cut out the second from 1 to 2.
            title->setting()->setTrimEnable(true);
            title->setting()->setTrimStartPercent(1.0f / 3);
            title->setting()->setTrimEndPercent(2.0f / 3);
        }
        EventCounter events;
        LogWatch log;
        ASSERT_EQ(DNVideoZadodededStart(dvd, 0, EventCounter::callback, &events), 0)
            << DNVideoZadodededLastFailure().detail << log.added();
        EXPECT_EQ(events.started, 1);
        DNEncodeProgress progress;
        DNVideoZadodededProgress(&progress);
        EXPECT_EQ(progress.percent, 100);
        const std::string output = title->outputName();
        // The time counts from the start of the trimmed part, so it ends at 1 and not at 2, where
        // the cut lies in the title.
        EXPECT_EQ(progress.convertedTime, trimmed ? 1 : 3);
        EXPECT_EQ(progress.frameNumber, timingOf(output, "v:0").packets);
        EXPECT_GT(progress.fps, 0);

        // The output must be the one file in the folder, with no working files left beside it.
        EXPECT_EQ(entriesOf(outputFolder),
                  std::vector<std::string>{platform::FileManager::lastPathComponent(output)});
        const auto probed = probe(output);
        ASSERT_TRUE(probed.readable);
        // The quarter second leaves room for cuts that don't fall exactly on the bounds, and still
        // tells a trimmed file from a whole one.
        EXPECT_NEAR(probed.duration, trimmed ? 1.0 : 3.0, 0.25);
        std::vector<std::string> streams;
        for (const auto& stream : probed.streams) streams.push_back(stream["codec_name"]);
        EXPECT_EQ(streams, (std::vector<std::string>{"mpeg4", "ac3", "mp2", "dvd_subtitle"}));

        std::vector<std::string> tags;
        std::istringstream lines(dazuruziv::testing::captureOutput(
            {"ffprobe", "-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1", output}));
        // The ENCODER tag names the software that wrote the file, so its text can change with the
        // library and is left out.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("TAG:ENCODER=", 0) != 0) tags.push_back(line);
        // Sorting makes the check independent of the order in the file. Capitals sort before small
        // letters, so TAG:title comes last in both expected lists.
        std::sort(tags.begin(), tags.end());
        // The double quotes of the comment come out as underscores, "calm" as _calm_. The trimmed
        // run sets no tags and so takes the disc's name as its title.
        EXPECT_EQ(
            tags,
            trimmed
                ? (std::vector<std::string>{"TAG:ARTIST=unknown", "TAG:GENRE=unknown", "TAG:title=TINYDVD"})
                : (std::vector<std::string>{"TAG:ARTIST=Ana Lu", "TAG:COMMENT=Shot at dawn: _calm_ water",
                                            "TAG:GENRE=Travel", "TAG:title=Tiny trip"}));
    }
}
