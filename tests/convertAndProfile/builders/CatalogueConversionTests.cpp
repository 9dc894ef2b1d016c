// File groups of two clips converted the way the conversion manager does it (each member with the
// group's profile, then the join), through a builder of each family, give the file the profile
// promises.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/ProfilePromise.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using catalogue_test::expectProfilePromise;

namespace {

std::shared_ptr<DNFileNode> clipNode(const std::string& path, float duration,
                                     const std::shared_ptr<DNProfile>& profile) {
    auto node = fileNode(path, 160, 120, duration);
    node->audioTracks()[0]->setDuration(duration);
    node->setProfile(profile);
    return node;
}

}  // namespace

// A group of a 1 s and a 2 s clip, as the conversion manager runs it: each member converted
// with the group's profile into a folder of their own, then the members' outputs joined.
class CatalogueGroupConversion : public ::testing::TestWithParam<std::string> {};

TEST_P(CatalogueGroupConversion, TwoFilesJoinIntoTheFileTheProfilePromises) {
    auto profile = shippedProfile(GetParam());
    ASSERT_FALSE(profile->argvAssembler().empty()) << "no shipped profile " << GetParam();
    DNArgvAssembler builder = DNFindArgvAssembler(profile->argvAssembler());
    ASSERT_NE(builder, nullptr);
    const std::string members = vantrel::testing::makeTempFolder("members");
    const std::string folder = vantrel::testing::makeTempFolder("out");

    auto first = clipNode(dazuruziv::testing::media("clip-1s.mp4"), 1, profile);
    auto second = clipNode(dazuruziv::testing::media("clip2.mp4"), 2, profile);
    for (const auto& member : {first, second}) {
        member->setting()->setAutoExpandToProfile(true);
        DNArgvRecordPtr record = builder(member, 0, config(members));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    }
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(profile);
    group->nodeInfo()->setOutputName("Joined");
    DNArgvRecordPtr join = builder(group, 0, config(folder));
    ASSERT_NE(join, nullptr);
    EXPECT_EQ(join->runLength, 3);
    ASSERT_EQ(runOnEngine(*join), 0) << ::testing::PrintToString(join->arguments());
    EXPECT_EQ(group->outputName().rfind(folder + "/Joined.", 0), 0u) << group->outputName();
    expectProfilePromise(*profile, group->outputName(), {160, 120}, 3.0);
}

// A builder of each family: MPEG-4 and WMV, AVI and MP4 with MP3, MPEG-1 and MPEG-2, DVD-Video,
// and the audio-only formats.
INSTANTIATE_TEST_SUITE_P(Families, CatalogueGroupConversion,
                         ::testing::Values("MP4_MPEG4_profile", "WMV_profile", "AVI_profile",
                                           "MP4_MP3_profile", "MPEG2_profile", "MPEG1_profile",
                                           "DVD_PAL_profile", "AAC_profile", "AC3_profile", "AIFF_profile"),
                         [](const auto& info) { return info.param; });
