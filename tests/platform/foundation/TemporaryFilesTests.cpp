/*
 * Exercises the making of unique temporary files and folders on the real file system: their names,
 * location, permissions and refusals. A refused call is recognised by an empty returned path, and
 * most tests pass their own folder so that its contents can be checked afterwards.
 */
#include "platform/foundation/TemporaryFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "ScopedEnvironment.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using vantrel::testing::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

mode_t permissionsOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // The mask keeps set-user-ID, set-group-ID and sticky along with the ordinary permission bits
    // and drops the file type, so an unexpected special bit also fails the comparison with 0600 or
    // 0700.
    return info.st_mode & 07777;
}

}  // namespace

TEST(TemporaryFiles, MakesDistinctEmptyPrivateFilesWithPrefixAndSuffix) {
    std::string folder = vantrel::testing::makeTempFolder("files");
    std::set<std::string> made;
    for (int i = 0; i < 20; ++i) {
        std::string path = platform::makeUniqueTemporaryFile("grab-", ".png", folder);
        ASSERT_FALSE(path.empty());
        std::string name = fs::path(path).filename().string();
        EXPECT_EQ(fs::path(path).parent_path(), folder);
        // A reverse search starting at position 0 can match only at the very beginning, so this is
        // a starts-with check.
        EXPECT_EQ(name.rfind("grab-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".png") << name;
        EXPECT_EQ(fs::file_size(path), 0u);
        EXPECT_EQ(permissionsOf(path), 0600u);
        made.insert(path);
    }
    // The set drops duplicates, so 20 entries prove that no path came back twice.
    EXPECT_EQ(made.size(), 20u);
}

TEST(TemporaryFiles, DefaultsToTheUserTemporaryFolder) {
    ScopedEnvironment env;
    env.set("TMPDIR", vantrel::testing::makeTempFolder("tmp").c_str());
    std::string file = platform::makeUniqueTemporaryFile("log");
    std::string folder = platform::makeUniqueTemporaryFolder("work");
    std::string expected = platform::StandardFolders::userTemporaryFolder();
    EXPECT_EQ(fs::path(file).parent_path(), expected);
    EXPECT_EQ(fs::path(folder).parent_path(), expected);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(permissionsOf(folder), 0700u);
}

TEST(TemporaryFiles, RefusesWhatCannotBeMadeSafely) {
    std::string folder = vantrel::testing::makeTempFolder("refuse");
    std::string missing = folder + "/missing";
    EXPECT_EQ(platform::makeUniqueTemporaryFile("a", "", missing), "");
    EXPECT_EQ(platform::makeUniqueTemporaryFolder("a", missing), "");
    // Joined to the folder, "../escape" would land beside it, and "a" with the suffix "/../../b"
    // would climb out as well, so prefix and suffix must both be checked.
    EXPECT_EQ(platform::makeUniqueTemporaryFile("../escape", "", folder), "");
    EXPECT_EQ(platform::makeUniqueTemporaryFile("a", "/../../b", folder), "");
    EXPECT_EQ(platform::makeUniqueTemporaryFolder("../escape", folder), "");
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder));
}
