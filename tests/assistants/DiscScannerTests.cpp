// The disc scanner: the main-title choice, the subtitle file beside a source, whole analyses of
// the tiny DVD (chosen, dropped, unreadable), and the disc list.
#include <gtest/gtest.h>

#include <filesystem>

#include "DVDTestSupport.h"
#include "DamagedDVD.h"
#include "assistants/NXDiscScanerController.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using dvd_testing::makeTitle;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

// Drives the disc scanner with its sheets and its finish action replaced by recorders, so a test
// can compare messages, alerts and nodes after the event. The fixture wires the recorders up and
// counts the load-finished notification. A test that analyses a source starts the load, runs until
// the count reaches the number of loads started so far, and only then looks at what was recorded.
// Counts and lists grow through a test, so a second load waits for 2. The title choice, the
// subtitle search and the disc list are asked for directly and answer at once.
struct RecordingSheets : NXDiscScanerSheets {
    int progressShown = 0;
    int progressEnded = 0;
    std::vector<std::string> messages;
    std::vector<std::string> alerts;
    void showProgressSheet() override { ++progressShown; }
    void setProgressMessage(const std::string& format, const std::string& argument) override {
        // The format is stored unfilled, with a bar before its argument, so a test sees both what
        // was asked for and what it was asked with.
        messages.push_back(format + "|" + argument);
    }
    void endProgressSheet() override { ++progressEnded; }
    void showFailureAlert(const std::string& message, const std::string& informative,
                          const std::string& button) override {
        // Joining the three texts lets one comparison check their wording, their order and the
        // number of alerts.
        alerts.push_back(message + "|" + informative + "|" + button);
    }
};

// Receives the nodes the scanner hands over.
struct NodeSink {
    std::vector<std::shared_ptr<DNDVDNode>> nodes;
    // A null node would be stored like any other, which is why the tests check the pointer as well
    // as the count.
    void add(std::shared_ptr<DNDVDNode> node) { nodes.push_back(std::move(node)); }
};

class DiscScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scanner->setSheets(sheets);
        scanner->setPacing(0, 0);
        // Loads that are given no action of their own report to this one; the dropped-files load
        // is handed its action in the call.
        scanner->setActionForFinish(NXAction::actionWithTarget(sink, &NodeSink::add));
        token = platform::NotificationCenter::defaultCenter().addObserver(
            "NXMediaFileLoadFinished o.o", nullptr, [this](const platform::Notification& n) {
                ++notifications;
                // The load type may be missing from a notification, and loadType then keeps its
                // earlier value. The cast needs exactly a std::int32_t; another integer type in
                // the entry would throw.
                auto type = n.userInfo.find(NXDiscScanerController::kMediaLoadTypeKey);
                if (type != n.userInfo.end()) loadType = std::any_cast<std::int32_t>(type->second);
            });
    }
    // The observer's lambda captures this fixture, so it has to go before the fixture is
    // destroyed.
    void TearDown() override { platform::NotificationCenter::defaultCenter().removeObserver(token); }

    // Succeeds as soon as the count is reached, and also when it is passed. A test that allows
    // exactly one notification must compare the count itself afterwards.
    bool waitForNotifications(int count) {
        return dvd_testing::waitFor([&] { return notifications >= count; });
    }

    std::shared_ptr<NXDiscScanerController> scanner = std::make_shared<NXDiscScanerController>();
    std::shared_ptr<RecordingSheets> sheets = std::make_shared<RecordingSheets>();
    std::shared_ptr<NodeSink> sink = std::make_shared<NodeSink>();
    platform::ObserverToken token{};
    int notifications = 0;
    std::int32_t loadType = 0;
};

// A title's index is its position in the list: {5, 9} gives title 0 with length 5 and title 1 with
// length 9. The main-title test relies on this when it compares an index with the expected
// position.
std::vector<std::shared_ptr<DNDVDTitle>> titlesOfLengths(const std::vector<int>& lengths) {
    std::vector<std::shared_ptr<DNDVDTitle>> titles;
    for (std::size_t i = 0; i < lengths.size(); ++i)
        titles.push_back(makeTitle(static_cast<int>(i), lengths[i]));
    return titles;
}

