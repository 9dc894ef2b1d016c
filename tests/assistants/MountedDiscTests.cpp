// Mounted discs read from a fake mount table and a fake kernel device tree, and the watcher that
// tells of mount changes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "assistants/NXDVDUtilities.h"
#include "platform/system/MountedDiscs.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;
using vantrel::testing::writeFile;

namespace {

// Builds a small copy of the kernel's mount table and device folders under a temporary root and
// asks the disc functions what they make of it. The table mixes optical discs with a hard disk, a
// USB stick, a network volume and a broken line, and each test checks which of them come through.
// A mount is tied to its drive by the device numbers in its line, which name the folder that
// device() writes. Tests may rewrite the table or add files to the mounted folders, since SetUp
// builds everything anew.
class MountedDiscsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::canonical(vantrel::testing::makeTempFolder("system")).string();
        roots = platform::SystemRoots{root + "/proc", root + "/sys", root + "/dev"};
        media = root + "/media";
        // The table writes a blank in a path as \040, so the first disc's folder is really called
        // "MY FILM". The network line borrows the numbers 11:0 of the optical drive, so only its
        // file system type tells it apart.
        writeFile(roots.proc + "/self/mountinfo",
                  "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                  "30 22 11:0 / " +
                      media +
                      "/MY\\040FILM rw,nosuid shared:7 master:2 - udf /dev/sr0 ro\n"
                      "31 22 11:1 / " +
                      media +
                      "/DATA rw - iso9660 /dev/sr1 ro\n"
                      "32 22 11:0 / " +
                      media +
                      "/net rw - nfs4 server:/share rw\n"
                      "33 22 8:16 / " +
                      media +
                      "/usb rw - vfat /dev/sdb rw\n"
                      "34 22 11:2 / " +
                      media +
                      "/SECOND rw - udf /dev/sr2 ro\n"
                      "garbage line\n");
        device("11:0", "sr0", "5");
        device("11:1", "sr1", "5");
        // The line break after this type must be ignored when it is read.
        device("11:2", "sr2", "5\n");
        device("8:16", "sdb", "0");
        fs::create_directories(roots.dev + "/disk/by-label");
        // Label links write a blank as \x20, unlike the mount table.
        fs::create_symlink("../../sr0", roots.dev + "/disk/by-label/MY\\x20FILM");
        for (const char* disc : {"MY FILM", "net", "SECOND"})
            fs::create_directories(media + "/" + disc + "/VIDEO_TS");
        fs::create_directories(media + "/DATA");
        // The stick has a VIDEO_TS folder too, so it can be turned down only for not being an
        // optical drive.
        fs::create_directories(media + "/usb/VIDEO_TS");
    }

    void device(const std::string& numbers, const std::string& name, const std::string& type) {
        std::string folder = roots.sys + "/dev/block/" + numbers;
        writeFile(folder + "/uevent", "MAJOR=0\nMINOR=0\nDEVNAME=" + name + "\nDEVTYPE=disk\n");
        writeFile(folder + "/device/type", type);
    }

    std::string root;
    std::string media;
    platform::SystemRoots roots;
};

TEST_F(MountedDiscsTest, OpticalDrivesOnlyAndNeverNetworkVolumes) {
    auto discs = platform::MountedDiscs::opticalDiscs(roots);
    ASSERT_EQ(discs.size(), 3u);
    // The position counts table lines from 0, including those that are left out: MY FILM is the
    // second line and gets 1, SECOND is the sixth and gets 5.
    EXPECT_EQ(discs[0].position, 1);
    EXPECT_EQ(discs[0].mountPoint, media + "/MY FILM");
    EXPECT_EQ(discs[0].deviceName, "sr0");
    EXPECT_EQ(discs[0].devicePath, "/dev/sr0");
    EXPECT_EQ(discs[0].volumeName, "MY FILM");
    EXPECT_EQ(discs[1].deviceName, "sr1");
    EXPECT_EQ(discs[2].position, 5);
    EXPECT_EQ(discs[2].volumeName, "SECOND") << "without a label, the mount point's name";
}

TEST_F(MountedDiscsTest, DVDSourcesAreTheDiscsWithVideo) {
    auto sources = NXDVDUtilities::getMountedDiscs(roots);
    // The data disc drops out because it has no VIDEO_TS folder. The disc number is the position
    // in the table, so the remaining two keep 1 and 5.
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]->sourceType(), NXDVDSourceTypeDisc);
    EXPECT_EQ(sources[0]->discNumber(), 1);
    EXPECT_EQ(sources[0]->path(), media + "/MY FILM");
    EXPECT_EQ(sources[0]->name(), "MY FILM");
    EXPECT_EQ(sources[0]->devicePath(), "/dev/sr0");
    EXPECT_EQ(sources[1]->name(), "SECOND");
    EXPECT_EQ(sources[1]->discNumber(), 5);

    writeFile(roots.proc + "/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_TRUE(NXDVDUtilities::getMountedDiscs(roots).empty());
    // A table that cannot be read gives an empty list, like one without discs.
    EXPECT_TRUE(
        NXDVDUtilities::getMountedDiscs(platform::SystemRoots{root + "/none", root + "/none"}).empty());
}

TEST_F(MountedDiscsTest, PathsOnADiscAreReadFromItsDrive) {
    auto disc = platform::MountedDiscs::discHoldingPath(media + "/MY FILM/VIDEO_TS", roots);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->devicePath, "/dev/sr0");
    EXPECT_FALSE(platform::MountedDiscs::discHoldingPath(media + "/usb/VIDEO_TS", roots));
    EXPECT_FALSE(platform::MountedDiscs::discHoldingPath(media + "/net/VIDEO_TS", roots));

    // No information files in the disc's VIDEO_TS folder, or no such path: the drive is read.
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(media + "/MY FILM", roots), "/dev/sr0");
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(media + "/SECOND/gone/deeper", roots), "/dev/sr2");
    // Once an information file can be read through the mount, the folder itself is preferred to
    // the drive.
    writeFile(media + "/MY FILM/VIDEO_TS/VIDEO_TS.IFO", "x");
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(media + "/MY FILM", roots), media + "/MY FILM");
    EXPECT_EQ(NXDVDUtilities::readerPathForPath(media + "/usb", roots), media + "/usb");
}

TEST_F(MountedDiscsTest, WatcherWaitsForTheKernelInsteadOfSpinning) {
    // Atomic because the callback may run on a thread of the watcher.
    std::atomic<int> calls{0};
    {
        platform::MountWatcher watcher([&] { ++calls; }, roots);
        EXPECT_TRUE(watcher.isWatching());
        // An ordinary file is always readable: a watcher that waited for input would call at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Rewriting an ordinary file is not the kernel's signal for a changed mount table, so this
        // must not cause a call either.
        writeFile(roots.proc + "/self/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(calls.load(), 0);

    platform::MountWatcher missing([&] { ++calls; }, platform::SystemRoots{root + "/none"});
    EXPECT_FALSE(missing.isWatching());
    auto started = std::chrono::steady_clock::now();
    {
        // Uses the machine's own mount table and is destroyed at once, so the time measured covers
        // starting and stopping while the watcher waits for a change.
        platform::MountWatcher real([&] {});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2))
        << "stopping must not hang";
}

}  // namespace
