/*
 * Checks the nodes of the media tree and the index pairs that address them, through their public
 * calls alone. Node numbers come from one source shared by the whole process, so the tests compare
 * them with each other or with a lower bound, not with fixed values. Where a test needs a tree it
 * links the nodes by hand. The layout test swaps fake cells in and out of one small group and
 * reads the resulting lower edge after each change.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "model/NXBasicMediaNode.h"
#include "model/NXMediaPath.h"

namespace {

// Stands in for a table cell with a fixed frame: its lower edge is y plus height, so a cell at 10
// with height 40 ends at 50.
class FakeCell : public DNNodeCellProtocol {
public:
    FakeCell(float y, float height) : y_(y), height_(height) {}
    float frameMaxY() const override { return y_ + height_; }

private:
    float y_;
    float height_;
};

// The step of exactly one holds only while no other thread makes a node between the two calls.
TEST(MediaNodeTest, NodeNumbersFollowEachOtherAndFreshNodesHaveTheirCreationValues) {
    auto first = NXBasicMediaNode::mediaNode();
    auto second = NXBasicMediaNode::mediaNode();
    EXPECT_GT(first->nodeID(), 1000);
    EXPECT_EQ(second->nodeID(), first->nodeID() + 1);
    EXPECT_EQ(first->mediaType(), NXMediaTypeFile);
    EXPECT_EQ(first->rootSplitedID(), -1);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(first->children().empty());
    EXPECT_EQ(first->parent(), nullptr);
}

TEST(MediaNodeTest, NodesMadeOnManyThreadsGetDistinctNumbers) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // The outer vector gets its full size up front and each thread appends to its own inner
    // vector, so the threads need no lock here.
    std::vector<std::vector<std::int32_t>> numbers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&numbers, t] {
            for (int i = 0; i < kEach; ++i) numbers[t].push_back(NXBasicMediaNode::mediaNode()->nodeID());
        });
    }
    for (auto& thread : threads) thread.join();
    // A set drops duplicates, so one repeated number would leave fewer than the 4 * 500 = 2000
    // entries expected.
    std::set<std::int32_t> distinct;
    for (const auto& list : numbers) distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(MediaNodeTest, ChildAtIndexAnswersOnlyExistingChildrenAndTheParentIsNotOwned) {
    auto parent = NXBasicMediaNode::mediaNode();
    EXPECT_EQ(parent->childAtIndex(0), nullptr);
    auto child = NXBasicMediaNode::mediaNode();
    // The link up and the link down are set separately; setParent alone is not relied on to fill
    // the children list.
    child->setParent(parent);
    parent->children().push_back(child);
    EXPECT_EQ(parent->childAtIndex(0), child);
    EXPECT_EQ(parent->childAtIndex(-1), nullptr);
    EXPECT_EQ(parent->childAtIndex(1), nullptr);
    EXPECT_EQ(child->parent(), parent);
    // This drops the test's only strong reference to the parent. A child that owned its parent
    // would keep it alive, and parent() would not turn null.
    parent.reset();
    EXPECT_EQ(child->parent(), nullptr);
}

TEST(MediaNodeTest, OnlyDiscsAndFileGroupsAreGroupNodes) {
    auto node = NXBasicMediaNode::mediaNode();
    for (std::int32_t type = 0; type <= 6; ++type) {
        node->setMediaType(type);
        EXPECT_EQ(node->isGroupNode(), type == NXMediaTypeDVD || type == NXMediaTypeFileGroup) << type;
    }
}

TEST(MediaNodeTest, CellMaxYFollowsTheCellThatClosesTheBlock) {
    auto group = NXBasicMediaNode::mediaNode();
    EXPECT_EQ(group->cellMaxYValueWithChildren(), 0.0f);
    group->setDataView(std::make_shared<FakeCell>(10, 40));
    EXPECT_EQ(group->cellMaxYValueWithChildren(), 50.0f);

    auto child = NXBasicMediaNode::mediaNode();
    child->setDataView(std::make_shared<FakeCell>(50, 30));
    group->children().push_back(child);
    // With its children shown, the block ends at the child's cell: 50 + 30 = 80. Hidden children
    // do not count, which brings back the group's own 10 + 40 = 50.
    EXPECT_EQ(group->cellMaxYValueWithChildren(), 80.0f);
    group->setHiddenChildren(true);
    EXPECT_EQ(group->cellMaxYValueWithChildren(), 50.0f);

    group->setHiddenChildren(false);
    // A shown child without a cell gives 0; the result does not fall back to the group's own 50.
    child->setDataView(nullptr);
    EXPECT_EQ(group->cellMaxYValueWithChildren(), 0.0f);
}

TEST(MediaNodeTest, PlayingChangesReachObservers) {
    auto node = NXBasicMediaNode::mediaNode();
    int told = 0;
    node->addObserver("isPlaying", [&](const std::string&) { ++told; });
    node->setIsPlaying(true);
    EXPECT_TRUE(node->isPlaying());
    EXPECT_EQ(told, 1);
}

TEST(MediaPathTest, FreshAndMadePathsDescribeTheirIndexes) {
    NXMediaPath fresh;
    EXPECT_EQ(fresh.mainIndex(), -1);
    EXPECT_EQ(fresh.childIndex(), -1);
    // Only the tail of the text is compared, so whatever precedes the indexes may vary.
    EXPECT_NE(fresh.description().find(", main:-1,child:-1."), std::string::npos) << fresh.description();

    auto made = NXMediaPath::nodePathWithMainIndex_childIndex(3, 0);
    EXPECT_EQ(made->mainIndex(), 3);
    EXPECT_EQ(made->childIndex(), 0);
    EXPECT_NE(made->description().find(", main:3,child:0."), std::string::npos);
}

}  // namespace