// The order of precedence is: the last title marked by the reader, then the table entry for the
// disc's name in either case, then the first of the longest titles. The table counts from 1, so
// THIRD with 3 means position 2. BEYOND names title 11 of ten, which does not exist, so the length
// decides. With no titles the answer is still 0.
TEST_F(DiscScannerTest, MainTitleFromReaderMarksThenTableThenLength) {
    std::string table = writeFile(makeTempFolder("table") + "/table.plist", R"(<plist version="1.0"><array>
  <dict><key>name</key><string>THIRD</string><key>majorTiltleIndex</key><integer>3</integer></dict>
  <dict><key>name</key><string>LAST</string><key>majorTiltleIndex</key><integer>10</integer></dict>
  <dict><key>name</key><string>BEYOND</string><key>majorTiltleIndex</key><integer>11</integer></dict>
</array></plist>)");
    scanner->setMainTitleTablePath(table);
    // The greatest length, 9, stands at positions 1 and 4, so the expected 1 also shows that the
    // earlier title wins a tie.
    const std::vector<int> ten{5, 9, 1, 1, 9, 1, 1, 1, 1, 1};
    struct Case {
        const char* disc;
        std::vector<int> lengths;
        // Positions that already carry the reader's mark before the scanner is asked.
        std::vector<int> marked;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"THIRD", ten, {2, 5}, 5},  {"third", ten, {}, 2},
        {"LAST", ten, {}, 9},  // the table may name the last title
        {"BEYOND", ten, {}, 1},     {"UNKNOWN", ten, {}, 1},
        {"UNKNOWN", {0, 0}, {}, 0}, {"UNKNOWN", {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc + ::testing::PrintToString(c.marked));
        auto titles = titlesOfLengths(c.lengths);
        // Each marked title is also selected, so the check below sees whether the losers are
        // cleared: with {2, 5}, title 2 must lose both flags.
        for (int position : c.marked) {
            titles[position]->setIsMainTitle(true);
            titles[position]->setIsSelected(true);
        }
        NXDVDSourceInfo source;
        source.setName(c.disc);
        // The call returns the position and also changes the flags of the titles; both results are
        // checked.
        EXPECT_EQ(scanner->checkMainTitle_dvdSource(titles, source), c.expected);
        for (const auto& title : titles) {
            bool chosen = title->index() == c.expected;
            EXPECT_EQ(title->isMainTitle(), chosen) << title->index();
            EXPECT_EQ(title->isSelected(), chosen) << title->index();
        }
    }
}

// A subtitle file matches when its name without the extension equals the source's name, whatever
// the case. A search without a match gives an empty list, while a disc gives no list at all.
TEST_F(DiscScannerTest, SubtitleFileBesideAFolderOrImage) {
    std::string folder = makeTempFolder("beside");
    // Only Film.srt fits: Other.srt has another name, film.en.SRT has more than the name before
    // its extension, and Film.txt has the wrong extension.
    for (const char* name : {"Other.srt", "film.en.SRT", "Film.srt", "Film.txt"})
        writeFile(folder + "/" + name, "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n");
    // A folder that has the extension and begins with the right name catches a search that
    // compares only beginnings or takes folders for files.
    fs::create_directories(folder + "/Filmstrip.srt");

    auto image = NXDVDSourceInfo::sourceInfoWithPath(folder + "/Film.iso");
    auto found = scanner->loadDVDExtraSubtitleAtPath(*image);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    EXPECT_EQ(found->front()->path(), folder + "/Film.srt");
    EXPECT_EQ(found->front()->subtitleName(), "Film");

    // Neither the different case nor the slash at the end may spoil the name, and the search still
    // looks beside the folder, not in it.
    auto dvdFolder = NXDVDSourceInfo::sourceInfoWithPath(folder + "/FILM/");
    ASSERT_TRUE(scanner->loadDVDExtraSubtitleAtPath(*dvdFolder));
    EXPECT_EQ(scanner->loadDVDExtraSubtitleAtPath(*dvdFolder)->size(), 1u);

    auto unmatched = NXDVDSourceInfo::sourceInfoWithPath(folder + "/Movie.iso");
    ASSERT_TRUE(scanner->loadDVDExtraSubtitleAtPath(*unmatched));
    EXPECT_TRUE(scanner->loadDVDExtraSubtitleAtPath(*unmatched)->empty());

    // The path would match Film.srt by name, so only the source type can be the reason for the
    // missing list.
    NXDVDSourceInfo disc;
    disc.setSourceType(NXDVDSourceTypeDisc);
    disc.setPath(folder + "/Film");
    EXPECT_FALSE(scanner->loadDVDExtraSubtitleAtPath(disc));
}

