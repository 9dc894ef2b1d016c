/*
 * Checks the tag record of a file node and the controller that edits it through text fields. An
 * edit runs in a fixed order: the controller gets a node, fills its fields from the node's record,
 * the test overwrites fields as a user would by typing, and a button handler ends the edit.
 * Redraws and the apply-to-all request travel through the default notification center, so the
 * tests observe it and remove their observers before the captured locals go away.
 */
#include <gtest/gtest.h>

#include <any>

#include "ModelTestSupport.h"
#include "model/DNNodeTagController.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using model_testing::adviceProfile;

// Replaces the suffix that adviceProfile sets, and stores the output name exactly as given, so any
// suffix seen later comes from the controller.
std::shared_ptr<DNFileNode> taggedNode(const std::string& outputName, const std::string& suffix) {
    auto node = std::make_shared<DNFileNode>();
    auto profile = adviceProfile("640x480", 100, 8000);
    profile->setFileNameSuffix(suffix);
    node->setProfile(profile);
    node->nodeInfo()->setOutputName(outputName);
    return node;
}

// Changing the copy's genre must leave the original alone, while the untouched output name shows
// that values were carried over.
TEST(NodeInfoTest, CopyIsIndependent) {
    DNNodeInfo info;
    info.setGenre("Video");
    info.setOutputName("clip");
    auto copy = info.copy();
    copy->setGenre("Movie");
    EXPECT_EQ(info.genre(), "Video");
    EXPECT_EQ(copy->outputName(), "clip");
}

TEST(NodeTagControllerTest, OutputNameShowsAndStoresTheProfileSuffix) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* typed;
        const char* result;
    } cases[] = {
        {"clip", "clip.mp4", "holiday", "holiday.mp4"},
        {"clip", "clip.mp4", "holiday.MP4", "holiday.MP4"},
        {"clip", "clip.mp4", "holiday.avi", "holiday.avi.mp4"},
        {"clip.mov", "clip.mp4", "clip.mp4", "clip.mp4"},
        // The seconds of a recording's time are no extension: two recordings of one minute keep
        // their own names.
        {"Recording at PM 02.23.06", "Recording at PM 02.23.06.mp4", "Recording at PM 02.23.06.mp4",
         "Recording at PM 02.23.06.mp4"},
    };
    for (const auto& c : cases) {
        auto node = taggedNode(c.stored, "mp4");
        DNNodeTagController controller;
        controller.setMediaNode(node);
        controller.configTextFieldWithNodeInfo();
        EXPECT_EQ(controller.fields().outputname, c.shown) << c.stored;
        controller.fields().outputname = c.typed;
        controller.onDone();
        EXPECT_EQ(node->nodeInfo()->outputName(), c.result) << c.typed;
    }
}

TEST(NodeTagControllerTest, DoneWritesTypedTagsAndAsksForARedrawWhileCancelWritesNothing) {
    auto node = taggedNode("clip", "mp4");
    node->nodeInfo()->setDisplayName("Old title");
    int redraws = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXMediaTableViewRefreshAllCells, nullptr, [&](const platform::Notification&) { ++redraws; });

    DNNodeTagController controller;
    controller.setMediaNode(node);
    controller.configTextFieldWithNodeInfo();
    EXPECT_EQ(controller.fields().artist, "");
    controller.fields().name = "New title";
    controller.onCancel();
    EXPECT_EQ(node->nodeInfo()->displayName(), "Old title");
    EXPECT_EQ(redraws, 0);

    // Cancel leaves the fields as typed, so Done can still write the new title without filling
    // them again.
    controller.onDone();
    EXPECT_EQ(node->nodeInfo()->displayName(), "New title");
    EXPECT_EQ(node->nodeInfo()->artist(), "");
    EXPECT_EQ(redraws, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(NodeTagControllerTest, ApplyToAllGivesEveryNodeTheTagsButNotTheOutputName) {
    std::vector<std::shared_ptr<DNFileNode>> list{taggedNode("first", "mp4"), taggedNode("second", "mp4"),
                                                  taggedNode("third", "mp4")};
    // What the main window does with the notification.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DNNotificationApplytoAllNodeInfo, nullptr, [&](const platform::Notification& n) {
            // The cast names the exact type held in the notification; any other type would throw
            // std::bad_any_cast.
            auto info = std::any_cast<std::shared_ptr<DNNodeInfo>>(n.object);
            for (auto& node : list) node->setNodeInfoOfSelectTrack(info);
        });

    DNNodeTagController controller;
    // The middle node is the edited one, so a name leaking to a neighbour on either side would
    // show.
    controller.setMediaNode(list[1]);
    controller.configTextFieldWithNodeInfo();
    // The values go in as output name, display name, artist, comments and genre, as the checks
    // below confirm.
    controller.fields() = {"renamed", "Trip", "Ann", "summer", "Travel"};
    controller.onApple2All();
    // The observer goes right after the call, so the test counts on the notification being
    // delivered before onApple2All returns.
    platform::NotificationCenter::defaultCenter().removeObserver(token);

    const char* names[] = {"first", "renamed.mp4", "third"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& info = *list[i]->nodeInfo();
        EXPECT_EQ(info.outputName(), names[i]);
        EXPECT_EQ(info.displayName(), "Trip");
        EXPECT_EQ(info.artist(), "Ann");
        EXPECT_EQ(info.comments(), "summer");
        EXPECT_EQ(info.genre(), "Travel");
    }
}

}  // namespace
