// The profile manager's recent lists, last used profiles, stored lists across launches and the
// start-up integrity test of the video category files.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "ProfileTestSupport.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

using namespace profiles_test;
using platform::Array;
using platform::Value;

namespace {

// The profile counterpart of an ID list: global identifiers in list order, so comparisons cover
// order as well as content.
std::vector<std::int32_t> identifiers(const std::vector<std::shared_ptr<DNProfile>>& profiles) {
    std::vector<std::int32_t> ids;
    for (const auto& profile : profiles) ids.push_back(profile->GlobalID());
    return ids;
}

// Gives every test its own defaults file in a new temporary folder, with a manager that uses the
// bundled catalogue. Recent lists therefore start empty, and relaunch() can reopen the same
// defaults file to show what survived.
class ProfileManagerTest : public ::testing::Test {
protected:
    // Also called from a test body to start over: a new folder means a new defaults file, so
    // nothing stored by an earlier case is read back.
    void SetUp() override {
        folder_ = vantrel::testing::makeTempFolder("manager");
        defaults_ = std::make_unique<platform::UserDefaults>(folder_ + "/defaults.plist");
        manager_ = std::make_unique<DNProfileManager>(*defaults_, bundleResources());
    }

    // A new launch: the defaults read again from disk and a new manager.
    DNProfileManager& relaunch() {
        // The manager goes before the defaults it was built on. The new defaults then open the
        // same path, so the next manager starts from what was saved there.
        manager_.reset();
        defaults_ = std::make_unique<platform::UserDefaults>(folder_ + "/defaults.plist");
        manager_ = std::make_unique<DNProfileManager>(*defaults_, bundleResources());
        return *manager_;
    }

    std::string folder_;
    std::unique_ptr<platform::UserDefaults> defaults_;
    // Kept last so that it is destroyed before defaults_.
    std::unique_ptr<DNProfileManager> manager_;
};

// Takes the place of the user and the system during the integrity test: it answers the alert with
// a preset button and notes the effects, so termination can be counted without ending the test
// process.
struct RecordingResponder : DNDamagedAppResponder {
    // True answers the alert with the default button, the download; false, the preset, answers
    // with the cancel button.
    bool pressDefault = false;
    // Holds message, informative text, default button and alternate button in that order. It stays
    // empty as long as no alert is shown, which is how the passing case is recognised.
    std::vector<std::string> alert;
    std::vector<std::string> openedURLs;
    int terminations = 0;

    bool runDamagedAlert(const std::string& message, const std::string& informativeText,
                         const std::string& defaultButton, const std::string& alternateButton) override {
        alert = {message, informativeText, defaultButton, alternateButton};
        return pressDefault;
    }
    void openURL(const std::string& address) override { openedURLs.push_back(address); }
    void terminate() override { ++terminations; }
};

}  // namespace

