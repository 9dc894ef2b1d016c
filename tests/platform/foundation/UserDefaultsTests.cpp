/*
 * Drives a settings store backed by a property list file. A store reads its file on construction,
 * answers from memory and saves through synchronize, whose result reports success, so the tests
 * save with one object and read back with another on the same path. Registered values form a
 * second layer that answers only for keys the user has not set. The later tests put damaged,
 * blocked, special or linked files at the path and check both the answers and what is left on
 * disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

using platform::Array;
using platform::Data;
using platform::Dictionary;
using platform::FileManager;
using platform::PropertyList;
using platform::UserDefaults;
using platform::Value;

namespace {

// Only the path is built here. The subfolder and file do not exist yet, so a successful
// synchronize also shows that the store creates the missing folder.
std::string settingsPath() {
    return vantrel::testing::makeTempFolder("defaults") + "/Quillora/Vantrel.plist";
}

}  // namespace

TEST(UserDefaultsTests, StandardLivesInTheConfigFolder) {
    std::string expected = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Quillora/Vantrel.plist";
    EXPECT_EQ(UserDefaults::standard().path(), expected);
    // Comparing addresses shows that repeated calls give one shared object, so a change made
    // through one is visible through the other.
    EXPECT_EQ(&UserDefaults::standard(), &UserDefaults::standard());
}

TEST(UserDefaultsTests, ValuesSurviveAWriteAndARead) {
    std::string path = settingsPath();
    {
        UserDefaults defaults(path);
        EXPECT_TRUE(defaults.objectForKey("anything").isNull());
        defaults.setBool(true, "flag");
        defaults.setInteger(-7, "count");
        defaults.setDouble(2.5, "ratio");
        defaults.setString("Grüße", "name");
        defaults.setObject(Value(Data{9, 8}), "blob");
        defaults.setObject(Value(Array{Value("a"), Value(1)}), "list");
        defaults.setObject(Value(Dictionary{{"w", Value(640)}}), "frame");
        defaults.setString("gone soon", "temporary");
        // Setting a null value removes the key, so the text stored just before must be absent
        // after the reload.
        defaults.setObject(Value(), "temporary");
        ASSERT_TRUE(defaults.synchronize());
    }
    // The first store is gone by now, so these answers can come only from the file.
    UserDefaults again(path);
    EXPECT_TRUE(again.boolForKey("flag"));
    EXPECT_EQ(again.integerForKey("count"), -7);
    EXPECT_DOUBLE_EQ(again.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(again.stringForKey("name"), "Grüße");
    EXPECT_EQ(again.dataForKey("blob"), (Data{9, 8}));
    EXPECT_EQ(again.arrayForKey("list"), (Array{Value("a"), Value(1)}));
    EXPECT_EQ(again.dictionaryForKey("frame").at("w").toInteger(), 640);
    EXPECT_TRUE(again.objectForKey("temporary").isNull());
    // Lenient readers across types, and empty answers for absent keys.
    EXPECT_EQ(again.stringForKey("count"), "-7");
    // Reading a real as an integer drops the fraction, so 2.5 gives 2.
    EXPECT_EQ(again.integerForKey("ratio"), 2);
    EXPECT_TRUE(again.stringForKey("absent").empty());
    EXPECT_TRUE(again.arrayForKey("name").empty());

    again.removeObjectForKey("flag");
    ASSERT_TRUE(again.synchronize());
    // The raw object is examined because a false from boolForKey could also mean a stored false.
    EXPECT_FALSE(UserDefaults(path).objectForKey("flag").isBoolean());
}

TEST(UserDefaultsTests, RegisteredValuesAnswerOnlyWhenTheUserHasNone) {
    std::string path = settingsPath();
    UserDefaults defaults(path);
    defaults.registerDefaults(Dictionary{{"speed", Value(3)}, {"mode", Value("fast")}});
    // Registering again merges key by key: "mode" takes the newer value, while "speed" keeps the 3
    // from the first call.
    defaults.registerDefaults(Dictionary{{"mode", Value("slow")}});
    EXPECT_EQ(defaults.integerForKey("speed"), 3);
    EXPECT_EQ(defaults.stringForKey("mode"), "slow");

    defaults.setInteger(9, "speed");
    EXPECT_EQ(defaults.integerForKey("speed"), 9);
    defaults.removeObjectForKey("speed");
    // Removing the user's 9 uncovers the registered 3 again, since setting a value never
    // overwrites the registered layer.
    EXPECT_EQ(defaults.integerForKey("speed"), 3);

    defaults.setString("mine", "own");
    ASSERT_TRUE(defaults.synchronize());
    auto written = PropertyList::readFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, Value(Dictionary{{"own", Value("mine")}})) << "registered values are never written";
}

TEST(UserDefaultsTests, WritesOnlyWhenSomethingChanged) {
    std::string path = settingsPath();
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(FileManager::fileExists(path)) << "nothing to keep, nothing written";
    defaults.setInteger(1, "a");
    ASSERT_TRUE(defaults.synchronize());
    // With the file deleted, any further write would be visible as a new file at the path.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    defaults.setInteger(1, "a");  // the same value: no change
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(FileManager::fileExists(path));
}

TEST(UserDefaultsTests, DamagedFileIsSetAsideAndReplaced) {
    // The first text breaks off inside a key. The second is complete, but its root is an array
    // where settings need a dictionary, so parsing alone is not enough to accept a file.
    const char* damaged[] = {"<?xml version=\"1.0\"?><plist><dict><key>half", "<plist><array/></plist>", ""};
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        std::string path = settingsPath();
        vantrel::testing::writeFile(path, contents);
        // The name for the set-aside copy is already taken, so the newly damaged contents must
        // replace the older copy.
        vantrel::testing::writeFile(path + ".damaged", "an older copy");

        UserDefaults defaults(path);
        defaults.registerDefaults(Dictionary{{"speed", Value(3)}});
        EXPECT_EQ(defaults.integerForKey("speed"), 3);
        // The file has been moved away before synchronize is called, so setting it aside does not
        // depend on a later save.
        EXPECT_FALSE(FileManager::fileExists(path));
        EXPECT_EQ(vantrel::testing::readFile(path + ".damaged"), contents);

        // This differs from a path that never had a file, where synchronize with nothing set
        // writes nothing.
        ASSERT_TRUE(defaults.synchronize()) << "a fresh file is written even with nothing set";
        auto fresh = PropertyList::readFile(path);
        ASSERT_TRUE(fresh);
        EXPECT_TRUE(fresh->isDictionary());
    }
}

TEST(UserDefaultsTests, FailuresToWriteOrReadAreReported) {
    // A plain file where the folder should be stops every user, the superuser included.
    std::string folder = vantrel::testing::makeTempFolder("blocked");
    vantrel::testing::writeFile(folder + "/Quillora", "not a folder");
    UserDefaults defaults(folder + "/Quillora/Vantrel.plist");
    defaults.setInteger(1, "a");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(vantrel::testing::readFile(folder + "/Quillora"), "not a folder");
    // Once the obstacle is gone, synchronize is called without setting anything again. It can
    // succeed in saving only if the failed attempt left the change marked as unsaved.
    ASSERT_TRUE(FileManager::removeItem(folder + "/Quillora"));
    EXPECT_TRUE(defaults.synchronize()) << "the change is kept until it can be written";
    EXPECT_EQ(UserDefaults(defaults.path()).integerForKey("a"), 1);

    // Something at the path that cannot be read as a file is neither set aside nor replaced.
    std::string blocker = folder + "/folder.plist";
    // A folder at the settings path cannot be read as a file. The store still works in memory, but
    // synchronize must fail, and the inner folder shows that nothing was removed.
    ASSERT_TRUE(FileManager::createDirectory(blocker + "/inside"));
    UserDefaults unreadable(blocker);
    unreadable.setInteger(2, "b");
    EXPECT_EQ(unreadable.integerForKey("b"), 2);
    EXPECT_FALSE(unreadable.synchronize());
    EXPECT_TRUE(FileManager::isDirectory(blocker + "/inside"));
    EXPECT_FALSE(FileManager::fileExists(blocker + ".damaged"));
}

TEST(UserDefaultsTests, SpecialFilesAtThePathAreNeitherWaitedOnNorReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    // Each case would trap a careless reader: opening a FIFO for reading normally waits for a
    // writer, /dev/zero never reaches an end, and the last file is one byte over the size limit.
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }},
        {"a file too large for settings",
         [](const std::string& path) {
             vantrel::testing::writeFile(path, "");
             // Extending by truncate sets the length without writing that many bytes.
             ASSERT_EQ(::truncate(path.c_str(), PropertyList::kMaxFileSize + 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = settingsPath();
        // Neither mkfifo nor symlink creates parent folders, so the parent must exist first.
        ASSERT_TRUE(FileManager::createDirectory(FileManager::deletingLastPathComponent(path)));
        // A failed ASSERT inside the lambda returns only from the lambda. The lstat check below
        // then ends the test if nothing was created.
        c.make(path);
        struct stat before {};
        // lstat describes the link itself, where stat would follow it to the device and miss a
        // replaced link.
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        const auto start = std::chrono::steady_clock::now();
        UserDefaults defaults(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        defaults.registerDefaults(Dictionary{{"speed", Value(3)}});
        EXPECT_EQ(defaults.integerForKey("speed"), 3);
        defaults.setInteger(4, "speed");
        EXPECT_FALSE(defaults.synchronize());

        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        // Writing a new file and renaming it over the path would change the inode, while writing
        // in place could keep it but alter the size, so both are compared.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_FALSE(FileManager::fileExists(path + ".damaged"));
    }
}

TEST(UserDefaultsTests, ALinkedSettingsFileStaysALink) {
    const std::string folder = vantrel::testing::makeTempFolder("linked");
    const std::string target = folder + "/dotfiles/Vantrel.plist";
    const std::string path = folder + "/Quillora/Vantrel.plist";
    ASSERT_TRUE(FileManager::createDirectory(folder + "/Quillora"));
    ASSERT_TRUE(FileManager::createDirectory(folder + "/dotfiles"));
    // A relative link is resolved from the folder that holds it, so ".." leads from there to the
    // sibling dotfiles folder.
    ASSERT_EQ(::symlink("../dotfiles/Vantrel.plist", path.c_str()), 0);
    vantrel::testing::writeFile(target, "<plist><dict><key>half");

    auto isLink = [&] {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    {
        // A damaged destination is set aside beside itself; the link is kept for the fresh file.
        UserDefaults defaults(path);
        EXPECT_EQ(vantrel::testing::readFile(target + ".damaged"), "<plist><dict><key>half");
        // The byte E9 followed by "o" is not valid UTF-8, so this text also checks that such bytes
        // survive saving and loading unchanged.
        defaults.setString("Vid\xe9os", "folder");
        ASSERT_TRUE(defaults.synchronize());
    }
    EXPECT_TRUE(isLink());
    // Reading the target directly proves that the save went through the link to the file behind
    // it.
    EXPECT_EQ(PropertyList::readFile(target), Value(Dictionary{{"folder", Value("Vid\xe9os")}}));
    UserDefaults again(path);
    EXPECT_EQ(again.stringForKey("folder"), "Vid\xe9os");
    again.setInteger(2, "count");
    ASSERT_TRUE(again.synchronize());
    EXPECT_TRUE(isLink());
    EXPECT_EQ(UserDefaults(target).integerForKey("count"), 2);
}

TEST(UserDefaultsTests, UnstorableValuesAreRefused) {
    UserDefaults defaults(settingsPath());
    defaults.setObject(Value(Array{Value(1)}), "list");
    // One null element makes the whole array unstorable. The call is then ignored and the earlier
    // list stays, unlike a null passed as the value itself, which removes the key.
    defaults.setObject(Value(Array{Value(1), Value()}), "list");
    // The explicit length keeps the zero byte inside the text, which is what makes it unstorable
    // here.
    defaults.setObject(Value(std::string("a\0b", 3)), "text");
    EXPECT_EQ(defaults.arrayForKey("list"), (Array{Value(1)}));
    EXPECT_TRUE(defaults.objectForKey("text").isNull());
    EXPECT_TRUE(defaults.synchronize());
}

TEST(UserDefaultsTests, SafeUnderConcurrentUse) {
    UserDefaults defaults(settingsPath());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread writes its own key and reads its neighbour's, with thread 3 wrapping round
        // to key0, so reads, writes and saves overlap while the final values stay predictable.
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 200; ++i) {
                defaults.setInteger(i, "key" + std::to_string(t));
                // The result is ignored because it depends on timing.
                defaults.integerForKey("key" + std::to_string((t + 1) % 4));
                if (i % 50 == 0) defaults.synchronize();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // A thread's own last save comes at i = 150, before it stores 199, so a final save after the
    // joins is needed.
    ASSERT_TRUE(defaults.synchronize());
    UserDefaults again(defaults.path());
    for (int t = 0; t < 4; ++t) EXPECT_EQ(again.integerForKey("key" + std::to_string(t)), 199);
}
