// The settings object: fresh defaults, the stored archive (exact keys, class names and value
// types), a round trip through a restart, and stored archives that are old, partial or damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Utilities/DNAppSetting.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/DNScreenRecorderSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXCameraRecorderSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using platform::Dictionary;
using platform::FileManager;
using platform::UserDefaults;
using platform::Value;

namespace {

// The program's bundle in the build tree (its version is stored), also outside CTest.
const bool kBundleChosen = (setenv("VANTREL_BUNDLE", VANTREL_TEST_BUNDLE_DIR, 0), true);

// The table test calls this once per case so that no case reads the archive of the one before.
// Tests that simulate a restart keep the result in a variable, because both runs must open the
// same file.
std::string defaultsPath() {
    return vantrel::testing::makeTempFolder("defaults") + "/Vantrel.plist";
}

// The folder that fresh settings use for downloads, camera, screen recordings and converted video.
// It is also the expected fallback when one of those stored folders is absent or empty.
std::string library() {
    return platform::StandardFolders::homeFolder() + "/Videos/Ver Odaru Rivared";
}
// The fresh snapshot folder, also expected when the stored one is "/gone/away".
std::string pictures() {
    return platform::StandardFolders::homeFolder() + "/Pictures";
}

// Builds the archived form of one object: its class name under "$class" and its values under
// "fields". The result is itself a Value, so it can be nested as a field of another object, as the
// parts of a DNSetting root are.
Value object(const char* className, Dictionary fields) {
    return Value(Dictionary{{"$class", Value(className)}, {"fields", Value(std::move(fields))}});
}

// Stores a hand-made archive with the given root object.
void store(UserDefaults& defaults, const Value& root) {
    // The same two-key envelope as in kGoldenArchive, with the root object beside a version of 1.
    Value archive(Dictionary{{"$version", Value(1)}, {"$root", root}});
    auto data = platform::PropertyList::serialize(archive, platform::PropertyList::Format::Binary);
    // A fatal assertion returns from this helper alone, which is why the function must return
    // void; the calling test continues.
    ASSERT_TRUE(data);
    defaults.setObject(Value(*data), kApplicationSetting002);
}

// Gives every stored field a value other than its default.
void changeEverything(DNSetting& s, const std::string& snapshots) {
    // The getters hand out the live parts, so setting a value through d, c, r, a or m changes s
    // itself and the next save writes it. The values here are repeated in kGoldenArchive and in
    // the restart test, so a change in one place needs the same change in the others.
    auto d = s.downloadSetting();
    d->setFavFormat("mkv");
    d->setFavResolution("1080P");
    d->setDownloadTarget("/media/downloads");
    d->setProxyAddress("proxy.example.com");
    d->setProxyPort("3128");
    d->setIsFinishedOpenTarget(false);
    d->setIsFinishedShutdown(true);
    d->setIsSpeedLimited(true);
    d->setIsProxyEnabled(true);
    d->setIsAdd2ListOrCopy2iTunes(true);
    d->setDonotShowQuitWarningAgain(true);
    // 35.5 and the 0.25 below are exact in binary, so they come back equal after the trip from
    // float to a stored real, and exact comparison works.
    d->setVolume(35.5f);
    auto c = s.cameraSetting();
    c->setVolume(0.25f);
    c->setIsAutoAdd2ConvertList(true);
    c->setDefaultTargetPlace("/media/camera");
    c->setIsFinishedOpenIt(false);
    c->setIsShowInFinder(true);
    auto r = s.screenRecordSetting();
    r->setSessionPresetIndex(4);
    r->setMaxFramerate(30);
    r->setCountDown(5);
    r->setTargetFolder("/media/screen");
    r->setCaptureMouse(false);
    r->setOpenRecordMovie(false);
    r->setAddToConvertList(true);
    auto a = s.appSetting();
    a->setVideoOutputDirectory("/media/converted");
    a->setAudioLanguage("Deutsch");
    // Supplied by the caller because the two users differ: the archive test needs the fixed path
    // written in the golden text, while the restart test needs a folder that exists when the
    // settings are loaded.
    a->setSnapshotDirectory(snapshots);
    a->setIsShutdowWhenDone(true);
    a->setIsOpenFolderWhenDone(false);
    a->setIsAdd2iTunesLib(true);
    a->setUpdateCheckMode(3);
    auto m = s.mainWindowSetting();
    m->setHighQuality(true);
    m->setDeinterlacing(true);
    m->setSafemode(true);
    // The default is the core count itself, so adding 7 differs from it on every machine. This
    // part is not in the archive; setting it lets the restart test show that it falls back to
    // defaults.
    m->setCpuCore(DNCPUCoreCount() + 7);
}

// Also tells a fresh part from a stored one with absent keys: a fresh volume is 20 and
// isFinishedOpenTarget is true, while absent keys give 0 and false.
void expectFreshDownload(const NXVideoDownloadSetting& d) {
    EXPECT_EQ(d.favFormat(), "mp4");
    EXPECT_EQ(d.favResolution(), "480P");
    EXPECT_EQ(d.downloadTarget(), library());
    EXPECT_EQ(d.proxyAddress(), "");
    EXPECT_EQ(d.proxyPort(), "8080");
    EXPECT_TRUE(d.isFinishedOpenTarget());
    EXPECT_FALSE(d.isFinishedShutdown());
    EXPECT_FALSE(d.isSpeedLimited());
    EXPECT_FALSE(d.isProxyEnabled());
    EXPECT_FALSE(d.isAdd2ListOrCopy2iTunes());
    EXPECT_FALSE(d.donotShowQuitWarningAgain());
    EXPECT_EQ(d.volume(), 20.0f);
}

void expectFreshApp(const DNAppSetting& a) {
    EXPECT_EQ(a.videoOutputDirectory(), library());
    EXPECT_EQ(a.audioLanguage(), "English");
    EXPECT_EQ(a.snapshotDirectory(), pictures());
    EXPECT_FALSE(a.isShutdowWhenDone());
    EXPECT_TRUE(a.isOpenFolderWhenDone());
    EXPECT_FALSE(a.isAdd2iTunesLib());
    EXPECT_EQ(a.updateCheckMode(), 0);
}

// Expected after each load, whatever was stored, because the DNSetting archive has no entry for
// these options.
void expectFreshMainWindow(const DNMainWindowSetting& m) {
    EXPECT_FALSE(m.highQuality());
    EXPECT_FALSE(m.deinterlacing());
    EXPECT_FALSE(m.safemode());
    EXPECT_EQ(m.cpuCore(), DNCPUCoreCount());
}

// What a save must produce after changeEverything, written as XML for reading. It is compared
// after parsing, so layout and the difference between XML and binary do not matter, but value
// types do: volumes are reals, while counts and modes are integers. "@VERSION@" is replaced by the
// running version before parsing. A field that is added, renamed or dropped in a stored class
// makes the comparison fail until this text follows.
const char* kGoldenArchive = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>$version</key><integer>1</integer>
  <key>$root</key>
  <dict>
    <key>$class</key><string>DNSetting</string>
    <key>fields</key>
    <dict>
      <key>runningVersion</key><string>@VERSION@</string>
      <key>downloadOption</key>
      <dict>
        <key>$class</key><string>NXVideoDownloadSetting</string>
        <key>fields</key>
        <dict>
          <key>NXV_favFormat</key><string>mkv</string>
          <key>NXV_favResolution</key><string>1080P</string>
          <key>NXV_downloadTarget</key><string>/media/downloads</string>
          <key>NXV_proxyAddress</key><string>proxy.example.com</string>
          <key>NXV_proxyPort</key><string>3128</string>
          <key>NXV_isFinishedOpenTarget</key><false/>
          <key>NXV_isFinishedShutdown</key><true/>
          <key>NXV_isSpeedLimited</key><true/>
          <key>NXV_isProxyEnabled</key><true/>
          <key>NXV_isAdd2ListOrCopy2iTunes</key><true/>
          <key>donotShowQuitWarningAgain</key><true/>
          <key>NXV_youtubeDownloadVolume</key><real>35.5</real>
        </dict>
      </dict>
      <key>cameraSetting</key>
      <dict>
        <key>$class</key><string>NXCameraRecorderSetting</string>
        <key>fields</key>
        <dict>
          <key>NXC_volume_preview</key><real>0.25</real>
          <key>NXC_auto_add_list</key><true/>
          <key>NXC_default_target_place</key><string>/media/camera</string>
          <key>NXC_finish_and_open</key><false/>
          <key>NXC_finish_and_show_finder</key><true/>
        </dict>
      </dict>
      <key>screenRecordSetting</key>
      <dict>
        <key>$class</key><string>DNScreenRecorderSetting</string>
        <key>fields</key>
        <dict>
          <key>sessionPresetIndex</key><integer>4</integer>
          <key>maxFramerate</key><integer>30</integer>
          <key>countDown</key><integer>5</integer>
          <key>targetFolder</key><string>/media/screen</string>
          <key>captureMouse</key><false/>
          <key>openRecordMovie</key><false/>
          <key>addToConvertList</key><true/>
        </dict>
      </dict>
      <key>appSetting</key>
      <dict>
        <key>$class</key><string>DNAppSetting</string>
        <key>fields</key>
        <dict>
          <key>video_output_folder</key><string>/media/converted</string>
          <key>audioLanguage</key><string>Deutsch</string>
          <key>snapshotDirectory</key><string>/media/snapshots</string>
          <key>shutdown_when_done</key><true/>
          <key>open_folder_when_done</key><false/>
          <key>add_2_itunes_lib</key><true/>
          <key>update_check_mode</key><integer>3</integer>
        </dict>
      </dict>
    </dict>
  </dict>
</dict>
</plist>
)";

}  // namespace

