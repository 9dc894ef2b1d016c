// The catalogue the bundle ships: every file loads, every category names something that exists,
// GlobalIDs are unique, every profile names a builder and carries the values its builder reads,
// every DVD profile is titled in every language, and the integrity test passes on the shipped
// bytes. What the DVD profiles offer against their disc builders is tested with the builders.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ProfileTestSupport.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

using namespace profiles_test;
using platform::Value;

namespace {

// The builder rows that file profiles may name, and the disc rows that the DVD profiles name.
const std::set<std::string> kFileBuilders = {
    "Video_To_3GP_With_DAZuruziv",          "Video_To_3G2_With_DAZuruziv",
    "Video_To_AAC_With_DAZuruziv",          "Video_To_AC3_With_DAZuruziv",
    "Video_To_AIFF_With_DAZuruziv",         "Video_To_ALAC_With_DAZuruziv",
    "Video_To_ASF_With_DAZuruziv",          "Video_To_AU_With_DAZuruziv",
    "Video_To_AVI_With_DAZuruziv",          "Video_To_CAF_With_DAZuruziv",
    "Video_To_DTS_With_DAZuruziv",          "Video_To_DV_With_DAZuruziv",
    "Video_To_F4V_With_DAZuruziv",          "Video_To_FLAC_With_DAZuruziv",
    "Video_To_FLV_With_DAZuruziv",          "Video_To_H264_With_DAZuruziv",
    "Video_To_HD_H264_With_DAZuruziv",      "Video_To_M4R_With_DAZuruziv",
    "Video_To_MKV_With_DAZuruziv",          "Video_To_HD_MKV_With_DAZuruziv",
    "Video_To_MP3_With_DAZuruziv",          "Video_To_MPEG1_With_DAZuruziv",
    "Video_To_MPEG2_With_DAZuruziv",        "Video_To_MPEG4_With_DAZuruziv",
    "Video_To_OGG_With_DAZuruziv",          "Video_To_RA_With_DAZuruziv",
    "Video_To_RM_With_DAZuruziv",           "Video_To_SWF_With_DAZuruziv",
    "Video_To_VOB_With_DAZuruziv",          "Video_To_NTSCDVD_With_DAZuruziv",
    "Video_To_PALDVD_With_DAZuruziv",       "Video_To_WAV_With_DAZuruziv",
    "Video_To_WEBM_With_DAZuruziv",         "Video_To_WMA_With_DAZuruziv",
    "Video_To_WMV2_With_DAZuruziv",         "Video_To_ProRes4444_With_DAZuruziv",
    "Video_To_ProRes422HQ_With_DAZuruziv",  "Video_To_ProRes422_With_DAZuruziv",
    "Video_To_ProRes422LT_With_DAZuruziv",  "Video_To_ProRes422Poxy_With_DAZuruziv",
    "Video_To_MP4_MP3Audio_With_DAZuruziv", "Video_To_MPEG2AC3_With_DAZuruziv",
};
// Builders that give the engine no audio bitrate, so their profiles may offer "Smart Match".
const std::set<std::string> kBuildersWithoutAudioBitrate = {
    "Video_To_FLAC_With_DAZuruziv", "Video_To_WAV_With_DAZuruziv", "Video_To_AIFF_With_DAZuruziv",
    "Video_To_ALAC_With_DAZuruziv", "Video_To_AU_With_DAZuruziv",  "Video_To_DTS_With_DAZuruziv"};
// Frame rates the builders turn into engine rates exactly (others would be read as 23.976).
const std::set<std::string> kFrameRates = {"12", "15", "23.97", "23.976", "24", "25", "29.97", "30", "59.97"};
// The backups, classes 2 to 5 of major 1, and the disc rows that serve them; the conversion
// manager picks their engines by these identifiers.
const std::map<std::int32_t, std::string> kDVDBackups = {
    {1000002, "DVD_Backup_To_ISO"},
    {1000003, "DVD_To_DVDFullBackup_MPEG_With_QVEncoder"},
    {1000004, "DVD_To_DVDMainBackup_MPEG_With_QVEncoder"},
    {1000005, "DVD_Backup_To_MKV"},
};
// Majors of DVD profiles: backups, devices, formats, music.
const std::set<std::int32_t> kDVDMajors = {1, 3, 5, 13};
// The keys looked up in the titles and descriptions of each DVD profile. Adding a language here
// makes the test demand it from all those files.
const char* const kLanguages[] = {"en", "zh-hant", "zh-hans", "ja", "es", "de", "it", "pt-pt", "ko", "fr"};

// Accepts plain digits only: "128" passes, while "", "-1", "29.97" and "Smart Match" fail.
bool isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// True when the option exists, has a current value, and that value is among its choices. The
// comparison is by exact text, so a default of "25.0" does not match a choice of "25", and an
// empty list offers nothing.
bool offers(const std::shared_ptr<NXOtherVideoInfoBase>& option) {
    if (!option || !option->currentValue()) return false;
    const auto& values = option->values();
    return std::find(values.begin(), values.end(), *option->currentValue()) != values.end();
}

// Returns bare file names, so callers have to put the catalogue folder in front. A folder that
// cannot be listed gives an empty result rather than a failure, and loops over it then check
// nothing; the minimum count in the first test guards against that.
std::vector<std::string> profileFiles(std::int32_t type) {
    std::vector<std::string> names;
    for (const std::string& name : platform::FileManager::contentsOfDirectory(catalogueFolder(type))
                                       .value_or(std::vector<std::string>{})) {
        // The category files share the folder with the profiles but have another layout, so they
        // must not reach the profile loader.
        if (!name.starts_with("Category")) names.push_back(name);
    }
    return names;
}

// Checks the sound options first, since they apply to every file profile, then the picture
// options, which music profiles lack. An ASSERT in here leaves only this helper; the calling test
// goes on with its next file.
void expectVideoProfileIsConvertible(const DNProfile& profile) {
    EXPECT_TRUE(kFileBuilders.count(profile.argvAssembler())) << profile.argvAssembler();
    EXPECT_FALSE(profile.fileNameSuffix().empty());
    EXPECT_FALSE(profile.isTwoPassEncode()) << "file builders run one pass";
    EXPECT_FALSE(profile.title().empty());
    EXPECT_FALSE(profile.deviceDescription().empty());
    EXPECT_TRUE(offers(profile.audioSampleRate()));
    EXPECT_TRUE(offers(profile.audioChannel()));
    EXPECT_TRUE(offers(profile.audioCodec()));
    EXPECT_TRUE(offers(profile.audioQuality()));
    if (!kBuildersWithoutAudioBitrate.count(profile.argvAssembler())) {
        for (const std::string& bitrate : profile.audioQuality()->values())
            EXPECT_TRUE(isNumber(bitrate)) << bitrate;
    }
    for (const std::string& rate : profile.audioSampleRate()->values()) EXPECT_TRUE(isNumber(rate)) << rate;
    // Major 13 ends here, because the checks below read picture options that these profiles do not
    // have.
    if (profile.majorClassID() == 13) {
        EXPECT_EQ(profile.videoCodec(), nullptr) << "music profiles carry no picture";
        return;
    }
    // These two must be fatal checks: the lines after them dereference the quality option and its
    // current value.
    ASSERT_TRUE(profile.videoQuality());
    const auto& quality = *profile.videoQuality();
    ASSERT_TRUE(quality.currentValue());
    EXPECT_TRUE(isNumber(*quality.currentValue()));
    EXPECT_LE(quality.minVideoBitrate(), quality.maxVideoBitrate());
    // The loop below indexes phases 0 to 2, so a wrong count has to stop the helper first. With a
    // range of 500 to 5000, phases of 1000, 1500 and 2500 would pass, and a phase of 6000 would
    // fail.
    ASSERT_EQ(quality.videoBitratePhases().size(), 3u);
    for (std::size_t phase = 0; phase < 3; ++phase) {
        std::int64_t kbps = quality.videoBitratePhases()[phase].toInteger();
        EXPECT_GE(kbps, quality.minVideoBitrate());
        EXPECT_LE(kbps, quality.maxVideoBitrate());
    }
    EXPECT_TRUE(offers(profile.videoFrameRate()));
    for (const std::string& rate : profile.videoFrameRate()->values()) {
        EXPECT_TRUE(rate == "keep origin" || kFrameRates.count(rate)) << rate;
    }
    EXPECT_TRUE(offers(profile.videoCodec()));
    EXPECT_TRUE(offers(profile.videoResolution()));
    for (const std::string& size : profile.videoResolution()->values()) {
        // A size has to be "keep origin" or a text that converts to a real size: "1280x720" must
        // give a width above 1.
        EXPECT_TRUE(size == "keep origin" || DNResolutionToSizeOrUnit(size, {}).width > 1) << size;
    }
    EXPECT_TRUE(offers(profile.videoAspect()));
    EXPECT_TRUE(offers(profile.subtitleOptions()));
}

}  // namespace

