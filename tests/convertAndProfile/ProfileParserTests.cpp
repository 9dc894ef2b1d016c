// Profiles: loading a profile file, the localized texts, copy flags, deep copies, the quality
// phase, the archive form and keyed coding, and the bitrate advice.
#include <gtest/gtest.h>

#include <set>

#include "ProfileTestSupport.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "support/TestEnvironment.h"

using namespace profiles_test;
using platform::Array;
using platform::Dictionary;
using platform::Value;

namespace {

// Writes the dictionary out as a plist and loads that file, rather than calling
// loadValueFromDictionary, so that the profile has a readable profilePath behind it.
// ResetValueDropsTheUsersChanges depends on this, since resetValue returns false for a profile
// whose file cannot be read.
std::shared_ptr<DNProfile> loadDictionary(const Dictionary& dictionary) {
    std::string path =
        writePlist(vantrel::testing::makeTempFolder("profile"), "Sample_profile", Value(dictionary));
    return DNProfile::parserFromContentOfFile(path);
}

// Takes the file name without its extension. The archive tests need a shipped profile because the
// path they expect begins at /Contents/Resources, where a plist in a temporary folder does not
// lie.
std::string catalogueProfilePath(const std::string& name) {
    return platform::FileManager::appendingPathComponent(catalogueFolder(DNProfileTypeVideo),
                                                         name + ".plist");
}

// Registers the coding classes on each call, so a test works alone and in any order. A failed
// archiving gives nullptr, which the caller has to assert against before using the result.
std::shared_ptr<DNProfile> roundTrip(const DNProfile& profile) {
    DNProfile::registerCodingClasses();
    auto data = platform::KeyedArchiver::archivedDataWithRootObject(profile);
    if (!data) return nullptr;
    return platform::KeyedUnarchiver::unarchiveObjectOfClass<DNProfile>(*data);
}

}  // namespace

// The values come in mixed forms on purpose: "YES", 1, true and "1" must read as true, "NO" and
// "0" as false, and the texts "2001003" and "2" as integers. What is not set here comes from
// sampleProfileDictionary.
TEST(NXProfileParser, LoadsEveryKeyOfAProfileFile) {
    Dictionary dictionary = sampleProfileDictionary();
    dictionary["ID"] = "2001003";
    dictionary["IconID"] = "prf_sample";
    dictionary["CustomFormat"] = "YES";
    dictionary["ToiTunes"] = 1;
    dictionary["KeepChapters"] = true;
    dictionary["Recommend"] = "1";
    dictionary["TwoPassEncode"] = "NO";
    dictionary["UseVBR"] = "0";
    dictionary["Version"] = "1.0";
    // In the sample, phase 2 stands for 2500, as QualityPhaseSelectsThatPhasesBitrate shows. The
    // 1500 expected below therefore tells a plain load apart from a call of setQualityPhase(2).
    dictionary["QualityPhase"] = "2";
    auto profile = loadDictionary(dictionary);

    // The parser was called through DNProfile, so the object must report the derived class and not
    // the NXProfileParser beneath it.
    EXPECT_EQ(profile->archiveClassName(), "DNProfile");
    EXPECT_EQ(profile->GlobalID(), 2001003);
    EXPECT_EQ(profile->iconID(), "prf_sample");
    EXPECT_TRUE(profile->isCustomFormat());
    EXPECT_TRUE(profile->isToiTunes());
    EXPECT_TRUE(profile->isKeepChapters());
    EXPECT_TRUE(profile->isRecommend());
    EXPECT_FALSE(profile->isTwoPassEncode());
    EXPECT_FALSE(profile->isUseVBR());
    EXPECT_EQ(profile->fileFormat(), "mp4");
    EXPECT_EQ(profile->fileNameSuffix(), "mp4");
    EXPECT_EQ(profile->argvAssembler(), "Video_To_H264_With_DAZuruziv");
    EXPECT_EQ(profile->version(), "1.0");
    EXPECT_EQ(profile->qualityPhase(), 2);
    // The phase is stored as read; the bitrate keeps the option's own current value.
    EXPECT_EQ(profile->videoQuality()->currentValue(), "1500");
    EXPECT_EQ(profile->videoQuality()->maxVideoBitrate(), 5000);
    EXPECT_EQ(profile->videoFrameRate()->currentValue(), "keep origin");
    EXPECT_EQ(profile->videoCodec()->values(), (std::vector<std::string>{"h264", "mpeg4"}));
    EXPECT_EQ(profile->videoResolution()->currentValue(), "640x480");
    EXPECT_EQ(profile->videoAspect()->currentValue(), "keep origin");
    EXPECT_EQ(profile->audioQuality()->currentValue(), "128");
    EXPECT_EQ(profile->audioSampleRate()->currentValue(), "44100");
    EXPECT_EQ(profile->audioCodec()->currentValue(), "aac");
    EXPECT_EQ(profile->audioChannel()->currentValue(), "2");
    EXPECT_EQ(profile->subtitleOptions()->currentValue(), "YES");
    EXPECT_FALSE(profile->isVideoCopy());
    EXPECT_FALSE(profile->isAudioCopy());
    EXPECT_EQ(profile->deviceDescription(), "A sample profile");
}

