/*
 * Checks how StandardFolders derives its paths from environment variables, the password database
 * and the user-dirs.dirs file, and how it creates a private temporary folder. Each test points the
 * variables at a scratch folder through ScopedEnvironment, calls the lookups and compares the
 * paths. Since variables are changed between calls, the lookups must read the environment afresh
 * instead of keeping earlier answers. The temporary folder tests also inspect the file type and
 * permissions on disk.
 */
#include "platform/foundation/StandardFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "ScopedEnvironment.h"
#include "support/TestEnvironment.h"

using platform::StandardFolders;
using vantrel::testing::ScopedEnvironment;
namespace fs = std::filesystem;

namespace {

// Uses lstat so that a symbolic link is reported as a link and fails a directory check, even when
// it points to a directory. If the call fails, the zeroed struct gives mode 0.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// The name tried first for the private folder: with base /tmp and effective user id 1000 it is
// /tmp/vantrel-1000.
std::string usualPrivateName(const std::string& base) {
    return base + "/vantrel-" + std::to_string(::geteuid());
}

}  // namespace

TEST(StandardFolders, XdgFoldersFollowTheEnvironmentAndFallBackToHome) {
    std::string root = vantrel::testing::makeTempFolder("xdg");
    ScopedEnvironment env;
    // The trailing slashes here and in the next value must be gone from the results.
    env.set("HOME", (root + "/home/").c_str());
    env.set("XDG_CONFIG_HOME", (root + "/conf//").c_str());
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_CACHE_HOME", "relative/cache");  // relative values must be ignored
    env.set("XDG_RUNTIME_DIR", (root + "/run").c_str());
    // An empty value counts as unset, so the temporary folder falls back to /tmp.
    env.set("TMPDIR", "");

    EXPECT_EQ(StandardFolders::homeFolder(), root + "/home");
    EXPECT_EQ(StandardFolders::configHome(), root + "/conf");
    EXPECT_EQ(StandardFolders::dataHome(), root + "/home/.local/share");
    EXPECT_EQ(StandardFolders::cacheHome(), root + "/home/.cache");
    EXPECT_EQ(StandardFolders::runtimeFolder(), root + "/run");
    EXPECT_EQ(StandardFolders::temporaryFolder(), "/tmp");
}

TEST(StandardFolders, HomeComesFromThePasswordDatabaseWithoutHOME) {
    ScopedEnvironment env;
    env.set("HOME", nullptr);
    env.set("XDG_CONFIG_HOME", nullptr);
    std::string home = StandardFolders::homeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
    // A home of "/" adds nothing in front, since the plain sum would give "//.config".
    EXPECT_EQ(StandardFolders::configHome(), (home == "/" ? "" : home) + "/.config");
}

TEST(StandardFolders, UserTemporaryFolderIsPrivateAndComesBackAfterRemoval) {
    std::string base = vantrel::testing::makeTempFolder("tmp");
    ScopedEnvironment env;
    env.set("TMPDIR", base.c_str());

    std::string folder = StandardFolders::userTemporaryFolder();
    EXPECT_EQ(folder, usualPrivateName(base));
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    // The mask drops the file type bits and leaves the permissions, which must give access to the
    // owner alone.
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    // An existing folder that passes the checks is used again, not replaced by one with another
    // name.
    EXPECT_EQ(StandardFolders::userTemporaryFolder(), folder);

    // A remembered path would not be enough: the folder has to be created again under the same
    // name.
    fs::remove_all(folder);
    EXPECT_EQ(StandardFolders::userTemporaryFolder(), folder);
    EXPECT_TRUE(fs::is_directory(folder));

    // Without XDG_RUNTIME_DIR the runtime folder must not be the shared temporary folder.
    env.set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(StandardFolders::runtimeFolder(), folder);
}