// Loads the files of both types in one pass. The set of IDs is shared by the types, so a video
// profile and a DVD profile may not use the same GlobalID either.
TEST(ShippedCatalogue, EveryProfileFileLoadsAndIsConvertible) {
    std::set<std::int32_t> ids;
    std::size_t count = 0;
    for (std::int32_t type : {DNProfileTypeVideo, DNProfileTypeDVD}) {
        for (const std::string& name : profileFiles(type)) {
            SCOPED_TRACE(name);
            ++count;
            EXPECT_TRUE(name.ends_with("_profile.plist"));
            auto contents = platform::PropertyList::readFile(catalogueFolder(type) + "/" + name);
            // Checked before loading, since the next step dereferences the contents. A failure
            // here ends the whole test, and the trace names the file at fault.
            ASSERT_TRUE(contents && contents->isDictionary());
            auto profile = std::make_shared<DNProfile>();
            ASSERT_TRUE(profile->loadValueFromDictionary(*contents));
            // The second part of insert's result is false when the ID was already in the set,
            // which is how a duplicate shows.
            EXPECT_TRUE(ids.insert(profile->GlobalID()).second)
                << "GlobalID " << profile->GlobalID() << " twice";
            // Video profiles get the full check against the file builders. For DVD profiles only
            // the major class is checked here.
            if (type == DNProfileTypeVideo) {
                EXPECT_NE(profile->majorClassID(), 1) << "major class 1 means DVD profiles";
                expectVideoProfileIsConvertible(*profile);
            } else {
                EXPECT_TRUE(kDVDMajors.count(profile->majorClassID())) << profile->GlobalID();
            }
        }
    }
    // Without a lower bound, an empty or missing catalogue folder would let the loops above pass
    // without checking one file.
    EXPECT_GE(count, 20u);
    for (const auto& [id, builder] : kDVDBackups) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(ids.count(id));
    }
}