// Covers a missing file, a valid plist whose root is an array, and XML that breaks off. The caller
// gets an object in each case, so only its contents, such as an ID of 0, tell it that the load
// failed.
TEST(NXProfileParser, UnreadableFileGivesAnEmptyProfileThatKeepsItsPath) {
    std::string folder = vantrel::testing::makeTempFolder("broken");
    const std::string paths[] = {
        folder + "/missing.plist",
        writePlist(folder, "array_root", Value(Array{"not", "a", "dictionary"})),
        vantrel::testing::writeFile(folder + "/garbage.plist", "<plist><dict><key>ID</key>"),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto profile = DNProfile::parserFromContentOfFile(path);
        // The lines below dereference the profile. A failure here ends the whole test, so the
        // paths after it are not tried.
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->profilePath(), path);
        EXPECT_EQ(profile->GlobalID(), 0);
        EXPECT_EQ(profile->title(), "");
        EXPECT_EQ(profile->videoQuality(), nullptr);
        // This differs from a readable file that merely lacks the key, which gets a default
        // subtitle option. Code holding a profile from a bad path must check the option pointers
        // before using them.
        EXPECT_EQ(profile->subtitleOptions(), nullptr);
        // After a successful load an absent codec counts as copied, as the audio-only case of the
        // copy flag test shows. Nothing was loaded here, so both flags are still false.
        EXPECT_FALSE(profile->isVideoCopy());
        EXPECT_FALSE(profile->isAudioCopy());
        EXPECT_FALSE(profile->resetValue());
    }
}