TEST(DNSetting, NothingStoredGivesFreshSettingsAndTheLibraryFolder) {
    // True whatever setenv returned, because of the comma expression. The zero passed to setenv
    // keeps a VANTREL_BUNDLE that the environment already has.
    ASSERT_TRUE(kBundleChosen);
    // Removed first so that the isDirectory check below proves the folder was created by loading
    // the settings and was not left from an earlier run.
    FileManager::removeItem(library());
    UserDefaults defaults(defaultsPath());
    auto s = DNSetting::settingFromDefaults(defaults);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->firstRun());
    EXPECT_TRUE(FileManager::isDirectory(library()));

    expectFreshMainWindow(*s->mainWindowSetting());
    expectFreshDownload(*s->downloadSetting());
    expectFreshApp(*s->appSetting());
    auto c = s->cameraSetting();
    EXPECT_EQ(c->volume(), 0.5f);
    EXPECT_FALSE(c->isAutoAdd2ConvertList());
    EXPECT_EQ(c->defaultTargetPlace(), library());
    EXPECT_TRUE(c->isFinishedOpenIt());
    EXPECT_FALSE(c->isShowInFinder());
    auto r = s->screenRecordSetting();
    // These three defaults, 2, 10 and 3, are all nonzero, so they show that the part was built
    // fresh and not decoded from absent keys, which would give zeros.
    EXPECT_EQ(r->sessionPresetIndex(), 2u);
    EXPECT_EQ(r->maxFramerate(), 10u);
    EXPECT_EQ(r->countDown(), 3u);
    EXPECT_EQ(r->targetFolder(), library());
    EXPECT_TRUE(r->captureMouse());
    EXPECT_TRUE(r->openRecordMovie());
    EXPECT_FALSE(r->addToConvertList());
}

