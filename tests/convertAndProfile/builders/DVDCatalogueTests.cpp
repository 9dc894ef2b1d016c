// The shipped DVD profiles against the disc builders: every name of the disc table is the builder
// of exactly one profile, each profile offers only what its builder honours, and every profile
// builds a vector for every title of the tiny fixture DVD read through the real reader library,
// from a folder and from an ISO image.
//
// Which generic builder a name ends in comes from the entry table's grouping, written out name by
// name for the table's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "DVDEntryGroups.h"
#include "DVDTestSupport.h"
#include "assistants/NXDVDUtilities.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "convertAndProfile/profiles/NXVideoQuality.h"
#include "model/DNDVDNode.h"
#include "model/DNNodeInfo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

namespace {

// The order of the values carries meaning. The reads... helpers and
// expectOffersWhatItsBuilderHonours compare them with < and <=: picture builders come first up to
// TSMPEG4, then the sound builders MP3 to AC3, then the backups from ISOBackup on. The backups'
// class numbers are also computed from their distance to ISOBackup, so a new value must go into
// its own range, and reordering the backups changes what the tests expect.
enum class Disc {
    H264,
    MPEG4,
    AVISwitch,
    AVIDivX,
    WMV,
    FLV,
    AVC,
    MPEG2CopiedSound,
    MPEG2MP2,
    TSH264,
    TSMPEG4,
    MP3,
    AAC,
    AC3,
    ISOBackup,
    StreamDump,
    MainTitleCopy,
    MKVBackup,
};

// The generic builder each route of the entry table's grouping ends in; the TS MPEG-2 rows build
// the MP2 re-encoding vector.
const std::map<std::string, Disc> kBuilderOfRoute = {
    {"H264 mov-or-ipod", Disc::H264},
    {"H264 psp", Disc::H264},
    {"MPEG4 mov-or-ipod", Disc::MPEG4},
    {"MPEG4 psp", Disc::MPEG4},
    {"AVI by codec", Disc::AVISwitch},
    {"AVI DivX", Disc::AVIDivX},
    {"WMV", Disc::WMV},
    {"FLV", Disc::FLV},
    {"AVC", Disc::AVC},
    {"MPEG2 AC3 copy", Disc::MPEG2CopiedSound},
    {"MPEG2 MP2", Disc::MPEG2MP2},
    {"TS H264", Disc::TSH264},
    {"TS MPEG4", Disc::TSMPEG4},
    {"MP3", Disc::MP3},
    {"AAC", Disc::AAC},
    {"AC3", Disc::AC3},
    {"ISO image", Disc::ISOBackup},
    {"stream dump", Disc::StreamDump},
    {"main-title copy", Disc::MainTitleCopy},
    {"MKV", Disc::MKVBackup},
};

// The map is made once, on the first call, and shared by all the tests. A route without a builder
// is therefore reported in whichever test calls first; its names stay out of the map and fail the
// later lookups as well.
const std::map<std::string, Disc>& builderOfName() {
    static const std::map<std::string, Disc> builders = [] {
        std::map<std::string, Disc> byName;
        for (const auto& group : dvd_builders_test::kExpectedGroups) {
            const auto route = kBuilderOfRoute.find(group.route);
            if (route == kBuilderOfRoute.end()) {
                ADD_FAILURE() << "no builder for the route " << group.route;
                continue;
            }
            // emplace keeps the first entry, so a name listed in two groups stays with the earlier
            // one.
            for (const char* name : group.names) byName.emplace(name, route->second);
        }
        return byName;
    }();
    return builders;
}

std::set<std::string> distinctDiscNames() {
    std::set<std::string> names;
    // Rows that repeat a name collapse into one entry, so the size is the number of different
    // names and not of rows.
    for (const auto& row : DNQVEncoderArgvAssemblerRows()) names.insert(row.name);
    return names;
}

std::string dvdProfileFolder() {
    return platform::Bundle::main().resourcePath() + "/" +
           DNProfileManager::profileFolderOfType(DNProfileTypeDVD);
}

std::vector<std::shared_ptr<DNProfile>> shippedDVDProfiles() {
    std::vector<std::shared_ptr<DNProfile>> profiles;
    // A folder that cannot be read becomes an empty list, which then shows up as a wrong profile
    // count in the tests that check it. value_or returns its own vector, which lives as long as
    // the loop.
    for (const std::string& name : platform::FileManager::contentsOfDirectory(dvdProfileFolder())
                                       .value_or(std::vector<std::string>{})) {
        // Files whose names begin with "Category" share the folder but are not loaded as profiles,
        // so they do not count towards the total.
        if (name.starts_with("Category")) continue;
        profiles.push_back(DNProfile::parserFromContentOfFile(dvdProfileFolder() + "/" + name));
    }
    return profiles;
}

// Accepts digits only: "44100" passes, while "29.97", "-1", "keep origin" and an empty text do
// not. Callers use it to make sure that std::stoi has something to parse.
bool isNumber(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool isMPEG2(Disc b) {
    return b == Disc::MPEG2CopiedSound || b == Disc::MPEG2MP2;
}
bool readsSampleRate(Disc b) {
    // Everything before the backups except both MPEG-2 builders and AC3, which leaves the other
    // picture builders plus MP3 and AAC.
    return b < Disc::ISOBackup && !isMPEG2(b) && b != Disc::AC3;
}
bool readsChannels(Disc b) {
    // Picture builders only, so MP3, AAC and AC3 are out. MPEG2MP2 is in, although it does not
    // read the sample rate.
    return b <= Disc::TSMPEG4 && b != Disc::MPEG2CopiedSound;
}
bool readsAudioBitrate(Disc b) {
    // Reaches one range further than the channels: MP3 and AAC read a bitrate, AC3 does not.
    return b <= Disc::AAC && b != Disc::MPEG2CopiedSound;
}
bool writesMPEG4Level3(Disc b) {
    return b == Disc::H264 || b == Disc::MPEG4 || b == Disc::AVC || b == Disc::TSH264 || b == Disc::TSMPEG4;
}

// An option the builder does not read is left out, or shows one value the user cannot change.
void expectUnreadOrFixed(const std::shared_ptr<NXOtherVideoInfoBase>& option, const char* what) {
    if (!option) return;
    // Exactly one value is asked for, so an option that is present with an empty list fails too.
    EXPECT_EQ(option->values().size(), 1u) << what << " is offered but not read";
    EXPECT_FALSE(option->canCustom()) << what;
}

// An absent option gives an empty set, and a loop over that checks nothing. Where the builder
// needs the option, the caller asserts that it is there first.
std::set<std::string> valuesOf(const std::shared_ptr<NXOtherVideoInfoBase>& option) {
    if (!option) return {};
    return {option->values().begin(), option->values().end()};
}

// Checks the sound options first, then returns early for sound-only and backup builders, and only
// then looks at codec, bitrate, frame rate and picture size. A failed ASSERT skips the remaining
// checks of this profile, but the calling test goes on to the next one.
void expectOffersWhatItsBuilderHonours(const DNProfile& profile, Disc builder) {
    const bool twoPassFamily = builder == Disc::MPEG4 || builder == Disc::TSMPEG4;
    EXPECT_EQ(profile.isTwoPassEncode(), twoPassFamily) << "two passes exactly in the MPEG-4 family";

    // The AVI builders read the sound options only when they re-encode the disc's sound.
    const bool keepsDiscSound =
        !profile.audioCodec() || DNIsKeepOriginOrNil(profile.audioCodec()->currentValue());
    // Only AVISwitch can come out false here, when its sound codec is absent or keeps the origin;
    // for each other builder the codec option makes no difference.
    const bool reencodes = builder != Disc::AVISwitch || !keepsDiscSound;
    if (readsSampleRate(builder) && reencodes) {
        ASSERT_TRUE(profile.audioSampleRate());
        for (const std::string& rate : valuesOf(profile.audioSampleRate())) {
            // Has to stop the function, because std::stoi throws on a text such as "keep origin".
            // A builder that reads the rate may therefore not offer to keep the source's.
            ASSERT_TRUE(isNumber(rate)) << rate;
            const int hz = std::stoi(rate);
            if (builder == Disc::FLV) {
                // Tighter than the general limit below: 48000 is within that limit but fails for
                // FLV.
                EXPECT_TRUE(hz == 11025 || hz == 22050 || hz == 44100) << rate;
            }
            EXPECT_LE(hz, 48000) << rate;
        }
    } else {
        expectUnreadOrFixed(profile.audioSampleRate(), "sample rate");
    }
    // Does not depend on reencodes: a switch profile that keeps the disc's sound must still offer
    // channel counts, which are compared with 8 further down.
    if (readsChannels(builder)) {
        ASSERT_TRUE(profile.audioChannel());
        for (const std::string& channels : valuesOf(profile.audioChannel())) {
            EXPECT_TRUE(isNumber(channels));
        }
    } else {
        expectUnreadOrFixed(profile.audioChannel(), "channels");
    }
    if (readsAudioBitrate(builder) && reencodes) {
        ASSERT_TRUE(profile.audioQuality());
        for (const std::string& kbps : valuesOf(profile.audioQuality())) {
            EXPECT_TRUE(isNumber(kbps)) << kbps;
        }
    }

    if (builder >= Disc::MP3) {
        if (builder <= Disc::AC3) {
            EXPECT_EQ(profile.majorClassID(), 13);
            EXPECT_TRUE(profile.writesSoundOnly());
        } else {
            EXPECT_EQ(profile.majorClassID(), 1);
            // Follows the order of the enum: ISOBackup is 2, StreamDump 3, MainTitleCopy 4 and
            // MKVBackup 5.
            EXPECT_EQ(profile.profileClassID(),
                      2 + static_cast<int>(builder) - static_cast<int>(Disc::ISOBackup));
        }
        // The one backup whose video bitrate is checked; it has to be a plain number.
        if (builder == Disc::MKVBackup) {
            EXPECT_TRUE(isNumber(*profile.videoQuality()->currentValue()));
        }
        // The remaining checks concern picture options, which these builders' profiles are not
        // held to.
        return;
    }
    EXPECT_TRUE(profile.majorClassID() == 3 || profile.majorClassID() == 5) << profile.GlobalID();

    const std::set<std::string> codecs = valuesOf(profile.videoCodec());
    switch (builder) {
        case Disc::AVISwitch:
            ASSERT_FALSE(codecs.empty());
            // Takes a copy, since the elements of a set are constant and the text is put into
            // upper case in place. "DivX" and "divx" both pass here, whereas the DivX builder's
            // case below compares the exact spelling.
            for (std::string codec : codecs) {
                std::transform(codec.begin(), codec.end(), codec.begin(), ::toupper);
                EXPECT_TRUE(codec == "DIVX" || codec == "XVID") << codec;
            }
            // A profile that keeps the disc's sound must offer enough channels for every disc track,
            // or the switch's builder would re-encode it.
            if (keepsDiscSound) {
                for (const std::string& channels : valuesOf(profile.audioChannel()))
                    EXPECT_GE(std::stoi(channels), 8);
            }
            break;
        case Disc::AVIDivX:
            EXPECT_EQ(codecs, std::set<std::string>{"DivX"}) << "the builder always writes DivX";
            break;
        case Disc::MPEG4:
        case Disc::TSMPEG4:
            EXPECT_EQ(codecs, std::set<std::string>{"mpeg4"});
            break;
        case Disc::WMV:
            EXPECT_EQ(codecs, std::set<std::string>{"wmv2"});
            break;
        case Disc::FLV:
            EXPECT_EQ(codecs, std::set<std::string>{"flv"});
            break;
        case Disc::MPEG2CopiedSound:
        case Disc::MPEG2MP2:
            EXPECT_EQ(codecs, std::set<std::string>{"mpeg2video"});
            break;
        // Only H264, AVC and TSH264 get this far, because the sound and backup builders have
        // already returned.
        default:
            EXPECT_EQ(codecs, std::set<std::string>{"h264"});
    }

    ASSERT_TRUE(profile.videoQuality());
    const NXVideoQuality& quality = *profile.videoQuality();
    EXPECT_FALSE(quality.canEditCVCBR()) << "the disc builders have no bitrate model";
    if (builder == Disc::WMV || builder == Disc::AVC) {
        EXPECT_FALSE(quality.canCustom()) << "the builder sets its own bitrate";
        // Equal limits leave a single bitrate, so the profile cannot promise a choice that the
        // builder would ignore.
        EXPECT_EQ(quality.minVideoBitrate(), quality.maxVideoBitrate());
    }
    if (builder == Disc::MPEG2CopiedSound) {
        // Compares the upper limit and not the current value, so that every bitrate the profile
        // allows is covered.
        EXPECT_LE(quality.maxVideoBitrate(), 5800);
    }
    if (builder == Disc::MPEG2MP2) {
        EXPECT_LE(quality.maxVideoBitrate(), 20000);
    }

    static const std::set<std::string> mpeg2Rates = {"23.976", "24", "25", "29.97", "30"};
    for (const std::string& rate : valuesOf(profile.videoFrameRate())) {
        if (rate == "keep origin") continue;
        // 24000/1001 is 23.976, so only that text may convert to it. Any other rate giving this
        // fraction would be encoded at a speed the user did not choose.
        EXPECT_TRUE(rate == "23.976" || DNFrameRateToRational(rate) != "24000/1001") << rate;
        if (isMPEG2(builder)) {
            EXPECT_TRUE(mpeg2Rates.count(rate)) << rate;
        }
        // The DVD multiplexer takes the two DVD rates only.
        if (builder == Disc::MPEG2CopiedSound) {
            EXPECT_TRUE(rate == "25" || rate == "29.97") << rate;
        }
    }
    // The heights 480 and 240 belong to the 29.97 fps discs, 576 and 288 to the 25 fps ones.
    static const std::set<std::string> dvdSizes = {"720x480", "720x576", "704x480", "704x576",
                                                   "352x480", "352x576", "352x240", "352x288"};
    for (const std::string& size : valuesOf(profile.videoResolution())) {
        if (size == "keep origin") continue;
        const DNSize frame = DNResolutionToSizeOrUnit(size, {});
        const int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
        EXPECT_TRUE(width > 1 && width % 2 == 0 && height % 2 == 0) << size;
        // Level 3 holds at most 1620 macroblocks, the level these builders write.
        if (writesMPEG4Level3(builder)) {
            // Macroblocks are 16 pixels square and a partial one counts in full, hence the
            // rounding up. 720x576 gives 45 * 36 = 1620 and just passes, as does 854x480 with 54 *
            // 30 = 1620; 1280x720 gives 80 * 45 = 3600 and fails.
            EXPECT_LE(((width + 15) / 16) * ((height + 15) / 16), 1620) << size;
        }
        if (builder == Disc::MPEG2CopiedSound) {
            EXPECT_TRUE(dvdSizes.count(size)) << size;
        }
    }
}

// Shows the match in both directions: each profile's builder must be in the table, and as many
// different builders must be used as the table has names, so none is left over. The counts then
// rule out two profiles on one builder.
TEST(ShippedDVDCatalogue, EveryDiscTableNameIsTheBuilderOfExactlyOneProfile) {
    const std::set<std::string> names = distinctDiscNames();
    ASSERT_EQ(names.size(), 298u);
    for (const std::string& name : names)
        EXPECT_TRUE(builderOfName().count(name)) << name << " is in no group";

    std::map<std::string, int> profilesOfBuilder;
    std::set<std::int32_t> ids;
    for (const auto& profile : shippedDVDProfiles()) {
        ++profilesOfBuilder[profile->argvAssembler()];
        EXPECT_TRUE(names.count(profile->argvAssembler())) << profile->argvAssembler();
        // insert reports false for an identifier already seen, so a repeated GlobalID fails here
        // and prints the number.
        EXPECT_TRUE(ids.insert(profile->GlobalID()).second) << profile->GlobalID();
    }
    EXPECT_EQ(profilesOfBuilder.size(), names.size());
    for (const auto& [name, count] : profilesOfBuilder) {
        EXPECT_EQ(count, 1) << name;
    }
}

TEST(ShippedDVDCatalogue, EveryProfileOffersOnlyWhatItsBuilderHonours) {
    const auto profiles = shippedDVDProfiles();
    // Stops a missing or partly filled folder from passing just because the loop has little to
    // check. The number changes together with the one in the test above.
    ASSERT_EQ(profiles.size(), 298u);
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile->argvAssembler());
        const auto builder = builderOfName().find(profile->argvAssembler());
        ASSERT_NE(builder, builderOfName().end());
        expectOffersWhatItsBuilderHonours(*profile, builder->second);
    }
}