// A title may be one plain string or a dictionary by language code. When the dictionary has
// neither the interface language nor "en", the title is empty; a Japanese text is not shown to a
// German user.
TEST(NXProfileParser, TextsFollowTheInterfaceLanguageThenEnglish) {
    struct Case {
        const char* name;
        Dictionary dictionary;
        const char* language;
        std::string title;
    };
    const Case cases[] = {
        {"one title for every language", {{"Title", "MP4"}}, "ja", "MP4"},
        {"English when the language is missing",
         {{"Titles", Dictionary{{"en", "iPhone"}, {"ja", "アイフォーン"}}}},
         "de",
         "iPhone"},
        {"the interface language", {{"Titles", Dictionary{{"en", "Video"}, {"de", "Film"}}}}, "de", "Film"},
        {"neither the language nor English", {{"Titles", Dictionary{{"ja", "動画"}}}}, "de", ""},
        {"Titles wins over Title", {{"Titles", "New"}, {"Title", "Old"}}, "en", "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives through both the load and the reading of the title, so the case holds whichever of
        // the two picks the text.
        ScopedInterfaceLanguage language(c.language);
        auto profile = std::make_shared<DNProfile>();
        ASSERT_TRUE(profile->loadValueFromDictionary(Value(c.dictionary)));
        EXPECT_EQ(profile->title(), c.title);
    }
    // The description follows the same choice from a dictionary under its own key: "fr" is present
    // beside "en", so "Petit" wins.
    ScopedInterfaceLanguage language("fr");
    auto profile = std::make_shared<DNProfile>();
    profile->loadValueFromDictionary(
        Value(Dictionary{{"Description", Dictionary{{"en", "Small"}, {"fr", "Petit"}}}}));
    EXPECT_EQ(profile->deviceDescription(), "Petit");
}

// In these cases a flag is false only when the codec option has a current value other than "keep
// origin", compared without regard to case. A missing option, or one without a current value,
// counts as copied.
TEST(NXProfileParser, CopyFlagsSayWhetherCodecsAreKeptFromTheSource) {
    struct Case {
        const char* name;
        Value videoCodec;
        Value audioCodec;
        bool videoCopy;
        bool audioCopy;
    };
    // Builds an option whose list holds just its current value. The key of the list is a parameter
    // because video and audio name it differently.
    auto codec = [](const char* key, const char* current) {
        return Value(Dictionary{{"DefaultValue", current}, {key, Array{current}}});
    };
    const Case cases[] = {
        {"re-encoded", codec("VideoCodecs", "h264"), codec("AudioCodecs", "aac"), false, false},
        {"keep origin in any case", codec("VideoCodecs", "Keep Origin"), codec("AudioCodecs", "KEEP ORIGIN"),
         true, true},
        {"an audio-only profile", Value(), codec("AudioCodecs", "mp3"), true, false},
        {"options without a current value", Value(Dictionary{{"VideoCodecs", Array{"h264"}}}),
         Value(Dictionary{{"AudioCodecs", Array{"aac"}}}), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary dictionary{{"ID", 1}};
        // A null Value marks an option that the profile lacks, so its key is left out instead of
        // being stored with a null.
        if (!c.videoCodec.isNull()) dictionary["VideoCodec"] = c.videoCodec;
        if (!c.audioCodec.isNull()) dictionary["AudioCodec"] = c.audioCodec;
        NXProfileParser profile;
        ASSERT_TRUE(profile.loadValueFromDictionary(Value(dictionary)));
        EXPECT_EQ(profile.isVideoCopy(), c.videoCopy);
        EXPECT_EQ(profile.isAudioCopy(), c.audioCopy);
    }

    // The flags are computed on load and copy, and again only when asked.
    NXProfileParser profile;
    profile.loadValueFromDictionary(Value(sampleProfileDictionary()));
    // The option does not tell its profile about the change, so the flag stays false until
    // updateFlag runs. Code that edits a codec must call it before reading the flag. The copy
    // works its flag out from the codec it received instead of taking over the original's false.
    profile.videoCodec()->setCurrentValue("keep origin");
    EXPECT_FALSE(profile.isVideoCopy());
    EXPECT_TRUE(profile.copyWithZone()->isVideoCopy());
    profile.updateFlag();
    EXPECT_TRUE(profile.isVideoCopy());
}

TEST(NXProfileParser, MissingSubtitleOptionGivesTheDefaultOne) {
    Dictionary dictionary = sampleProfileDictionary();
    dictionary.erase("SubtitleBurnOption");
    auto profile = loadDictionary(dictionary);
    ASSERT_TRUE(profile->subtitleOptions());
    EXPECT_FALSE(profile->subtitleOptions()->canCustom());
    EXPECT_EQ(profile->subtitleOptions()->currentValue(), "NO");
    EXPECT_EQ(profile->subtitleOptions()->values(), (std::vector<std::string>{"YES", "NO"}));
}

TEST(DNProfile, CopyIsDeepAndKeepsTheCopiedBitrateAndTwoPassChoice) {
    Dictionary dictionary = sampleProfileDictionary();
    dictionary["QualityPhase"] = 2;
    auto profile = loadDictionary(dictionary);
    // 1700 matches none of the sample's phase bitrates 1000, 1500 and 2500, so applying the phase
    // again during the copy would show.
    profile->videoQuality()->setCurrentValue("1700");
    profile->setUserEnableTwopassCode(true);

    std::shared_ptr<DNProfile> copy = profile->copy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, profile);
    EXPECT_TRUE(copy->userEnableTwopassCode());
    EXPECT_EQ(copy->qualityPhase(), 2);
    // The phase must not replace the bitrate the copy was given.
    EXPECT_EQ(copy->videoQuality()->currentValue(), "1700");
    // Comparing the archive forms covers the fields not checked one by one. The user's two-pass
    // choice has no key there, which is why it gets its own check above.
    EXPECT_EQ(copy->archive2Dictionary(), profile->archive2Dictionary());

    // Changes a current value, a value list and the bitrate through the copy. If the two profiles
    // shared an option object, the original's values below would change as well.
    copy->videoResolution()->setCurrentValue("1280x720");
    copy->audioChannel()->setValues({"1"});
    copy->videoQuality()->setCurrentValue("900");
    EXPECT_EQ(profile->videoResolution()->currentValue(), "640x480");
    EXPECT_EQ(profile->audioChannel()->values(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(profile->videoQuality()->currentValue(), "1700");

    // Copying through the base class's method must still give a whole DNProfile, or what the
    // derived class adds would be lost.
    std::shared_ptr<NXProfileParser> asBase = profile->copyWithZone();
    EXPECT_TRUE(std::dynamic_pointer_cast<DNProfile>(asBase));
}

TEST(NXProfileParser, QualityPhaseSelectsThatPhasesBitrate) {
    auto profile = loadDictionary(sampleProfileDictionary());
    profile->setQualityPhase(2);
    EXPECT_EQ(profile->qualityPhase(), 2);
    EXPECT_EQ(profile->videoQuality()->currentValue(), "2500");
    // Moves the bitrate to 1000, away from the 1500 it was loaded with. The check after phase 5
    // can then tell "left alone" from "back to the loaded value".
    profile->setQualityPhase(0);
    EXPECT_EQ(profile->videoQuality()->currentValue(), "1000");
    // A phase without an entry changes nothing but the stored phase.
    profile->setQualityPhase(5);
    EXPECT_EQ(profile->qualityPhase(), 5);
    EXPECT_EQ(profile->videoQuality()->currentValue(), "1000");
}

TEST(NXProfileParser, ResetValueDropsTheUsersChanges) {
    auto profile = loadDictionary(sampleProfileDictionary());
    profile->videoResolution()->setCurrentValue("1280x720");
    // Changes a plain field as well as an option, since the reset must bring back both from the
    // file.
    profile->setGlobalID(42);
    EXPECT_TRUE(profile->resetValue());
    EXPECT_EQ(profile->videoResolution()->currentValue(), "640x480");
    EXPECT_EQ(profile->GlobalID(), 5001001);
}

TEST(NXProfileParser, ArchiveDictionaryUsesTheExactKeys) {
    auto profile = DNProfile::parserFromContentOfFile(catalogueProfilePath("MP4_H264_profile"));
    ASSERT_EQ(profile->GlobalID(), 5001001);
    Value archived = profile->archive2Dictionary();

    EXPECT_EQ(archived["Profile_Related_Path"],
              Value("/Contents/Resources/configFiles/Profiles/Video/MP4_H264_profile.plist"));
    // The version and the phase are expected as numbers, while the ID and the switches are
    // expected as strings, with "1" and "0" for on and off.
    EXPECT_EQ(archived["KeloVideoZadodededProfileVersion"], Value(1));
    EXPECT_EQ(archived["ID"], Value("5001001"));
    // The archive holds what internationalTitles returns, not the single text that title() picks
    // for the current interface language.
    EXPECT_EQ(archived["Title"], profile->internationalTitles());
    EXPECT_EQ(archived["Description"], profile->internationalDescription());
    EXPECT_EQ(archived["Recommend"], Value("1"));
    EXPECT_EQ(archived["TwoPassEncode"], Value("0"));
    EXPECT_EQ(archived["QualityPhase"], Value(1));
    EXPECT_EQ(archived["VideoResolution"], profile->videoResolution()->valuesIntoDictionary());
    // Whole key sets are compared, so a key that is added, dropped or renamed fails the test even
    // if its value is not checked above.
    std::set<std::string> keys;
    for (const auto& [key, value] : archived.dictionaryValue()) keys.insert(key);
    const std::set<std::string> expected{"Profile_Related_Path",
                                         "KeloVideoZadodededProfileVersion",
                                         "ID",
                                         "Title",
                                         "Description",
                                         "IconID",
                                         "CustomFormat",
                                         "ToiTunes",
                                         "Recommend",
                                         "KeepChapters",
                                         "FileFormat",
                                         "FileNameSuffix",
                                         "TwoPassEncode",
                                         "UseVBR",
                                         "ArgvAssembler",
                                         "Version",
                                         "QualityPhase",
                                         "VideoQuality",
                                         "VideoFrameRate",
                                         "VideoCodec",
                                         "VideoResolution",
                                         "VideoAspect",
                                         "AudioQuality",
                                         "AudioCodec",
                                         "AudioSampleRate",
                                         "AudioChannel",
                                         "SubtitleBurnOption"};
    EXPECT_EQ(keys, expected);
}

// A version 1 archive carries the user's values itself. With another version only the path in it
// counts, and the profile is read again from that file.
TEST(NXProfileParser, KeyedCodingKeepsTheUsersValuesOnlyInVersionOneArchives) {
    auto profile = DNProfile::parserFromContentOfFile(catalogueProfilePath("MP4_H264_profile"));
    profile->videoResolution()->setCurrentValue("1280x720");
    profile->setUserEnableTwopassCode(true);

    auto decoded = roundTrip(*profile);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->profilePath(), profile->profilePath());
    EXPECT_EQ(decoded->videoResolution()->currentValue(), "1280x720");
    EXPECT_EQ(decoded->title(), profile->title());
    // The choice was switched on before archiving, but the archive dictionary has no key for it,
    // so a decoded profile starts with it off.
    EXPECT_FALSE(decoded->userEnableTwopassCode());
    EXPECT_EQ(decoded->archive2Dictionary(), profile->archive2Dictionary());

    // Another archive version refers back to the file: its defaults return.
    for (const Value& version : {Value(), Value(2), Value("x")}) {
        SCOPED_TRACE(version.description());
        Value archived = profile->archive2Dictionary();
        archived.set("KeloVideoZadodededProfileVersion", version);
        // Building the unarchiver by hand allows the version to be changed between archiving and
        // decoding, which roundTrip does not.
        platform::KeyedUnarchiver coder(Value(Dictionary{{NXProfileParser::kArchiveKey, archived}}));
        DNProfile fromFile;
        ASSERT_TRUE(fromFile.initWithCoder(coder));
        EXPECT_EQ(fromFile.videoResolution()->currentValue(), "keep origin");
        EXPECT_EQ(fromFile.profilePath(), profile->profilePath());
    }

    // An archive without a profile dictionary, or one that points nowhere, gives no profile.
    DNProfile empty;
    EXPECT_FALSE(empty.initWithCoder(platform::KeyedUnarchiver(Value::dictionary())));
    Value nowhere = profile->archive2Dictionary();
    // Without a version the decoder has only the path to go by, and no profile lies there.
    // initWithCoder then returns false, whereas parserFromContentOfFile would give an empty
    // profile.
    nowhere.remove("KeloVideoZadodededProfileVersion");
    nowhere.set("Profile_Related_Path", "/Contents/Resources/none.plist");
    EXPECT_FALSE(
        empty.initWithCoder(platform::KeyedUnarchiver(Value(Dictionary{{"ProfileParser_0.0", nowhere}}))));
}

TEST(NXProfileParser, SavedProfileLoadsBackWithItsCurrentValues) {
    auto profile = loadDictionary(sampleProfileDictionary());
    // The sample starts at 128, so finding 192 after loading proves that the current value was
    // saved and not the original default.
    profile->audioQuality()->setCurrentValue("192");
    std::string path = vantrel::testing::makeTempFolder("saved") + "/Custom_profile.plist";
    ASSERT_TRUE(profile->saveCustomProfileToContentOfPath(path));
    auto loaded = DNProfile::parserFromContentOfFile(path);
    EXPECT_EQ(loaded->GlobalID(), 5001001);
    EXPECT_EQ(loaded->title(), "Sample");
    EXPECT_EQ(loaded->audioQuality()->currentValue(), "192");
    EXPECT_EQ(loaded->videoQuality()->valuesIntoDictionary(),
              profile->videoQuality()->valuesIntoDictionary());
    // The path now names the file just saved, so no folder can exist beneath it. The failed write
    // must come back as false.
    EXPECT_FALSE(profile->saveCustomProfileToContentOfPath(path + "/not-a-folder/x.plist"));
}

TEST(DNProfile, BitrateAdviceFollowsTheFrameSizeAndPhase) {
    struct Case {
        const char* name;
        std::optional<DNSize> track;
        DNSize target;
        std::optional<std::int32_t> heldPhase;
        std::int32_t minimum;
        std::int32_t maximum;
        float advice;
    };
    // The expected figures agree with 3000 for the 921,600 pixels of 1280x720 at phase 1, times
    // 0.8 at phase 0 and 1.2 at phase 2. 720x480 has 345,600 pixels, which gives 1125 and so 1200.
    // A 480x640 track fitted into 1280x720 becomes 540x720, which gives about 1266 and so 1300,
    // not the 3000 of the full frame.
    const Case cases[] = {
        {"1080p into 720p, phase 1", DNSize{1920, 1080}, {1280, 720}, 1, 500, 5000, 3000},
        {"phase 0", DNSize{1920, 1080}, {1280, 720}, 0, 500, 5000, 2400},
        {"phase 2", DNSize{1920, 1080}, {1280, 720}, 2, 500, 5000, 3600},
        {"rounded up to 100", DNSize{720, 480}, {720, 480}, 1, 500, 5000, 1200},
        {"held at the maximum", DNSize{1920, 1080}, {8000, 4500}, 1, 500, 8000, 8000},
        {"no track leaves the target", std::nullopt, {640, 480}, 0, 200, 5000, 800},
        {"no target gives the minimum", std::nullopt, {0, 0}, 0, 200, 5000, 200},
        {"no held profile counts as phase 0", DNSize{1280, 720}, {1280, 720}, std::nullopt, 500, 5000, 2400},
        {"a phase out of range is held at 2", DNSize{1280, 720}, {1280, 720}, 9, 500, 5000, 3600},
        {"a taller source fits the height", DNSize{480, 640}, {1280, 720}, 1, 100, 5000, 1300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DNProfile profile;
        // The load creates the video quality option, which is null on a fresh profile; the two
        // setters below would otherwise dereference null.
        profile.loadValueFromDictionary(Value(sampleProfileDictionary()));
        profile.videoQuality()->setMinVideoBitrate(c.minimum);
        profile.videoQuality()->setMaxVideoBitrate(c.maximum);
        FakeAdviceNode node;
        node.trackSize = c.track;
        node.heldPhase = c.heldPhase;
        // Exact comparison of floats is fine here, because the expected figures are whole numbers
        // that a float holds exactly.
        EXPECT_EQ(profile.recommendBitrate(&node, c.target), c.advice);
    }
}

// For a node that is not a plain file, and for no node at all, the frame size plays no part:
// 1920x1080 and 320x240 both give 1500, which lies between the sample's 1000 for phase 0 and 2500
// for phase 2.
TEST(DNProfile, BitrateAdviceForOtherNodesIsTheMiddlePhase) {
    DNProfile profile;
    profile.loadValueFromDictionary(Value(sampleProfileDictionary()));
    FakeAdviceNode title;
    title.plainFileNode = false;
    title.trackSize = DNSize{1920, 1080};
    EXPECT_EQ(profile.recommendBitrate(&title, {1920, 1080}), 1500);
    EXPECT_EQ(profile.recommendBitrate(&title, {320, 240}), 1500);
    EXPECT_EQ(profile.recommendBitrate(nullptr, {320, 240}), 1500);
    DNProfile audioOnly;
    // Nothing was loaded into this profile, so it has no video quality option to take a bitrate
    // from, and the advice is 0.
    EXPECT_EQ(audioOnly.recommendBitrate(&title, {320, 240}), 0);
}