TEST_F(DiscScannerTest, ChosenImageBecomesANodeWithItsTitles) {
    std::string folder = makeTempFolder("chosen");
    // The link gives the shared image a name and a folder of the test's own, so a subtitle file
    // can lie beside it without touching the fixture.
    fs::create_symlink(dvd_testing::fixtureImage(), folder + "/TINYDVD.iso");
    writeFile(folder + "/TINYDVD.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n\n");

    scanner->loadISOFileFromContentOfFile(folder + "/TINYDVD.iso");
    ASSERT_TRUE(waitForNotifications(1));
    ASSERT_EQ(sink->nodes.size(), 1u);
    const auto& node = sink->nodes.front();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->nodeInfo()->displayName(), "TINYDVD");
    EXPECT_EQ(node->sourceInfo()->sourceType(), NXDVDSourceTypeISO);
    auto titles = node->titles();
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(node->titleSelected(), 0) << "the longest title";
    EXPECT_TRUE(titles[0]->isMainTitle());
    EXPECT_TRUE(titles[0]->isSelected());
    EXPECT_FALSE(titles[1]->isSelected());
    for (const auto& title : titles) EXPECT_EQ(title->parent(), node);

    // Every title has a subtitle file entry of its own for the file beside the image.
    ASSERT_TRUE(titles[0]->externalSubtitle() && titles[2]->externalSubtitle());
    EXPECT_NE(titles[0]->externalSubtitle(), titles[2]->externalSubtitle());
    EXPECT_EQ(titles[2]->externalSubtitle()->path(), folder + "/TINYDVD.srt");
    // Changing the path while title 2 is selected must leave title 0 alone, which shows that the
    // two entries share no state.
    node->setTitleSelected(2);
    node->setExtraSubtitlePath(folder + "/other.srt");
    EXPECT_EQ(titles[0]->externalSubtitle()->path(), folder + "/TINYDVD.srt");

    // The message carries the file name without its folder.
    EXPECT_EQ(sheets->messages, (std::vector<std::string>{"Analyzing %@, Please wait...|TINYDVD.iso"}));
    EXPECT_EQ(sheets->progressEnded, 1);
    EXPECT_TRUE(sheets->alerts.empty());
    EXPECT_EQ(loadType, 2);
}

// Three sources are read in one run, and the unreadable one in the middle must not stop the one
// after it. Nodes arrive in the order of the given paths.
TEST_F(DiscScannerTest, DroppedSourcesGiveOneNodeEachAndOneNotification) {
    std::string folder = makeTempFolder("dropped");
    fs::create_symlink(dvd_testing::fixtureImage(), folder + "/First.iso");
    // The file exists and has content but no DVD structure, so it is the reading that fails, not
    // the search for the file.
    writeFile(folder + "/Broken.iso", std::string(8192, 'b'));
    fs::create_symlink(dvd_testing::fixtureFolder(), folder + "/Copy");

    scanner->loadISOsProgressWithoutOpenPanel_files_action(
        {folder + "/First.iso", folder + "/Broken.iso", folder + "/Copy/VIDEO_TS"},
        NXAction::actionWithTarget(sink, &NodeSink::add));
    ASSERT_TRUE(waitForNotifications(1));
    // The condition is never true, so this just runs the loop for 0.1 seconds and gives a surplus
    // notification time to arrive before the count is compared.
    dvd_testing::waitFor([] { return false; }, 0.1);
    EXPECT_EQ(notifications, 1);
    ASSERT_EQ(sink->nodes.size(), 2u);
    EXPECT_EQ(sink->nodes[0]->nodeInfo()->displayName(), "First");
    // A dropped VIDEO_TS folder stands for the folder that holds it.
    EXPECT_EQ(sink->nodes[1]->nodeInfo()->displayName(), "Copy");
    // The name comes from the holding folder, yet playback still uses the VIDEO_TS folder inside
    // it.
    EXPECT_EQ(sink->nodes[1]->sourceInfo()->playbackPath(), folder + "/Copy/VIDEO_TS");
    EXPECT_EQ(sheets->alerts,
              (std::vector<std::string>{"Read DVD Structure Failed!|Please check the input DVD and "
                                        "try again.|OK"}));
    // The progress sheet belongs to the whole run, not to each source: three sources show it once
    // and end it once.
    EXPECT_EQ(sheets->progressShown, 1);
    EXPECT_EQ(sheets->progressEnded, 1);
}

TEST_F(DiscScannerTest, UnreadableSourcesMakeNoNode) {
    std::string damaged = makeTempFolder("damaged") + "/Disc";
    fs::create_directories(damaged + "/VIDEO_TS");
    // The information file is present but holds no valid data, so the folder looks like a DVD
    // until it is read.
    writeFile(damaged + "/VIDEO_TS/VIDEO_TS.IFO", std::string(6144, 'x'));
    scanner->loadDVDFolderFromContentOfFile(damaged);
    ASSERT_TRUE(waitForNotifications(1));

    // Without the reader library there are no titles, and a node without titles is never made.
    scanner->setReaderLibraryPath("/nowhere/libiforead.so");
    // This folder is readable in the other tests, so the missing library alone accounts for the
    // failure.
    scanner->loadDVDFolderFromContentOfFile(dvd_testing::fixtureFolder());
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_TRUE(sink->nodes.empty());
    EXPECT_EQ(sheets->alerts.size(), 2u);
    // The sheet must also end when an analysis fails, or it would stay over the window.
    EXPECT_EQ(sheets->progressEnded, 2);
}