// Shown lists stop at five and a profile used again moves to the front. In the last case the
// stored list is 6, 5, 4, 3, 2, 1 when 4 returns; the old 4 and the oldest entry 1 both go,
// leaving 4, 6, 5, 3, 2.
TEST_F(ProfileManagerTest, RecentListKeepsOneEntryPerProfileNewestFirst) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> added;
        std::vector<std::int32_t> shown;
    };
    const Case cases[] = {
        {"three profiles", {1, 2, 3}, {3, 2, 1}},
        {"a profile used again", {1, 2, 1}, {1, 2}},
        {"seven profiles", {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3}},
        {"a full list used again", {1, 2, 3, 4, 5, 6, 4}, {4, 6, 5, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs an empty list. Without a new manager and defaults file, the profiles of
        // the case before would still be in it.
        SetUp();
        for (std::int32_t id : c.added) manager_->addRecentUseProfile(profileWithID(id), DNProfileTypeVideo);
        EXPECT_EQ(identifiers(manager_->recentVideoProfiles()), c.shown);
        EXPECT_EQ(identifiers(manager_->recentUseProfiles(DNProfileTypeVideo)), c.shown);
        EXPECT_TRUE(manager_->recentDVDProfiles().empty());
    }
}

// Six entries are stored although five are shown, so this test reads the archive and not the
// manager's answer.
TEST_F(ProfileManagerTest, StoredListKeepsSixAndARepeatInAFullListLeavesFive) {
    // The identifiers of the stored video list, read from the archive in the user defaults.
    auto stored = [&] {
        // Saving first makes the archive read below match the list as it stands now.
        manager_->synchronize();
        std::vector<std::int32_t> ids;
        auto archive =
            platform::PropertyList::parse(defaults_->dataForKey(DNProfileManager::kRecentVideoProfileKey));
        // An archive that does not parse gives an empty list, so the comparison fails with a
        // readable message.
        if (!archive) return ids;
        // This path mirrors the layout of the archive: root object, its profiles, then the
        // dictionary kept by each profile. A change to those keys in the archive has to be matched
        // here.
        for (const Value& entry : (*archive)["$root"]["fields"]["profiles"].arrayValue()) {
            ids.push_back(static_cast<std::int32_t>(entry["fields"]["ProfileParser_0.0"]["ID"].toInteger()));
        }
        return ids;
    };
    for (std::int32_t id = 1; id <= 7; ++id)
        manager_->addRecentUseProfile(profileWithID(id), DNProfileTypeVideo);
    EXPECT_EQ(stored(), (std::vector<std::int32_t>{7, 6, 5, 4, 3, 2}));
    // The list is full at 7, 6, 5, 4, 3, 2. Adding 4 removes its old entry and also the last one,
    // 2, so six entries become five: 4, 7, 6, 5, 3.
    manager_->addRecentUseProfile(profileWithID(4), DNProfileTypeVideo);
    EXPECT_EQ(stored(), (std::vector<std::int32_t>{4, 7, 6, 5, 3}));
}

// A type that is neither video nor DVD is ignored, as is a null profile with a valid type. The DVD
// entry added afterwards shows that adding still works and that the two lists are separate.
TEST_F(ProfileManagerTest, OtherTypesAndNoProfileChangeNothing) {
    manager_->addRecentUseProfile(profileWithID(1), 3);
    manager_->addRecentUseProfile(profileWithID(2), 0);
    manager_->addRecentUseProfile(nullptr, DNProfileTypeVideo);
    EXPECT_TRUE(manager_->recentVideoProfiles().empty());
    EXPECT_TRUE(manager_->recentDVDProfiles().empty());
    manager_->addRecentUseProfile(profileWithID(1000002), DNProfileTypeDVD);
    EXPECT_EQ(identifiers(manager_->recentUseProfiles(DNProfileTypeDVD)), std::vector<std::int32_t>{1000002});
    EXPECT_TRUE(manager_->recentVideoProfiles().empty());
}

// The list copies a profile when it is added. Changing the resolution and the identifier of the
// caller's object afterwards must not show up in the entry, which keeps 7 and 640x480.
TEST_F(ProfileManagerTest, ListsHoldCopiesOfWhatTheyWereGiven) {
    auto profile = profileWithID(7);
    manager_->addRecentUseProfile(profile, DNProfileTypeVideo);
    profile->videoResolution()->setCurrentValue("1280x720");
    profile->setGlobalID(8);
    auto entry = manager_->recentVideoProfiles().at(0);
    EXPECT_NE(entry, profile);
    EXPECT_EQ(entry->GlobalID(), 7);
    EXPECT_EQ(entry->videoResolution()->currentValue(), "640x480");
}

// Copies are made on both sides: when a profile is recorded, so the later change to 64 has no
// effect, and when it is handed out, so setting 320 on one result leaves the next at 192.
TEST_F(ProfileManagerTest, LastUsedProfileIsHandedOutAsFreshCopies) {
    EXPECT_EQ(manager_->lastProfileOfType(DNProfileTypeVideo), nullptr);
    auto recorded = profileWithID(5001001);
    recorded->audioQuality()->setCurrentValue("192");
    manager_->recordCurrentUsingProfile(recorded, DNProfileTypeVideo);
    // Type 3 is not a known type, so this call must neither replace the video profile nor leave
    // anything to be found under 3.
    manager_->recordCurrentUsingProfile(profileWithID(99), 3);
    recorded->audioQuality()->setCurrentValue("64");

    auto first = manager_->lastProfileOfType(DNProfileTypeVideo);
    auto second = manager_->lastProfileOfType(DNProfileTypeVideo);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->audioQuality()->currentValue(), "192");
    // Different objects with equal content: the comparison goes through their dictionaries,
    // because the pointers were just shown to differ.
    EXPECT_EQ(first->archive2Dictionary(), second->archive2Dictionary());
    first->audioQuality()->setCurrentValue("320");
    EXPECT_EQ(manager_->lastProfileOfType(DNProfileTypeVideo)->audioQuality()->currentValue(), "192");
    EXPECT_EQ(manager_->lastProfileOfType(DNProfileTypeDVD), nullptr);
    EXPECT_EQ(manager_->lastProfileOfType(3), nullptr);

    // Last used profiles belong to one run.
    EXPECT_EQ(relaunch().lastProfileOfType(DNProfileTypeVideo), nullptr);
}