TEST(DNSetting, SaveWritesTheArchiveWithItsExactKeysClassesAndTypes) {
    UserDefaults defaults(defaultsPath());
    // Built directly instead of loaded, so the result depends on the constructor and
    // changeEverything alone.
    auto s = std::make_shared<DNSetting>();
    changeEverything(*s, "/media/snapshots");
    ASSERT_TRUE(s->saveToDefaults(defaults));

    // What is on disk, read by a separate defaults object, under the key's text itself: earlier
    // runs stored it there, so a renamed constant would lose every user's settings.
    UserDefaults reread(defaults.path());
    Value stored = reread.objectForKey("kApplicationSetting002");
    // The archive sits in the defaults file as one block of data, not as a nested dictionary, so
    // it needs a second parse of its own.
    ASSERT_TRUE(stored.isData());
    auto archive = platform::PropertyList::parse(stored.data());
    ASSERT_TRUE(archive);

    std::string golden = kGoldenArchive;
    // 9 is the length of "@VERSION@". Filling in the version at run time keeps the golden text
    // valid when the program's version changes.
    golden.replace(golden.find("@VERSION@"), 9, DNAppVersion());
    auto expected = platform::PropertyList::parse(golden);
    ASSERT_TRUE(expected);
    EXPECT_EQ(*archive, *expected) << archive->description();
}