TEST_F(DiscScannerTest, DiscCutShortShowsTheFailureAndTheScannerGoesOn) {
    // A partly copied disc once made the DVD library free memory twice inside the program.
    const auto& cut = dvd_damage::damages().front();
    std::string disc =
        dvd_damage::makeDamagedCopy(dvd_testing::fixtureFolder(), makeTempFolder("cut") + "/Cut", cut);
    scanner->loadDVDFolderFromContentOfFile(disc);
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_TRUE(sink->nodes.empty());
    EXPECT_EQ(sheets->alerts,
              (std::vector<std::string>{
                  "Read DVD Structure Failed!|Please check the input DVD and try again.|OK"}));

    // The same scanner then reads the undamaged folder. The alert count staying at 1 shows that
    // the second run added no failure.
    scanner->loadDVDFolderFromContentOfFile(dvd_testing::fixtureFolder());
    ASSERT_TRUE(waitForNotifications(2));
    ASSERT_EQ(sink->nodes.size(), 1u);
    EXPECT_EQ(sheets->alerts.size(), 1u);
}

TEST_F(DiscScannerTest, DiscListShowsPlaceholderUntilADiscIsMounted) {
    // The path is resolved first because the temporary folder may be reached through a link, while
    // the mount table below has to name the real place.
    std::string root = fs::canonical(makeTempFolder("system")).string();
    platform::SystemRoots roots{root + "/proc", root + "/sys", root + "/dev"};
    writeFile(roots.proc + "/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    scanner->setSystemRoots(roots);
    std::vector<std::string> heard;
    auto observer = scanner->addObserver("", [&](const std::string& key) { heard.push_back(key); });

    scanner->scanDisc();
    EXPECT_FALSE(scanner->isReadHaveDVD());
    EXPECT_EQ(NXDVDDiscTransformer::transformedValue(scanner->discs()),
              (std::vector<std::string>{"No Disc Found"}));
    // The list must be announced before the index, so that a listener who reacts to the index
    // already finds the new list.
    EXPECT_EQ(heard, (std::vector<std::string>{"discs", "selectedDiscIndex"}));
    scanner->findDVDSelector();  // nothing to read

    // The folder is named after the device numbers 11:0, which the mount line below repeats; that
    // is how a mount is tied to its drive. Type 5 is the kernel's number for a CD or DVD drive.
    writeFile(roots.sys + "/dev/block/11:0/uevent", "DEVNAME=sr0\n");
    writeFile(roots.sys + "/dev/block/11:0/device/type", "5\n");
    fs::create_directories(root + "/media/FILM/VIDEO_TS");
    writeFile(roots.proc + "/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n30 22 11:0 / " + root +
                                                  "/media/FILM ro - udf /dev/sr0 ro\n");
    // An index past the end of the coming list, which has one entry, shows that a scan brings the
    // selection back to 0.
    scanner->setSelectedDiscIndex(4);
    scanner->scanDisc();
    EXPECT_TRUE(scanner->isReadHaveDVD());
    EXPECT_EQ(NXDVDDiscTransformer::transformedValue(scanner->discs()), (std::vector<std::string>{"FILM"}));
    EXPECT_EQ(scanner->selectedDiscIndex(), 0);
    // The observer writes to a local vector, so it is removed before that vector goes.
    scanner->removeObserver(observer);

    dvd_testing::waitFor([] { return false; }, 0.05);
    EXPECT_EQ(notifications, 0) << "no analysis ran for the placeholder";
}

// A chosen VIDEO_TS folder gives the folder above it, a folder holding one gives itself, and a
// folder without one gives nothing. The function is static, so no scanner or fixture is needed.
TEST(DiscScanner, ChosenFolderMustHoldVideoTS) {
    std::string folder = makeTempFolder("choice");
    fs::create_directories(folder + "/Film/VIDEO_TS");
    fs::create_directories(folder + "/Empty");
    EXPECT_EQ(NXDiscScanerController::dvdFolderForChosenFolder(folder + "/Film/VIDEO_TS"), folder + "/Film");
    EXPECT_EQ(NXDiscScanerController::dvdFolderForChosenFolder(folder + "/Film"), folder + "/Film");
    EXPECT_FALSE(NXDiscScanerController::dvdFolderForChosenFolder(folder + "/Empty"));
}

}  // namespace