// Follows profiles through saving and a new launch. Order, changed resolution and file path come
// back; the two-pass choice made by the user does not.
TEST_F(ProfileManagerTest, StoredRecentListsComeBackInTheNextLaunch) {
    auto mp4 =
        DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeVideo) + "/MP4_H264_profile.plist");
    auto mp3 = DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeVideo) + "/MP3_profile.plist");
    auto iso = DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeDVD) +
                                                  "/DVD_ISO_Backup_profile.plist");
    mp4->videoResolution()->setCurrentValue("1280x720");
    // Set to true on purpose, so the false read after the relaunch shows that this flag is not
    // part of what is stored.
    mp4->setUserEnableTwopassCode(true);
    manager_->addRecentUseProfile(mp3, DNProfileTypeVideo);
    manager_->addRecentUseProfile(mp4, DNProfileTypeVideo);
    manager_->addRecentUseProfile(iso, DNProfileTypeDVD);
    for (const char* name : {"DVD_Full_Backup", "DVD_MKV_Backup"})
        manager_->addRecentUseProfile(
            DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeDVD) + "/" + name + "_profile.plist"),
            DNProfileTypeDVD);
    // Puts the lists into the defaults file. The relaunch below reads them from there and not from
    // memory.
    manager_->synchronize();

    DNProfileManager& next = relaunch();
    auto video = next.recentVideoProfiles();
    EXPECT_EQ(identifiers(video), (std::vector<std::int32_t>{5001001, 13001001}));
    EXPECT_EQ(identifiers(next.recentDVDProfiles()), (std::vector<std::int32_t>{1000005, 1000003, 1000002}));
    // The entries are indexed next, so the test must stop here if the count is wrong.
    ASSERT_EQ(video.size(), 2u);
    EXPECT_EQ(video[0]->videoResolution()->currentValue(), "1280x720");
    EXPECT_FALSE(video[0]->userEnableTwopassCode());
    EXPECT_EQ(video[0]->profilePath(), mp4->profilePath());
    EXPECT_EQ(video[1]->archive2Dictionary(), mp3->archive2Dictionary());
}

// Covers two kinds of bad stored value: data that is no archive, and a text where data is
// expected. Both lists start empty, and the next save puts a readable video list in place of the
// damaged data.
TEST_F(ProfileManagerTest, UnreadableStoredListStartsEmptyAndIsReplacedOnSave) {
    defaults_->setObject(platform::Data{'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'},
                         DNProfileManager::kRecentVideoProfileKey);
    defaults_->setObject("a text, not data", DNProfileManager::kRecentDvdProfileKey);
    // The damaged values have to reach the file, because relaunch() opens it again.
    defaults_->synchronize();

    DNProfileManager& damaged = relaunch();
    EXPECT_TRUE(damaged.recentVideoProfiles().empty());
    EXPECT_TRUE(damaged.recentDVDProfiles().empty());
    damaged.addRecentUseProfile(profileWithID(5001001), DNProfileTypeVideo);
    damaged.synchronize();
    EXPECT_EQ(identifiers(relaunch().recentVideoProfiles()), std::vector<std::int32_t>{5001001});
}