TEST(DNSetting, RestartRestoresEveryStoredFieldAndResetsTheMainWindowOptions) {
    std::string path = defaultsPath();
    // A real folder, since a stored snapshot folder that is gone is replaced by the pictures
    // folder on loading, which would hide whether the path itself was restored.
    std::string snapshots = vantrel::testing::makeTempFolder("snapshots");
    {
        // This inner scope is the first run. Its defaults and settings objects are destroyed
        // before the second pair opens the same path, so the values checked below must have come
        // through the file.
        UserDefaults defaults(path);
        auto s = DNSetting::settingFromDefaults(defaults);
        changeEverything(*s, snapshots);
        ASSERT_TRUE(s->saveToDefaults(defaults));
    }
    UserDefaults defaults(path);
    auto s = DNSetting::settingFromDefaults(defaults);
    // The save recorded the running version, and the load found the same one, so this no longer
    // counts as a first run.
    EXPECT_FALSE(s->firstRun());
    expectFreshMainWindow(*s->mainWindowSetting());

    auto d = s->downloadSetting();
    EXPECT_EQ(d->favFormat(), "mkv");
    EXPECT_EQ(d->favResolution(), "1080P");
    EXPECT_EQ(d->downloadTarget(), "/media/downloads");
    EXPECT_EQ(d->proxyAddress(), "proxy.example.com");
    EXPECT_EQ(d->proxyPort(), "3128");
    EXPECT_FALSE(d->isFinishedOpenTarget());
    EXPECT_TRUE(d->isFinishedShutdown());
    EXPECT_TRUE(d->isSpeedLimited());
    EXPECT_TRUE(d->isProxyEnabled());
    EXPECT_TRUE(d->isAdd2ListOrCopy2iTunes());
    EXPECT_TRUE(d->donotShowQuitWarningAgain());
    EXPECT_EQ(d->volume(), 35.5f);
    auto c = s->cameraSetting();
    EXPECT_EQ(c->volume(), 0.25f);
    EXPECT_TRUE(c->isAutoAdd2ConvertList());
    EXPECT_EQ(c->defaultTargetPlace(), "/media/camera");
    EXPECT_FALSE(c->isFinishedOpenIt());
    EXPECT_TRUE(c->isShowInFinder());
    auto r = s->screenRecordSetting();
    EXPECT_EQ(r->sessionPresetIndex(), 4u);
    EXPECT_EQ(r->maxFramerate(), 30u);
    EXPECT_EQ(r->countDown(), 5u);
    EXPECT_EQ(r->targetFolder(), "/media/screen");
    EXPECT_FALSE(r->captureMouse());
    EXPECT_FALSE(r->openRecordMovie());
    EXPECT_TRUE(r->addToConvertList());
    auto a = s->appSetting();
    EXPECT_EQ(a->videoOutputDirectory(), "/media/converted");
    EXPECT_EQ(a->audioLanguage(), "Deutsch");
    EXPECT_EQ(a->snapshotDirectory(), snapshots);
    EXPECT_TRUE(a->isShutdowWhenDone());
    EXPECT_FALSE(a->isOpenFolderWhenDone());
    EXPECT_TRUE(a->isAdd2iTunesLib());
    EXPECT_EQ(a->updateCheckMode(), 3);
}

