/*
 * Checks how several file nodes are joined into a group and what the group then answers on their
 * behalf. Building the group changes its members too: they get a new media type, a parent and a
 * new type for their row's cell. The group takes its path and names from the first member, derives
 * its channel limit from the members' chosen audio tracks and sets the bitrate on its own profile.
 * The profile test works on the shared profile manager and must clear its record afterwards.
 */
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNFileGroupNode.h"

namespace {

using model_testing::nodeWithTracks;

// Keeps the last type it was told, so a test can see that grouping reached the view of a member.
class TypeRecordingCell : public DNNodeCellProtocol {
public:
    float frameMaxY() const override { return 0; }
    void setType(std::int32_t type) override { type_ = type; }
    std::int32_t type_ = 0;
};

TEST(FileGroupNodeTest, AGroupTakesItsFirstFilesPathAndNamesAndAdoptsItsMembers) {
    auto first = nodeWithTracks(640, 480, 10, {{"English", 6}});
    first->setPath("/clips/Beach day.mp4");
    auto second = nodeWithTracks(640, 480, 10, {{"English", 2}});
    second->setPath("/clips/Evening.mov");
    auto cell = std::make_shared<TypeRecordingCell>();
    // The cell has to be attached before the group is made, since its type is expected to change
    // during the grouping.
    second->setDataView(cell);

    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    EXPECT_EQ(group->mediaType(), NXMediaTypeFileGroup);
    EXPECT_TRUE(group->isGroupNode());
    EXPECT_FALSE(group->isExactlyFileNode());
    EXPECT_EQ(group->path(), "/clips/Beach day.mp4");
    EXPECT_EQ(group->nodeInfo()->displayName(), "Beach day");
    EXPECT_EQ(group->nodeInfo()->outputName(), "Beach day");
    EXPECT_EQ(group->nodeInfo()->artist(), "Vantrel");
    EXPECT_EQ(group->outputName(), "Beach day");
    ASSERT_EQ(group->children().size(), 2u);
    for (const auto& member : {first, second}) {
        EXPECT_EQ(member->mediaType(), NXMediaTypeGroupedFile);
        EXPECT_EQ(member->parent(), group);
    }
    EXPECT_EQ(cell->type_, 1);
    EXPECT_TRUE(group->videoTracks().empty());
    // The members have 6 and 2 channels, and the group answers with the smaller number.
    EXPECT_EQ(group->audioChannelOfSelectTrack(), 2);
}

TEST(FileGroupNodeTest, ChannelLimitIgnoresMembersWithoutAChosenAudioTrack) {
    auto silent = nodeWithTracks(640, 480, 10);
    auto muted = nodeWithTracks(640, 480, 10, {{"English", 2}});
    muted->setting()->setAudioIndex(-1);
    auto beyond = nodeWithTracks(640, 480, 10, {{"English", 1}});
    // Index 3 points past the single track, so this member counts as having no chosen track, like
    // the muted one.
    beyond->setting()->setAudioIndex(3);
    // With no usable track in the group the answer is 100, a limit no member here lowers.
    EXPECT_EQ(DNFileGroupNode::fileGroupNodeWithNodes({silent, muted, beyond})->audioChannelOfSelectTrack(),
              100);

    auto six = nodeWithTracks(640, 480, 10, {{"English", 6}});
    // The muted member's 2 channels are left out, so the 6 of the other stands.
    EXPECT_EQ(DNFileGroupNode::fileGroupNodeWithNodes({six, muted})->audioChannelOfSelectTrack(), 6);
}

TEST(FileGroupNodeTest, AGroupsBitrateIsItsProfilesMiddlePhaseWhateverItsMembersSizes) {
    auto& manager = DNProfileManager::profileManager();
    auto recorded = model_testing::adviceProfile("1280x720", 100, 20000);
    recorded->videoQuality()->setCurrentValue("800");
    manager.recordCurrentUsingProfile(recorded, DNProfileTypeVideo);

    auto group = DNFileGroupNode::fileGroupNodeWithNodes(
        {nodeWithTracks(1920, 1080, 10), nodeWithTracks(320, 240, 10)});
    ASSERT_NE(group->profile(), nullptr);
    EXPECT_EQ(group->profile()->videoQuality()->currentValue(), "1000");
    // The recorded profile still says 800 while the group's says 1000, so the group must work on a
    // copy of it.
    EXPECT_EQ(manager.lastProfileOfType(DNProfileTypeVideo)->videoQuality()->currentValue(), "800");
    // The manager outlives the test; clearing the record keeps this profile away from nodes made
    // later.
    manager.recordCurrentUsingProfile(nullptr, DNProfileTypeVideo);
}

}  // namespace