// Each case occupies the usual name with something that must not be used, and the call has to
// answer with a fresh private folder beside it.
TEST(StandardFolders, UserTemporaryFolderRefusesUnsafeFoldersAtTheUsualName) {
    struct Case {
        const char* what;
        std::function<void(const std::string& name, const std::string& base)> prepare;
    };
    const Case cases[] = {
        {"open to others",
         [](const std::string& name, const std::string&) {
             // The mode is set in a second step because the umask would otherwise limit it.
             fs::create_directory(name);
             ::chmod(name.c_str(), 0777);
         }},
        {"readable by the group",
         [](const std::string& name, const std::string&) {
             fs::create_directory(name);
             ::chmod(name.c_str(), 0750);
         }},
        {"a link to another folder",
         [](const std::string& name, const std::string& base) {
             // The target has the right owner and mode 0700, so the link itself is the only reason
             // to refuse it. A check that follows links would accept it.
             fs::create_directory(base + "/elsewhere");
             ::chmod((base + "/elsewhere").c_str(), 0700);
             fs::create_directory_symlink(base + "/elsewhere", name);
         }},
        {"a plain file", [](const std::string& name,
                            const std::string&) { vantrel::testing::writeFile(name, "not a folder"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string base = vantrel::testing::makeTempFolder("unsafe");
        ScopedEnvironment env;
        env.set("TMPDIR", base.c_str());
        std::string usual = usualPrivateName(base);
        c.prepare(usual, base);

        std::string folder = StandardFolders::userTemporaryFolder();
        EXPECT_NE(folder, usual);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix: the usual name, a dash and then more.
        EXPECT_EQ(folder.rfind(usual + "-", 0), 0u) << folder;
        EXPECT_TRUE(S_ISDIR(modeOf(folder)));
        EXPECT_EQ(modeOf(folder) & 0777, 0700u);
        EXPECT_FALSE(fs::exists(base + "/elsewhere/anything"));
    }
}

TEST(StandardFolders, UserTemporaryFolderSurvivesAMissingTMPDIR) {
    ScopedEnvironment env;
    env.set("TMPDIR", (vantrel::testing::testRoot() + "/no/such/folder").c_str());
    // This test works in the real /tmp, where the user's folder may already be in use, so it notes
    // beforehand whether it was there.
    bool existedBefore = fs::exists(usualPrivateName("/tmp"));
    std::string folder = StandardFolders::userTemporaryFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.rfind("/tmp/vantrel-", 0), 0u) << folder;
    EXPECT_EQ(modeOf(folder) & 0777, 0700u);
    // Removes only what the call created: a folder with a different name, or the usual one if it
    // was absent before. rmdir also refuses a folder that has contents.
    if (folder != usualPrivateName("/tmp") || !existedBefore) ::rmdir(folder.c_str());
}

TEST(StandardFolders, MediaFoldersReadUserDirsFile) {
    struct Case {
        const char* what;
        const char* file;  // null: no file at all
        std::string videos, pictures, music, desktop, downloads;
    };
    std::string root = vantrel::testing::makeTempFolder("userdirs");
    // This folder is never created, so the results must come from the text of the settings without
    // the folders having to exist.
    std::string home = root + "/home";
    // The second case covers a trailing slash, an absolute path and escaped quotes. In the third,
    // a comment, a longer key, a relative path and a missing closing quote leave the defaults,
    // while spaces around the key and the equals sign are accepted, so the desktop becomes the
    // home folder itself.
    const Case cases[] = {
        {"no file", nullptr, home + "/Videos", home + "/Pictures", home + "/Music", home + "/Desktop",
         home + "/Downloads"},
        {"usual file",
         "# written by the desktop\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
         "XDG_DOWNLOAD_DIR=\"$HOME/Downloads/\"\n"
         "XDG_MUSIC_DIR=\"/srv/music\"\n"
         "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n",
         home + "/Filme", home + "/My \"Pics\"", "/srv/music", home + "/Schreibtisch", home + "/Downloads"},
        {"bad and commented entries keep the defaults",
         "#XDG_VIDEOS_DIR=\"$HOME/Old\"\n"
         "XDG_VIDEOS_DIRECTORY=\"$HOME/Wrong\"\n"
         "XDG_PICTURES_DIR=\"relative/pics\"\n"
         "XDG_MUSIC_DIR=\"$HOME/unclosed\n"
         "  XDG_DESKTOP_DIR = \"$HOME\"\n",
         home + "/Videos", home + "/Pictures", home + "/Music", home, home + "/Downloads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string config = vantrel::testing::makeTempFolder("config");
        if (c.file) vantrel::testing::writeFile(config + "/user-dirs.dirs", c.file);
        ScopedEnvironment env;
        env.set("HOME", home.c_str());
        env.set("XDG_CONFIG_HOME", config.c_str());
        EXPECT_EQ(StandardFolders::videosFolder(), c.videos);
        EXPECT_EQ(StandardFolders::picturesFolder(), c.pictures);
        EXPECT_EQ(StandardFolders::musicFolder(), c.music);
        EXPECT_EQ(StandardFolders::desktopFolder(), c.desktop);
        EXPECT_EQ(StandardFolders::downloadsFolder(), c.downloads);
    }
}
