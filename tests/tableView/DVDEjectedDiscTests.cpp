// A disc taken out of its drive while its rows show: the tiny DVD is read from a fake drive (a
// copy of the fixture folder in a fake mount table), listed, then moved away and dropped from the
// mount table. The rows keep what they show, their controls still write the titles' settings, and
// Remove takes the disc with its titles.
#include <gtest/gtest.h>

#include <filesystem>

#include "DVDRowTestSupport.h"
#include "DVDTestSupport.h"
#include "KitTestSupport.h"
#include "Utilities/Image/DNImage.h"
#include "assistants/NXDiscScanerController.h"
#include "controls/BundleImage.h"
#include "model/NXDVDInfoCapture.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace dvdrowtest;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

// A system whose one optical drive (sr0) holds a copy of the tiny DVD at <root>/media/TINYDVD.
struct FakeDrive {
    FakeDrive() {
        root = fs::canonical(makeTempFolder("drive")).string();
        roots = SystemRoots{root + "/proc", root + "/sys", root + "/dev"};
        mountPoint = root + "/media/TINYDVD";
        fs::create_directories(mountPoint);
        fs::copy(dvd_testing::fixtureFolder(), mountPoint, fs::copy_options::recursive);
        writeFile(roots.sys + "/dev/block/11:0/uevent", "DEVNAME=sr0\nDEVTYPE=disk\n");
        writeFile(roots.sys + "/dev/block/11:0/device/type", "5\n");
        writeFile(roots.proc + "/self/mountinfo",
                  kRootMount + "30 22 11:0 / " + mountPoint + " ro - udf /dev/sr0 ro\n");
    }
    // The disc leaves the drive: its files are gone from the mount point and the mount is dropped.
    void eject() {
        fs::rename(mountPoint, root + "/taken-out");
        writeFile(roots.proc + "/self/mountinfo", kRootMount);
    }

    static inline const std::string kRootMount = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    std::string root, mountPoint;
    SystemRoots roots;
};

struct NodeSink {
    std::vector<std::shared_ptr<DNDVDNode>> nodes;
    void add(std::shared_ptr<DNDVDNode> node) { nodes.push_back(std::move(node)); }
};

// The cover job gets no identifier tool and no web: every disc gets the placeholder at once.
void offlineCoverJobs() {
    NXDVDInfoCapture::Services services;
    services.fetch = [](const std::string&) { return std::nullopt; };
    services.imageWithData = [](const Data&) { return nullptr; };
    services.placeholderImage = [] {
        return std::make_shared<DNImage>(controls::bundleImageNamed("playIcon.png"), Size(300, 200));
    };
    NXDVDInfoCapture::DVDInfoCapture().setServices(services);
}

}  // namespace

TEST(DVDRowsOfAnEjectedDisc, KeepTheirFactsStillWriteSettingsAndGoWithRemove) {
    offlineCoverJobs();
    FakeDrive drive;
    auto scanner = std::make_shared<NXDiscScanerController>();
    auto sink = std::make_shared<NodeSink>();
    scanner->setSheets(std::make_shared<NXDiscScanerSheets>());
    scanner->setSystemRoots(drive.roots);
    scanner->setPacing(0, 0);
    scanner->setActionForFinish(NXAction::actionWithTarget(sink, &NodeSink::add));
    scanner->scanDisc();
    ASSERT_TRUE(scanner->isReadHaveDVD());
    scanner->findDVDSelector();
    ASSERT_TRUE(dvd_testing::waitFor([&] { return !sink->nodes.empty(); }, 60));
    const auto dvd = sink->nodes.front();
    ASSERT_EQ(dvd->titles().size(), 3u);
    ASSERT_TRUE(dvd_testing::waitFor([&] { return dvd->thumbnail() != nullptr; }, 60));

    ShownDVDList s;
    s.add(dvd);
    const auto row = s.rowOf(dvd);
    const auto titles = dvd->titles();
    const auto firstRow = s.rowOf(titles[0]);
    const auto thirdRow = s.rowOf(titles[2]);
    const auto shownFacts = [&] {
        return std::vector<std::string>{row->mainTitle()->stringValue(),
                                        row->titlesSelected()->stringValue(),
                                        firstRow->titleResolution()->stringValue(),
                                        firstRow->titleDuration()->stringValue(),
                                        thirdRow->titleResolution()->stringValue(),
                                        firstRow->audioTracks()->itemTitleAtIndex(1),
                                        firstRow->subtitleTracks()->itemTitleAtIndex(0)};
    };
    const auto before = shownFacts();
    EXPECT_EQ(before, (std::vector<std::string>{"Main title detected: 1", "Titles ready to rip: 1",
                                                "720x576(16:9)", "00:00:00 - 00:00:03", "352x288(4:3)",
                                                "mpeg1 [German] 2ch", "Track1 [French]"}));

    drive.eject();
    scanner->scanDisc();
    EXPECT_FALSE(scanner->isReadHaveDVD());
    s.shown.list->refreshAllCells();
    EXPECT_EQ(shownFacts(), before);

    // The controls still write the titles' settings and the list still follows the check boxes.
    firstRow->audioTracks()->selectItemAtIndex(1);
    firstRow->audioTracks()->sendAction();
    EXPECT_EQ(titles[0]->setting()->audioIndex(), 1);
    firstRow->subtitleTracks()->selectItemWithTitle("Forced Subtitle");
    firstRow->subtitleTracks()->sendAction();
    EXPECT_TRUE(titles[0]->setting()->forceSubOnly());
    thirdRow->check()->performClick();
    EXPECT_TRUE(titles[2]->isSelected());
    EXPECT_EQ(row->titlesSelected()->stringValue(), "Titles ready to rip: 1,3");

    row->remove()->performClick();
    EXPECT_TRUE(s.shown.nodes->empty());
    for (const auto& shown : std::vector<std::shared_ptr<DNCell>>{row, firstRow, thirdRow})
        EXPECT_EQ(shown->superview(), nullptr);
}
