// Reading files a user may have put anywhere (special files, links, huge files), writing through
// symbolic links, and moving a file onto another disk that may be full.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/foundation/FileManager.h"
#include "support/MountedFolder.h"
#include "support/TestEnvironment.h"

using platform::Data;
using platform::FileManager;

namespace {

// readlink adds no terminating zero, so the string is built from the returned length. A path that
// is not a link, or cannot be read, gives an empty string.
std::string readLink(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// lstat looks at the link itself where stat would follow it, so this also answers true for a link
// whose destination is absent.
bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(FileManagerTests, ReadsRegularFilesOnlyAndUpToTheLimit) {
    const std::string folder = vantrel::testing::makeTempFolder("read");
    vantrel::testing::writeFile(folder + "/small", "twelve bytes");
    ASSERT_EQ(::symlink("small", (folder + "/link").c_str()), 0);
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, so the kind of file has to be checked and not just
    // the number of bytes.
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/endless").c_str()), 0);
    ASSERT_EQ(::symlink("fifo", (folder + "/to fifo").c_str()), 0);

    struct Case {
        std::string name;
        std::uint64_t limit;
        const char* reason;  // nullptr: read
    };
    // The limit is inclusive: the 12 bytes of small pass with 12 and are refused with 11, and the
    // message quotes the limit. Links are judged by where they lead. The empty name leaves the
    // path as the folder plus a slash, which is the folder itself.
    const Case cases[] = {
        {"small", 12, nullptr},
        {"link", FileManager::kDefaultReadLimit, nullptr},
        {"small", 11, "more than the 11"},
        {"fifo", FileManager::kDefaultReadLimit, "a FIFO, not a regular file"},
        {"to fifo", FileManager::kDefaultReadLimit, "a FIFO, not a regular file"},
        {"endless", FileManager::kDefaultReadLimit, "a character device, not a regular file"},
        {"", FileManager::kDefaultReadLimit, "a folder, not a regular file"},
        {"absent", FileManager::kDefaultReadLimit, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto bytes = FileManager::readFile(folder + "/" + c.name, &error, c.limit);
        if (!c.reason) {
            ASSERT_TRUE(bytes) << error;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "twelve bytes");
            continue;
        }
        EXPECT_FALSE(bytes);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FileManagerTests, WritesThroughSymbolicLinksAndKeepsThem) {
    const std::string folder = vantrel::testing::makeTempFolder("links");
    ASSERT_TRUE(FileManager::createDirectory(folder + "/real"));
    vantrel::testing::writeFile(folder + "/real/settings", "old");
    ::chmod((folder + "/real/settings").c_str(), 0600);
    ASSERT_EQ(::symlink("real/settings", (folder + "/relative").c_str()), 0);
    // chain is an absolute link to relative, whose own target is resolved from the folder the link
    // lies in, not from the working directory. A write to chain therefore has two hops to follow.
    ASSERT_EQ(::symlink((folder + "/relative").c_str(), (folder + "/chain").c_str()), 0);
    // The target file is absent but its folder exists, so a write through this link can create the
    // file.
    ASSERT_EQ(::symlink("real/not yet", (folder + "/dangling").c_str()), 0);

    ASSERT_TRUE(FileManager::writeAtomically(folder + "/chain", Data{'n', 'e', 'w'}));
    EXPECT_EQ(vantrel::testing::readFile(folder + "/real/settings"), "new");
    // Renaming a new file over the path as given would have replaced the link with a regular file,
    // so both links are read back.
    EXPECT_EQ(readLink(folder + "/chain"), folder + "/relative");
    EXPECT_EQ(readLink(folder + "/relative"), "real/settings");
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/real/settings").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the destination keeps its permissions";

    // Success here means the file appeared at the link's destination while the link stayed a link.
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/dangling", Data{'x'}));
    EXPECT_TRUE(isLink(folder + "/dangling"));
    EXPECT_EQ(vantrel::testing::readFile(folder + "/real/not yet"), "x");
    EXPECT_EQ(FileManager::destinationOfSymbolicLinks(folder + "/chain"), folder + "/real/settings");
}

TEST(FileManagerTests, WritesNothingOverSpecialFilesOrLinkLoops) {
    const std::string folder = vantrel::testing::makeTempFolder("special");
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("fifo", (folder + "/to fifo").c_str()), 0);
    // The two links point at each other, so following them never arrives at a file and the write
    // must give up with an error.
    ASSERT_EQ(::symlink("loop b", (folder + "/loop a").c_str()), 0);
    ASSERT_EQ(::symlink("loop a", (folder + "/loop b").c_str()), 0);
    ASSERT_TRUE(FileManager::createDirectory(folder + "/folder"));

    for (const char* name : {"fifo", "to fifo", "loop a", "folder"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(FileManager::writeAtomically(folder + "/" + name, Data{'x'}, &error));
        EXPECT_FALSE(error.empty());
    }
    // lstat does not open the FIFO, so this check cannot block. It shows that the refused write
    // did not put a regular file in its place.
    struct stat st {};
    ASSERT_EQ(::lstat((folder + "/fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(isLink(folder + "/to fifo"));
    EXPECT_TRUE(FileManager::isDirectory(folder + "/folder"));
    // The five are fifo, to fifo, loop a, loop b and folder. A temporary file left beside them
    // would make six.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder)->size(), 5u) << "no temporary file is left";
}

TEST(FileManagerTests, AMoveOntoAnotherDiskThatIsFullSaysSoAndKeepsTheOriginalWhole) {
    const auto disc = vantrel::testing::MountedFolder::nearlyFull(vantrel::testing::makeTempFolder("disc"),
                                                                  std::size_t{1} << 20, 64 << 10);
    if (!disc.whyNot().empty()) GTEST_SKIP() << "no small disc here: " << disc.whyNot();
    // The source lies outside the mounted disc. A rename cannot cross file systems, so the move
    // has to copy the bytes and then remove the original.
    const std::string source = vantrel::testing::makeTempFolder("source");
    // With the 64 KiB bound, 16 KiB has to fit and 256 KiB has to run out of space partway.
    for (const std::size_t size : {std::size_t{16} << 10, std::size_t{256} << 10}) {
        const bool fits = size < (64 << 10);
        const std::string from = source + "/movie-" + std::to_string(size);
        const std::string to = disc.path() + "/movie-" + std::to_string(size);
        const std::string contents(size, 'm');
        vantrel::testing::writeFile(from, contents);
        std::string error;
        EXPECT_EQ(FileManager::moveItem(from, to, &error), fits) << size;
        if (fits) {
            EXPECT_EQ(vantrel::testing::readFile(to), contents);
            EXPECT_FALSE(FileManager::fileExists(from));
            continue;
        }
        // After the failed copy three things must hold: the system's reason is passed on, the
        // partial copy is gone, and the source still has its full contents, as it may be removed
        // only once the copy is complete.
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_FALSE(FileManager::fileExists(to)) << "a part of the file was left on the full disc";
        EXPECT_EQ(vantrel::testing::readFile(from), contents);
    }
}