TEST(DNSetting, StoredArchivesThatAreOldPartialOrDamaged) {
    // Holds just three of the twelve download keys, so the cases using it also show what the
    // absent nine become.
    const Value download = object("NXVideoDownloadSetting", {{"NXV_favFormat", Value("webm")},
                                                             {"NXV_proxyPort", Value("3128")},
                                                             {"NXV_isProxyEnabled", Value(true)}});
    // Both numbers lie outside an unsigned 32-bit field. Plain truncation would turn -4 into
    // 4294967292 and 2 to the power 40 into 0; the out-of-range case expects the nearest limit
    // instead, 0 and 4294967295.
    const Value screen = object("DNScreenRecorderSetting", {{"sessionPresetIndex", Value(-4)},
                                                            {"maxFramerate", Value(1LL << 40)},
                                                            {"captureMouse", Value(true)}});
    const std::string version = DNAppVersion();
    // Wraps fields as a DNSetting object; the one case that needs a wrong root passes its object
    // to store directly.
    auto root = [&](Dictionary fields) { return object("DNSetting", std::move(fields)); };

    // Each case has a function that prepares the defaults and one that inspects the loaded
    // settings. Both capture the locals above by reference, which works because the table is used
    // up within this test.
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> stored;
        std::function<void(DNSetting&)> check;
    } cases[] = {
        {"same version, parts missing",
         [&](UserDefaults& d) {
             store(d, root({{"runningVersion", Value(version)}, {"downloadOption", download}}));
         },
         [&](DNSetting& s) {
             // The first run depends on the stored version alone: parts missing from the archive
             // do not bring it back.
             EXPECT_FALSE(s.firstRun());
             auto dl = s.downloadSetting();
             EXPECT_EQ(dl->favFormat(), "webm");
             EXPECT_EQ(dl->proxyPort(), "3128");
             EXPECT_TRUE(dl->isProxyEnabled());
             // Absent keys of a stored part: no fresh defaults there.
             EXPECT_FALSE(dl->isFinishedOpenTarget());
             EXPECT_EQ(dl->favResolution(), "");
             // Folders are the exception to the rule for absent keys: the library folder stands
             // in, where a plain text such as favResolution stays empty.
             EXPECT_EQ(dl->downloadTarget(), library());
             EXPECT_EQ(dl->volume(), 0.0f);
             // A part that is missing as a whole gets its full fresh defaults, unlike single keys
             // missing inside a stored part.
             expectFreshApp(*s.appSetting());
             EXPECT_EQ(s.cameraSetting()->volume(), 0.5f);
             EXPECT_EQ(s.screenRecordSetting()->maxFramerate(), 10u);
         }},
        {"another version",
         [&](UserDefaults& d) {
             store(d, root({{"runningVersion", Value("0.9.1")}, {"downloadOption", download}}));
         },
         [&](DNSetting& s) {
             // A different version marks a first run but does not discard what was stored: the
             // format is still "webm", not the fresh "mp4".
             EXPECT_TRUE(s.firstRun());
             EXPECT_EQ(s.downloadSetting()->favFormat(), "webm");
         }},
        {"no version",
         [&](UserDefaults& d) {
             store(d, root({{"downloadOption", download}}));
         },
         [&](DNSetting& s) {
             // An absent version is treated like a different one, and the stored parts are kept
             // here too.
             EXPECT_TRUE(s.firstRun());
             EXPECT_EQ(s.downloadSetting()->favFormat(), "webm");
         }},
        {"application part without folders or language",
         [&](UserDefaults& d) {
             store(d, root({{"runningVersion", Value(version)},
                            {"appSetting", object("DNAppSetting", {{"snapshotDirectory", Value("/gone/away")},
                                                                   {"update_check_mode", Value(2)}})}}));
         },
         [&](DNSetting& s) {
             auto a = s.appSetting();
             EXPECT_EQ(a->videoOutputDirectory(), library());
             // The language falls back to its fresh value when absent, as the folders do.
             EXPECT_EQ(a->audioLanguage(), "English");
             EXPECT_EQ(a->snapshotDirectory(), pictures());
             // Fresh settings have true here; the key is absent from a stored part, so it decodes
             // to false.
             EXPECT_FALSE(a->isOpenFolderWhenDone());
             EXPECT_EQ(a->updateCheckMode(), 2);
         }},
        {"folders absent or empty",
         [&](UserDefaults& d) {
             store(d, root({{"runningVersion", Value(version)},
                            {"downloadOption",
                             object("NXVideoDownloadSetting", {{"NXV_downloadTarget", Value("")}})},
                            {"cameraSetting",
                             object("NXCameraRecorderSetting", {{"NXC_auto_add_list", Value(true)}})},
                            {"screenRecordSetting",
                             object("DNScreenRecorderSetting", {{"targetFolder", Value("")}})},
                            {"appSetting", object("DNAppSetting", {{"video_output_folder", Value("")}})}}));
         },
         [&](DNSetting& s) {
             // An empty stored folder and an absent one lead to the same fallback. This case has
             // both: the camera folder is absent, and the other three are empty strings.
             EXPECT_EQ(s.downloadSetting()->downloadTarget(), library());
             EXPECT_EQ(s.cameraSetting()->defaultTargetPlace(), library());
             EXPECT_TRUE(s.cameraSetting()->isAutoAdd2ConvertList());
             EXPECT_EQ(s.screenRecordSetting()->targetFolder(), library());
             EXPECT_EQ(s.appSetting()->videoOutputDirectory(), library());
         }},
        {"numbers out of range",
         [&](UserDefaults& d) {
             store(d, root({{"runningVersion", Value(version)}, {"screenRecordSetting", screen}}));
         },
         [&](DNSetting& s) {
             auto r = s.screenRecordSetting();
             EXPECT_EQ(r->sessionPresetIndex(), 0u);
             EXPECT_EQ(r->maxFramerate(), 0xFFFFFFFFu);
             // The countdown key is absent, so it is 0 and not the fresh 3.
             EXPECT_EQ(r->countDown(), 0u);
             EXPECT_EQ(r->targetFolder(), library());
             EXPECT_TRUE(r->captureMouse());
         }},
        {"a part of another class",
         [&](UserDefaults& d) {
             // The parts sit under the wrong keys: download settings under "appSetting" and screen
             // settings under "downloadOption". The class name inside the object decides whether
             // it is accepted, not the key it was found under.
             store(d, root({{"runningVersion", Value(version)},
                            {"appSetting", download},
                            {"downloadOption", screen}}));
         },
         [&](DNSetting& s) {
             // A rejected part costs only itself. The root and its version still count, so this is
             // no first run, and the rejected parts become fresh ones.
             EXPECT_FALSE(s.firstRun());
             expectFreshApp(*s.appSetting());
             expectFreshDownload(*s.downloadSetting());
         }},
        {"a root of another class", [&](UserDefaults& d) { store(d, download); },
         [&](DNSetting& s) {
             // A wrong root class discards the whole archive, so the "webm" inside it is not
             // picked up and the format is the fresh "mp4".
             EXPECT_TRUE(s.firstRun());
             expectFreshDownload(*s.downloadSetting());
         }},
        {"bytes that are no archive",
         [&](UserDefaults& d) {
             // Begins with "bplist00", the marker of a binary property list, so the data looks
             // right at the start and fails only in what follows.
             d.setObject(Value(platform::Data{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xFF, 0x01}),
                         kApplicationSetting002);
         },
         [&](DNSetting& s) {
             EXPECT_TRUE(s.firstRun());
             expectFreshDownload(*s.downloadSetting());
             expectFreshApp(*s.appSetting());
         }},
        {"a text instead of data",
         [&](UserDefaults& d) { d.setObject(Value("settings"), kApplicationSetting002); },
         [&](DNSetting& s) {
             // The value under the key has the wrong type, which must lead to fresh settings as
             // damaged bytes do, not to a failure to load.
             EXPECT_TRUE(s.firstRun());
             expectFreshApp(*s.appSetting());
         }},
    };
    for (const auto& c : cases) {
        // Adds the case name to failures, including those reported from inside the expectFresh
        // helpers, whose own position would not tell which case was running.
        SCOPED_TRACE(c.name);
        UserDefaults defaults(defaultsPath());
        c.stored(defaults);
        auto s = DNSetting::settingFromDefaults(defaults);
        ASSERT_TRUE(s);
        // Checked here for all the cases, since no stored archive may influence these options.
        expectFreshMainWindow(*s->mainWindowSetting());
        c.check(*s);
    }
}