// The fixture read as the disc scanner reads it, without the scanner's cover-art lookup.
std::shared_ptr<DNDVDNode> fixtureNode(const std::string& path) {
    auto structure = NXDVDUtilities::readDVDIFO_device(path, "");
    // Null stands for a disc that could not be read; the test asserts on the node before using it.
    if (!structure || !structure->listOfTitles) return nullptr;
    auto node = std::make_shared<DNDVDNode>();
    for (const auto& title : *structure->listOfTitles) {
        node->appendTitle(title);
        title->setParent(node);
    }
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath(path));
    // Gives the builders a name to form the output file from, as the fixture node gets no other
    // tags here.
    node->nodeInfo()->setOutputName("TINYDVD");
    return node;
}

void expectVector(const DNArgvRecord& record, const DNDVDTitle& title, const std::string& folder,
                  Disc builder, bool firstOfTwoPasses) {
    const std::vector<std::string> arguments = record.arguments();
    ASSERT_FALSE(arguments.empty());
    ASSERT_LT(record.argc, MaxArguNumber);
    for (const std::string& argument : arguments) {
        EXPECT_LT(argument.size(), std::size_t{MaxCharLength});
    }
    // The stream dump and the ISO backup hand the tool its own arguments.
    if (builder != Disc::StreamDump && builder != Disc::ISOBackup) {
        EXPECT_EQ(arguments.front(), "encoder");
    }
    // Holds for the first pass as well: the title must carry the real output path even when the
    // vector itself writes to /dev/null. The added slash keeps a folder whose name merely begins
    // the same from matching.
    EXPECT_TRUE(title.outputName().starts_with(folder + "/")) << title.outputName();
    const std::string written = firstOfTwoPasses ? "/dev/null" : title.outputName();
    // Looks for the path as a whole argument at any position, because the builders that pass their
    // own tool's arguments need not place it after "-o".
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), written), arguments.end())
        << written << " is in the vector";
}