TEST_F(ProfileManagerTest, RecentListsCanBeReadWhileAnotherThreadAddsToThem) {
    std::vector<std::shared_ptr<DNProfile>> profiles;
    // The profiles are made before the thread starts, so adding and reading meet in the manager
    // alone.
    for (std::int32_t id = 1; id <= 8; ++id) profiles.push_back(profileWithID(id));
    std::atomic<bool> done{false};
    std::thread converter([&] {
        for (int round = 0; round < 200; ++round) {
            manager_->addRecentUseProfile(profiles[static_cast<std::size_t>(round) % profiles.size()],
                                          DNProfileTypeVideo);
        }
        done = true;
    });
    std::size_t reads = 0;
    // The second condition guarantees at least one read even if the other thread finishes all its
    // rounds before this loop begins.
    while (!done || reads == 0) {
        auto shown = manager_->recentVideoProfiles();
        ++reads;
        ASSERT_LE(shown.size(), DNProfileManager::kRecentListShown);
        std::set<std::int32_t> unique;
        for (const auto& profile : shown) unique.insert(profile->GlobalID());
        // A set smaller than the list would mean that a read saw one profile twice, for instance
        // halfway through its move to the front.
        ASSERT_EQ(unique.size(), shown.size());
    }
    converter.join();
    // 200 rounds over 8 profiles are 25 full passes, so the last five added are 4, 5, 6, 7, 8 and
    // the newest, 8, leads.
    EXPECT_EQ(identifiers(manager_->recentVideoProfiles()), (std::vector<std::int32_t>{8, 7, 6, 5, 4}));
}

// The type passed in does not change the source: asking for a DVD profile also gives one from the
// video folder. Without a catalogue the answer is null.
TEST_F(ProfileManagerTest, RandomProfileComesFromTheVideoCatalogue) {
    std::set<std::int32_t> shipped;
    auto names = platform::FileManager::contentsOfDirectory(catalogueFolder(DNProfileTypeVideo));
    ASSERT_TRUE(names);
    for (const std::string& name : *names) {
        // The comparison respects case, so the category files, which end in _Profile.plist with a
        // capital P, are left out.
        if (name.ends_with("_profile.plist")) {
            shipped.insert(
                DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeVideo) + "/" + name)
                    ->GlobalID());
        }
    }
    ASSERT_FALSE(shipped.empty());
    auto first = manager_->randomProfileOfType(DNProfileTypeDVD);
    ASSERT_TRUE(first);
    EXPECT_TRUE(shipped.count(first->GlobalID()));
    // If the manager handed out its own objects, a later pick could be this one with -1, which the
    // lookups below would reject.
    first->setGlobalID(-1);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(shipped.count(manager_->randomProfileOfType(DNProfileTypeVideo)->GlobalID()));

    platform::UserDefaults defaults(folder_ + "/empty.plist");
    DNProfileManager empty(defaults, vantrel::testing::makeTempFolder("no-catalogue"));
    EXPECT_EQ(empty.randomProfileOfType(DNProfileTypeVideo), nullptr);
}