TEST(DNSetting, MainWindowOptionsHaveTheirOwnCodingKeys) {
    DNMainWindowSetting options;
    options.setHighQuality(true);
    options.setSafemode(true);
    options.setCpuCore(3);
    // Encoded on its own, because saving a DNSetting leaves this part out and would not exercise
    // its coding.
    auto encoded = platform::KeyedArchiver::encodedObject(options);
    ASSERT_TRUE(encoded);
    // The deinterlacing key is "deinterlacing001", unlike the accessor's name, and it must stay
    // so. The false value is written out as well, so the encoding does not skip options left at
    // their default.
    EXPECT_EQ(*encoded, object("DNMainWindowSetting", {{"highQuality", Value(true)},
                                                       {"deinterlacing001", Value(false)},
                                                       {"safemode", Value(true)},
                                                       {"cpuCore", Value(3)}}));

    // The decoder is given the bare fields, without the class wrapper that encoding puts around
    // them.
    platform::KeyedUnarchiver coder(
        Value(Dictionary{{"deinterlacing001", Value(true)}, {"cpuCore", Value(0)}}));
    auto decoded = DNMainWindowSetting::initWithCoder(coder);
    EXPECT_TRUE(decoded->deinterlacing());
    EXPECT_FALSE(decoded->highQuality());
    // A stored core count of 0 is replaced by the machine's count, so a decoded object does not
    // carry zero cores.
    EXPECT_EQ(decoded->cpuCore(), DNCPUCoreCount());
}

