// The group row's strip with real thumbnail jobs: fixture videos merged into a group fill the
// strip as their frames arrive through the general converter engine, and a member whose file is
// deleted before its job runs gets the placeholder while the others stay, with no timer left.
#include <gtest/gtest.h>

#include <filesystem>

#include "GroupRowTestSupport.h"
#include "KitTestSupport.h"
#include "assistants/DNCaptureController.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using namespace platform;
using namespace medialisttest;

namespace {

constexpr double kJobTimeoutSeconds = 60;

// A copy of a fixture video in a fresh folder, which the test may delete.
std::string copyOfFixture(const std::string& name, const std::string& as) {
    static const bool made = [] {
        vantrel::testing::runFixtureScript(GROUP_FIXTURE_SCRIPT, std::string("'") + GROUP_FIXTURE_DIR + "'");
        return true;
    }();
    (void)made;
    const std::string folder = vantrel::testing::makeTempFolder("group");
    const std::string path = folder + "/" + as;
    std::filesystem::copy_file(std::string(GROUP_FIXTURE_DIR) + "/" + name, path);
    return path;
}

// Installs the process's thumbnail queue for the test and takes it away after the last job.
struct ThumbnailQueue {
    ThumbnailQueue() { DNCaptureController::installThumbnailQueue(); }
    ~ThumbnailQueue() {
        DNCaptureController::shareCaptureQueue().waitUntilAllJobsAreFinished();
        kittest::pump();
        DNFileNode::setThumbnailQueue(nullptr);
    }
};

// Three fixture videos listed, read without thumbnails, merged into one group.
struct MergedFixtures {
    explicit MergedFixtures(GroupRowFixture& r) {
        for (const auto& [fixture, as] :
             {std::pair{"h264-aac.mp4", "dawn.mp4"}, std::pair{"mpeg4-mp3.avi", "noon.avi"},
              std::pair{"wide.mp4", "dusk.mp4"}}) {
            auto file = DNFileNode::fileNodeWithFile(copyOfFixture(fixture, as), false);
            EXPECT_TRUE(file) << fixture;
            if (file) files.push_back(file);
        }
        r.f.s.add(NXMediaTableView::NodeArray(files.begin(), files.end()));
        r.f.s.list->mergeMovieNodes(NXMediaTableView::NodeArray(files.begin(), files.end()));
        row = r.groupRow(r.f.listed().front());
    }
    std::vector<std::shared_ptr<DNFileNode>> files;
    std::shared_ptr<DNGroupCell> row;
};

bool everyMemberHasAThumbnail(const std::vector<std::shared_ptr<DNFileNode>>& files) {
    for (const auto& file : files)
        if (!file->thumbnail()) return false;
    return true;
}

bool isPlaceholder(const std::shared_ptr<DNImage>& thumbnail) {
    return thumbnail && thumbnail->size() == Size(DNCaptureController::kPlaceholderWidth,
                                                  DNCaptureController::kPlaceholderHeight);
}

// The strip shows the member's thumbnail made twice as tall as an item, in its proportions.
void expectStripShows(const DNGroupCell& row, std::size_t index, const DNImage& thumbnail) {
    const Size shown = Image::fromData(row.iconsContainer()->content()[index].imageData).size();
    EXPECT_EQ(shown.height, 2 * row.iconsContainer()->itemSize().height);
    EXPECT_NEAR(shown.width / shown.height, thumbnail.size().width / thumbnail.size().height, 0.02);
}

}  // namespace

TEST(GroupRowThumbnailJobs, TheStripFillsInAsTheFramesOfTheMembersArrive) {
    GroupRowFixture r;
    ThumbnailQueue queue;
    MergedFixtures merged(r);
    ASSERT_EQ(merged.files.size(), 3u);
    ASSERT_TRUE(merged.row);
    kittest::pump();
    EXPECT_TRUE(merged.row->iconsContainer()->content().empty());

    for (const auto& file : merged.files) file->fetchThumbnail();
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return stripMembers(*merged.row).size() == 3; }, kJobTimeoutSeconds));
    EXPECT_EQ(stripMembers(*merged.row), memberIDs(merged.files));
    for (std::size_t i = 0; i < merged.files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(isPlaceholder(merged.files[i]->thumbnail()))
            << "a frame of the video, not the placeholder";
        expectStripShows(*merged.row, i, *merged.files[i]->thumbnail());
    }
    EXPECT_EQ(merged.row->previewIcons()[1].name, "noon.avi");
    EXPECT_EQ(timersLeftAfterAWhile(r.f.clock), 0u);
}

TEST(GroupRowThumbnailJobs, AMemberDeletedBeforeItsJobGetsThePlaceholderAndTheOthersStay) {
    GroupRowFixture r;
    ThumbnailQueue queue;
    MergedFixtures merged(r);
    ASSERT_EQ(merged.files.size(), 3u);
    ASSERT_TRUE(merged.row);

    std::filesystem::remove(merged.files[1]->path());
    for (const auto& file : merged.files) file->fetchThumbnail();
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return everyMemberHasAThumbnail(merged.files); }, kJobTimeoutSeconds));
    kittest::pump();

    EXPECT_EQ(stripMembers(*merged.row), memberIDs(merged.files));
    EXPECT_FALSE(isPlaceholder(merged.files[0]->thumbnail()));
    EXPECT_TRUE(isPlaceholder(merged.files[1]->thumbnail())) << "the deleted file's job failed";
    EXPECT_FALSE(isPlaceholder(merged.files[2]->thumbnail()));
    for (std::size_t i = 0; i < merged.files.size(); ++i)
        expectStripShows(*merged.row, i, *merged.files[i]->thumbnail());
    EXPECT_EQ(timersLeftAfterAWhile(r.f.clock), 0u) << "nothing keeps trying";
}
