// The backup tool adapters: the tool's output read line by line however it is cut into chunks,
// the started event sent once, and the seconds done reckoned from the percent; and the disc image
// tool of the bundle run through the conversion manager on the test DVD from each kind of source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNISOBackUpCore.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;

namespace {

struct ISOLinesCase {
    const char* what;
    std::vector<std::string> chunks;
    int percent, read, total;
    int started;
};

bool sameFiles(const std::string& one, const std::string& other) {
    return std::system(("cmp -s '" + one + "' '" + other + "'").c_str()) == 0;
}

}  // namespace

TEST(ISOBackupAdapter, EveryLineOfTheToolIsReadAndTheStartIsSentOnce) {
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
        DNISOBackUpCore core;
        EventCounter events;
        core.setCallback(EventCounter::callback, &events);
        for (const std::string& chunk : test.chunks) core.onQVPlayerOutputChanged(chunk);
        EXPECT_EQ(core.progress(), test.percent);
        EXPECT_EQ(core.readSectors(), test.read);
        EXPECT_EQ(core.totalSectors(), test.total);
        EXPECT_EQ(events.started, test.started);
    }
    DNISOBackUpCore core;
    core.onQVPlayerOutputChanged("<37% 1200 3400>\n");
    core.setDvdDuration(5400);
    EXPECT_EQ(core.backupTime(), 1998);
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
        ASSERT_EQ(DNVideoZadodededStart(dvd, 1, EventCounter::callback, &events), 0)
            << DNVideoZadodededLastFailure().detail << log.added();
        EXPECT_EQ(events.started, 1);
        DNEncodeProgress progress;
        DNVideoZadodededProgress(&progress);
        EXPECT_EQ(progress.percent, 100);
        EXPECT_EQ(progress.fps, 0) << "no frames are read";

        const std::string output = dvd->titleAtIndex(1)->outputName();
        EXPECT_EQ(entriesOf(outputFolder), std::vector<std::string>{"TINYDVD.iso"});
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
        EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureEngineError, test.reason}));
        EXPECT_TRUE(entriesOf(outputFolder).empty());
    }
    // A missing tool is a broken installation, said as such.
    DNISOBackUpCore::setToolPath(work + "/QVDVDISOBackup");
    auto dvd = dvdNodeOf({3}, catalogueDVDProfile("DVD_ISO_Backup_profile"), "DISC", dvdFixtureFolder());
    EXPECT_NE(DNVideoZadodededStart(dvd, 0, EventCounter::callback, nullptr), 0);
    EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureEngineMissing, ""}));
    DNISOBackUpCore::setToolPath({});
}