TEST(DNSetting, SharedSettingsLoadOnceFromTheStandardDefaultsAndSaveThere) {
    UserDefaults& standard = UserDefaults::standard();
    // Written before the first call of shareSetting, which loads just once: if anything in the
    // same process had asked for the shared object earlier, "flv" would not be seen below.
    DNSetting stored;
    stored.downloadSetting()->setFavFormat("flv");
    ASSERT_TRUE(stored.saveToDefaults(standard));

    auto shared = DNSetting::shareSetting();
    // Compares the pointers, so both calls must give the same object and not two equal ones.
    EXPECT_EQ(shared, DNSetting::shareSetting());
    EXPECT_EQ(shared->downloadSetting()->favFormat(), "flv");
    EXPECT_FALSE(shared->firstRun());

    shared->appSetting()->setVideoOutputDirectory("/media/elsewhere");
    ASSERT_TRUE(shared->save());
    UserDefaults reread(standard.path());
    // Loads a separate object from the file's path, because the shared one would show the new
    // folder even if nothing had been written.
    auto restarted = DNSetting::settingFromDefaults(reread);
    EXPECT_EQ(restarted->appSetting()->videoOutputDirectory(), "/media/elsewhere");
    // The format was not touched after loading, so its presence shows that a save writes the
    // loaded parts back along with the changed one.
    EXPECT_EQ(restarted->downloadSetting()->favFormat(), "flv");
}

TEST(DNSetting, SaveReportsAFailedWrite) {
    std::string folder = vantrel::testing::makeTempFolder("blocked");
    // A file where the defaults folder should be: nothing can be written below it.
    vantrel::testing::writeFile(folder + "/file", "in the way");
    // The parent of this path is a regular file, so the folder cannot be created or written to,
    // whatever the permissions of the user running the test.
    UserDefaults defaults(folder + "/file/Vantrel.plist");
    DNSetting s;
    EXPECT_FALSE(s.saveToDefaults(defaults));
}

TEST(DNSetting, FoldersWhoseNamesAreNotUtf8SurviveARestart) {
    // Linux allows any bytes in a name; these folders were made under a Latin-1 locale.
    const std::string latin1 = "/home/u/Vid\xe9os/R\xe9sultats";
    // 0xC9 announces a two-byte UTF-8 sequence, but the "t" after it is no continuation byte. Here
    // the very first byte is already invalid, while the other path starts with plain ASCII and
    // breaks later.
    const std::string badFirstByte = "\xc9t\xe9/camera";
    const std::string path = defaultsPath();
    {
        UserDefaults defaults(path);
        auto s = DNSetting::settingFromDefaults(defaults);
        s->downloadSetting()->setDownloadTarget(latin1);
        s->cameraSetting()->setDefaultTargetPlace(badFirstByte);
        // 0xFF cannot occur anywhere in UTF-8, so this adds a third kind of invalid byte.
        s->appSetting()->setVideoOutputDirectory(latin1 + "/\xff");
        ASSERT_TRUE(s->saveToDefaults(defaults));
    }
    UserDefaults defaults(path);
    auto s = DNSetting::settingFromDefaults(defaults);
    // Checked before the paths: an archive made unreadable by these bytes would give fresh
    // settings and a first run, which this tells apart from a single path that came back altered.
    EXPECT_FALSE(s->firstRun()) << "the archive loaded";
    EXPECT_EQ(s->downloadSetting()->downloadTarget(), latin1);
    EXPECT_EQ(s->cameraSetting()->defaultTargetPlace(), badFirstByte);
    EXPECT_EQ(s->appSetting()->videoOutputDirectory(), latin1 + "/\xff");
}