// Collects the profiles of major 1 by GlobalID and compares them with the expected table. The
// suffix is checked before the other majors are skipped, so that check covers every DVD profile.
TEST(ShippedCatalogue, DVDBackupProfilesNameTheirDiscRowsAndRunOnePass) {
    std::map<std::int32_t, std::string> backups;
    for (const std::string& name : profileFiles(DNProfileTypeDVD)) {
        auto profile = DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeDVD) + "/" + name);
        EXPECT_FALSE(profile->fileNameSuffix().empty()) << name;
        if (profile->majorClassID() != 1) continue;
        backups[profile->GlobalID()] = profile->argvAssembler();
        EXPECT_FALSE(profile->isTwoPassEncode()) << name;
    }
    // Comparing whole maps catches a missing backup, an additional one, and one that names the
    // wrong disc row.
    EXPECT_EQ(backups, kDVDBackups);
}

TEST(ShippedCatalogue, EveryDVDProfileIsTitledAndDescribedInEveryLanguage) {
    std::set<std::string> englishTitles;
    for (const std::string& name : profileFiles(DNProfileTypeDVD)) {
        SCOPED_TRACE(name);
        auto profile = DNProfile::parserFromContentOfFile(catalogueFolder(DNProfileTypeDVD) + "/" + name);
        // Titles and descriptions follow the same rules, so one loop covers both. The pointers
        // refer to values reached through the profile, which stays alive for the whole iteration.
        for (const Value* texts : {&profile->internationalTitles(), &profile->internationalDescription()}) {
            ASSERT_TRUE(texts->isDictionary());
            for (const char* language : kLanguages) {
                const Value& text = (*texts)[language];
                // The type is tested first, so that string() is called only on a text; a missing
                // language fails here instead of being read.
                EXPECT_TRUE(text.isString() && !text.string().empty()) << language;
                // A template the catalogue fills in must never show.
                if (text.isString()) {
                    EXPECT_EQ(text.string().find('{'), std::string::npos) << text.string();
                }
            }
        }
        // Only device profiles need titles that differ from each other. The set lives outside the
        // file loop, so each title is compared with those of all device files read before it.
        if (profile->majorClassID() == 3) {
            EXPECT_TRUE(englishTitles.insert(profile->internationalTitles()["en"].toString()).second)
                << "two device profiles share a title";
        }
    }
}

