// Joining downloaded parts and merging picture and sound: a failure keeps what was downloaded and
// leaves nothing that looks finished.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <any>
#include <csignal>

#include "YoutubeTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeStreamFiles.h"
#include "youtube/NXStreamMergeOperation.h"

namespace {

// Sorted because a directory listing has no guaranteed order, while the tests compare whole lists.
// A folder that cannot be read gives an empty list, the same as an empty folder.
std::vector<std::string> filesIn(const std::string& folder) {
    auto names = platform::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StreamParts, JoinInOrderAndGoAway) {
    const std::string folder = vantrel::testing::makeTempFolder("join");
    const auto a = vantrel::testing::writeFile(folder + "/a.part", "first,");
    const auto b = vantrel::testing::writeFile(folder + "/b.part", "second");
    // The join returns an optional message: empty means success, and a value says what failed.
    EXPECT_FALSE(DNYoutubeJoinStreamParts({a, b}, folder + "/video.ts"));
    EXPECT_EQ(vantrel::testing::readFile(folder + "/video.ts"), "first,second");
    // Comparing the whole folder shows two things at once: the parts are gone and no temporary
    // file stayed behind.
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"video.ts"});
}

// The parts hold 8000 bytes each and the limit is 10000. The first part fits, and the second
// crosses the limit after 2000 bytes, so the failure comes when a partly written output already
// exists and has to be removed.
TEST(StreamParts, AFullDiskLeavesNoFileAndKeepsTheParts) {
    const std::string folder = vantrel::testing::makeTempFolder("full");
    const auto a = vantrel::testing::writeFile(folder + "/a.part", std::string(8000, 'a'));
    const auto b = vantrel::testing::writeFile(folder + "/b.part", std::string(8000, 'b'));
    // A limit on file sizes fails the writes past it, as a full disk does.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Passing the limit raises this signal, whose default action kills the process. When it is
    // ignored, the write returns an error that the join can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    rlimit small = before;
    small.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto failure = DNYoutubeJoinStreamParts({a, b}, folder + "/video.ts");
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler belong to the whole process, so both are restored before the first
    // assertion that could leave the test early.
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("cannot be written"), std::string::npos) << *failure;
    EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"a.part", "b.part"}));
}

struct MergeCase {
    const char* name;
    bool videoPresent, audioPresent;
    const char* says;
};

class StreamMergeFailure : public testing::TestWithParam<MergeCase> {};

// Whatever input is wrong, the merge must return false, give a reason, post one notification,
// create no destination and leave the inputs in place.
TEST_P(StreamMergeFailure, KeepsTheStreamsAndReports) {
    const std::string folder = vantrel::testing::makeTempFolder("merge");
    const std::string video = folder + "/T[VideoStream].mp4", audio = folder + "/T[AudioStream].data";
    if (GetParam().videoPresent)
        platform::FileManager::copyItem(youtubetest::mediaFolder() + "/clip.mp4", video);
    // This file exists but holds no media, so the row with both files gets past the check for
    // missing ones and fails in the joining itself.
    if (GetParam().audioPresent) vantrel::testing::writeFile(audio, "<html>not sound</html>");
    std::vector<std::map<std::string, std::any>> posted;
    // The observer writes into a local vector through a reference, so it must not outlive this
    // test.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        Youtube_StreamMergeDoneNotification, nullptr,
        [&](const platform::Notification& n) { posted.push_back(n.userInfo); });
    NXStreamMergeOperation merge;
    merge.setVideoStreamFile(video);
    merge.setAudioStreamFile(audio);
    merge.setDestFile(folder + "/T.mp4");
    EXPECT_FALSE(merge.start());
    // Removed right after start, before any ASSERT can return. The notification therefore has to
    // arrive before start returns, or the count below would be zero.
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_NE(merge.failureReason().find(GetParam().says), std::string::npos) << merge.failureReason();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(posted[0]["dest"]), folder + "/T.mp4");
    EXPECT_FALSE(std::any_cast<bool>(posted[0]["succeeded"]));
    EXPECT_FALSE(platform::FileManager::fileExists(folder + "/T.mp4"));
    // Each flag counts as 0 or 1, so two present inputs must leave exactly two files: nothing
    // deleted and no temporary output added.
    EXPECT_EQ(filesIn(folder).size(),
              std::size_t(GetParam().videoPresent) + std::size_t(GetParam().audioPresent));
}

INSTANTIATE_TEST_SUITE_P(Inputs, StreamMergeFailure,
                         testing::Values(MergeCase{"no_sound", true, false, "missing"},
                                         MergeCase{"no_picture", false, true, "missing"},
                                         MergeCase{"sound_is_no_media", true, true, "could not be joined"}),
                         [](const testing::TestParamInfo<MergeCase>& info) {
                             // The name becomes part of the test's name, where googletest allows
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