// Copies just the two video category files, which is enough for the check to pass without an
// alert. Then one file at a time is altered or removed in a separate copy, and each time the check
// must fail.
TEST(DNProfileManagerIntegrity, ShippedCategoryFilesPassAndAChangedByteFails) {
    std::string resources = vantrel::testing::makeTempFolder("resources");
    std::string video = resources + "/" + DNProfileManager::profileFolderOfType(DNProfileTypeVideo);
    ASSERT_TRUE(platform::FileManager::createDirectory(video));
    for (const char* name : {"Category_Major_Profile.plist", "Category_Secondary_Profile.plist"}) {
        ASSERT_TRUE(platform::FileManager::copyItem(catalogueFolder(DNProfileTypeVideo) + "/" + name,
                                                    video + "/" + name));
    }
    EXPECT_TRUE(DNProfileManager::checkDVDPlistMD5());
    EXPECT_TRUE(DNProfileManager::checkVideoPlistMD5InResources(resources));
    RecordingResponder untouched;
    DNProfileManager::checkWhetherAppDamagedInResources(resources, &untouched);
    EXPECT_TRUE(untouched.alert.empty());
    EXPECT_EQ(untouched.terminations, 0);

    struct Case {
        const char* name;
        std::string file;
        // True deletes the file; false keeps it and alters one byte.
        bool remove;
    };
    const Case cases[] = {
        {"major file changed", "Category_Major_Profile.plist", false},
        {"secondary file changed", "Category_Secondary_Profile.plist", false},
        {"major file missing", "Category_Major_Profile.plist", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = vantrel::testing::makeTempFolder("damaged");
        std::string damagedVideo = damaged + "/" + DNProfileManager::profileFolderOfType(DNProfileTypeVideo);
        // Creates the parent folder alone, since the copy that follows brings the video folder
        // itself.
        ASSERT_TRUE(platform::FileManager::createDirectory(
            platform::FileManager::deletingLastPathComponent(damagedVideo)));
        ASSERT_TRUE(platform::FileManager::copyItem(video, damagedVideo));
        std::string path = damagedVideo + "/" + c.file;
        if (c.remove) {
            ASSERT_TRUE(platform::FileManager::removeItem(path));
        } else {
            std::string bytes = vantrel::testing::readFile(path);
            // Flips a single bit in the middle byte, so the length stays the same and the content
            // is certain to differ.
            bytes[bytes.size() / 2] ^= 0x20;
            vantrel::testing::writeFile(path, bytes);
        }
        EXPECT_FALSE(DNProfileManager::checkVideoPlistMD5InResources(damaged));
        RecordingResponder cancel;
        DNProfileManager::checkWhetherAppDamagedInResources(damaged, &cancel);
        // Cancelling the alert still ends the application once; it just opens no address.
        EXPECT_EQ(cancel.terminations, 1);
        EXPECT_TRUE(cancel.openedURLs.empty());
    }
}

// A resources folder without category files counts as damaged. The test follows the whole
// reaction: alert, address opened by the default button, log entry and a single termination.
TEST(DNProfileManagerIntegrity, DamagedAppAlertsOffersTheSiteLogsAndEnds) {
    std::string empty = vantrel::testing::makeTempFolder("no-catalogue");
    DNLog("before the integrity test");
    // Notes the length of the log so far. Other tests in the same process log the same warning, so
    // the search further down starts at this offset to find the new entry.
    std::size_t logged = vantrel::testing::readFile(DNLogFilePath()).size();

    RecordingResponder download;
    download.pressDefault = true;
    {
        ScopedInterfaceLanguage language("de");
        DNProfileManager::checkWhetherAppDamagedInResources(empty, &download);
    }
    const std::string name = DNAppName();
    // The four texts are indexed below, so a missing alert must stop the test here.
    ASSERT_EQ(download.alert.size(), 4u);
    EXPECT_EQ(download.alert[0], name + " is damaged!");
    // Under the German interface the alert is still expected in English, and its apostrophe is the
    // typographic one.
    EXPECT_EQ(download.alert[1], "\"" + name + "\" is damaged and can\u2019t be opened. Please delete \"" +
                                     name + "\" and download it again from the official website!");
    EXPECT_EQ(download.alert[2], "Download Now");
    EXPECT_EQ(download.alert[3], "Cancel");
    EXPECT_EQ(download.openedURLs, std::vector<std::string>{"https://www.quillora.com/vantrel/"});
    EXPECT_EQ(download.terminations, 1);
    EXPECT_NE(vantrel::testing::readFile(DNLogFilePath()).find("WARNING:[[APPLICATION WAS DAMAGED]]", logged),
              std::string::npos);

    // A new recorder starts its counts at zero. Japanese gets an address with its own language
    // part, whereas German got the general one.
    RecordingResponder japanese;
    japanese.pressDefault = true;
    {
        ScopedInterfaceLanguage language("ja");
        DNProfileManager::checkWhetherAppDamagedInResources(empty, &japanese);
    }
    EXPECT_EQ(japanese.openedURLs, std::vector<std::string>{"https://www.quillora.com/ja/vantrel/"});
    EXPECT_EQ(japanese.terminations, 1);
}

TEST(DNProfileManagerIntegrity, CategoryListNamesFollowTheInterfaceLanguage) {
    platform::UserDefaults defaults(vantrel::testing::makeTempFolder("names") + "/defaults.plist");
    DNProfileManager manager(defaults, bundleResources());
    // The language changes after the manager is built, so the names must follow the language at
    // the time of the call. The suffix is written in lower case: zh-Hant becomes zh-hant.
    ScopedInterfaceLanguage language("zh-Hant");
    EXPECT_EQ(manager.nameOfMajorProfileList(), "Category_Major_Profile_zh-hant");
    EXPECT_EQ(manager.nameOfSecondaryProfileList(), "Category_Secondary_Profile_zh-hant");
}