// Follows the catalogue as the chooser does, from major categories to secondary ones to profile
// files, and then back again. Each entry has to lead to something, and each secondary category and
// profile file has to be reached by some entry.
TEST(ShippedCatalogue, EveryCategoryEntryNamesSomethingThatExists) {
    // The manager gets a defaults file in a temporary folder, so that settings stored on the
    // machine cannot influence the result.
    platform::UserDefaults defaults(vantrel::testing::makeTempFolder("catalogue") + "/defaults.plist");
    DNProfileManager manager(defaults, bundleResources());
    for (std::int32_t type : {DNProfileTypeVideo, DNProfileTypeDVD}) {
        SCOPED_TRACE(type);
        auto majors =
            NXProfileCategory::categoryWithFilePath(catalogueFolder(type) + "/Category_Major_Profile.plist");
        auto secondaries = NXProfileCategory::categoryWithFilePath(catalogueFolder(type) +
                                                                   "/Category_Secondary_Profile.plist");
        ASSERT_FALSE(majors->categoryItems().empty());
        std::set<std::string> files;
        // Cuts the six characters of ".plist", because category entries name profiles without the
        // extension: "X_profile.plist" becomes "X_profile".
        for (const std::string& name : profileFiles(type)) files.insert(name.substr(0, name.size() - 6));
        std::set<std::string> listed;

        // Checks a category whose entries are profiles, whether it is a major or a secondary one,
        // and adds its entries to listed for the comparison at the end. Its ASSERT leaves only the
        // lambda, so the remaining categories are still checked.
        auto checkProfiles = [&](const NXProfileCategoryItem& item) {
            SCOPED_TRACE(item.ID().description());
            EXPECT_FALSE(item.title().empty());
            ASSERT_FALSE(item.content().empty());
            // The cast turns a negative index into a huge number, so it fails the same comparison
            // as one past the end. With three entries, 0 to 2 pass.
            EXPECT_LT(static_cast<std::size_t>(item.defualtIndex()), item.content().size());
            for (const Value& entry : item.content()) {
                EXPECT_TRUE(files.count(entry.toString())) << entry.description();
                listed.insert(entry.toString());
            }
            // Equal sizes show that the manager did not drop an entry while resolving the names.
            // The item is copied because the manager takes a shared pointer and the lambda holds
            // only a reference.
            EXPECT_EQ(manager.profilesOfSecondary(std::make_shared<NXProfileCategoryItem>(item), type).size(),
                      item.content().size());
        };
        std::set<std::string> reachedSecondaries;
        for (const auto& major : majors->categoryItems()) {
            // Only these groups are shown by the chooser.
            EXPECT_TRUE(major->membership() == NXMembershipFrequently ||
                        major->membership() == NXMembershipDevice || major->membership() == NXMembershipWeb ||
                        major->membership() == NXMembershipGeneral);
            // A major category holds either profiles directly or the IDs of secondary categories.
            // The first kind has no second level, so it is finished here.
            if (major->memberType() == NXMemberTypeProfiles) {
                checkProfiles(*major);
                continue;
            }
            auto reached = manager.secondaryProfileCategoriesOfMajor(major, type);
            EXPECT_EQ(reached.size(), major->content().size()) << "every entry names a secondary category";
            for (const auto& secondary : reached) reachedSecondaries.insert(secondary->ID().toString());
        }
        // A secondary category that no major leads to would be unreachable for the user, even if
        // its own entries were in order.
        for (const auto& secondary : secondaries->categoryItems()) {
            EXPECT_TRUE(reachedSecondaries.count(secondary->ID().toString()))
                << secondary->ID().description();
            checkProfiles(*secondary);
        }
        // Both sides are sets, so a profile may appear in several categories. A difference in this
        // direction is a file that no category offers; entries without a file have already failed
        // above.
        EXPECT_EQ(listed, files) << "every profile file is offered by some category";
    }
}

// Runs the check with its default location and with the resources folder given, and then through
// the entry point that reports damage to a responder.
TEST(ShippedCatalogue, IntegrityTestPassesOnTheShippedBytes) {
    EXPECT_TRUE(DNProfileManager::checkVideoPlistMD5());
    EXPECT_TRUE(DNProfileManager::checkVideoPlistMD5InResources(bundleResources()));
    // Records any call instead of showing an alert or ending the process. Both methods set the
    // same flag, because on intact files neither may be reached.
    struct Responder : DNDamagedAppResponder {
        bool called = false;
        bool runDamagedAlert(const std::string&, const std::string&, const std::string&,
                             const std::string&) override {
            called = true;
            return false;
        }
        void terminate() override { called = true; }
    } responder;
    DNProfileManager::checkWhetherAppDamaged(&responder);
    EXPECT_FALSE(responder.called);
}