// Runs each profile on each of the three titles from both sources, and twice per title where the
// profile encodes in two passes. One node serves all the profiles of a source, so each vector is
// checked straight after its build, while the title still holds that build's output name.
TEST(ShippedDVDCatalogue, EveryProfileBuildsForEveryTitleOfTheFixtureDVD) {
    const auto profiles = shippedDVDProfiles();
    const std::string output = vantrel::testing::makeTempFolder("dvd-output");
    for (const std::string& source : {dvd_testing::fixtureFolder(), dvd_testing::fixtureImage()}) {
        SCOPED_TRACE(source);
        const auto node = fixtureNode(source);
        ASSERT_TRUE(node);
        ASSERT_EQ(node->titles().size(), 3u);
        for (const auto& profile : profiles) {
            SCOPED_TRACE(profile->argvAssembler());
            const DNArgvAssembler assembler = DNFindQVEncoderArgvAssembler(profile->argvAssembler());
            ASSERT_NE(assembler, nullptr);
            node->setProfile(profile);
            const auto route = builderOfName().find(profile->argvAssembler());
            ASSERT_NE(route, builderOfName().end());
            const Disc builder = route->second;
            for (int index = 0; index < static_cast<int>(node->titles().size()); ++index) {
                SCOPED_TRACE(index);
                for (int pass = 0; pass < (profile->isTwoPassEncode() ? 2 : 1); ++pass) {
                    // A fresh configuration for each pass, so nothing a build leaves in it can
                    // reach the next one.
                    DNEncoderConfig config;
                    config.cpuCores = 2;
                    ASSERT_TRUE(config.setOutputFolder(output));
                    config.twoPass = profile->isTwoPassEncode() ? 1 : 0;
                    config.passIndex = pass;
                    std::snprintf(config.passLogPath, sizeof config.passLogPath, "%s/passlog",
                                  output.c_str());
                    const DNArgvRecordPtr record = assembler(node, index, config);
                    ASSERT_TRUE(record);
                    // Pass 0 alone is not enough to expect /dev/null, since a one-pass encode also
                    // runs as pass 0 and writes the real file.
                    expectVector(*record, *node->titles()[index], output, builder,
                                 config.twoPass && pass == 0);
                }
            }
        }
    }
}

}  // namespace
