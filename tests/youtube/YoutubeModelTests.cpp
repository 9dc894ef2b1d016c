// The online-video data model: the default choice, sizes, cache and file names.
#include <gtest/gtest.h>

#include "youtube/DNYoutubeNode.h"
#include "youtube/DNYoutubeParser.h"

namespace {

// The default size of one byte is for tests in which size plays no part.
DNYoutubeVideoSegmentPtr segment(int resolution, const char* container, double size = 1) {
    auto s = std::make_shared<DNYoutubeVideoSegment>();
    s->setResolution(resolution);
    s->setContainerFormat(container);
    s->setVideoSize(size);
    return s;
}

// The expected value is an index into the segments as listed, not a height.
struct PreferenceCase {
    std::vector<std::pair<int, const char*>> segments;
    const char* format;
    const char* resolution;
    std::size_t expected;
};

class DefaultChoice : public testing::TestWithParam<PreferenceCase> {};

TEST_P(DefaultChoice, FollowsThePreferences) {
    std::vector<DNYoutubeVideoSegmentPtr> segments;
    for (auto [height, container] : GetParam().segments) segments.push_back(segment(height, container));
    EXPECT_EQ(
        DNYoutubeParser::foundBestOneForApplePlatform(segments, GetParam().format, GetParam().resolution),
        GetParam().expected);
}

// With mp4 present, the nearest height of that container wins: 1080P against 360, 480 and 720
// gives index 2. "Highest Definition" takes the tallest. With webm absent, an exact height still
// wins, so 480P gives 1, but 1080P matches nothing and gives 0. The last row expects 0 although
// only entry 1 is mp4: the preference in capitals counts as no match.
INSTANTIATE_TEST_SUITE_P(
    Preferences, DefaultChoice,
    testing::Values(
        PreferenceCase{{{360, "mp4"}, {480, "mp4"}, {720, "mp4"}}, "mp4", "480P", 1},
        PreferenceCase{{{360, "mp4"}, {480, "mp4"}, {720, "mp4"}}, "mp4", "1080P", 2},
        PreferenceCase{{{240, "mp4"}, {720, "mp4"}}, "mp4", "480P", 0},  // equal distance: the earlier
        PreferenceCase{{{240, "mp4"}, {480, "mp4"}}, "webm", "480P", 1},
        PreferenceCase{{{240, "mp4"}, {480, "mp4"}}, "webm", "1080P", 0},
        PreferenceCase{{{240, "webm"}, {720, "mp4"}, {360, "mp4"}}, "mp4", "Highest Definition", 1},
        PreferenceCase{{{480, "MP4"}, {720, "webm"}}, "mp4", "480P", 0},
        PreferenceCase{{{480, "webm"}, {480, "mp4"}}, "MP4", "1080P", 0}));

TEST(VideoSegment, DescriptionGivesHeightAndMebibytes) {
    EXPECT_EQ(segment(720, "mp4", 15 * 1048576.0)->description(), "720P 15.00mb");
}

// The expected size is in mebibytes, and -1 means that no cache size is given.
struct CacheCase {
    int duration;
    double lastSegmentBytes;
    float expected;
};

class PreviewCache : public testing::TestWithParam<CacheCase> {};

// Nothing is selected here, so the last segment's size counts. The first is a single byte, which
// would give a clearly different result.
TEST_P(PreviewCache, IsTwentySecondsOfBytes) {
    auto link = DNYoutubeLinkNode::linkNode();
    link->setDuration(GetParam().duration);
    link->setVideosSegments({segment(360, "mp4", 1), segment(720, "mp4", GetParam().lastSegmentBytes)});
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    EXPECT_NEAR(job->bestCacheSizeForVideo(), GetParam().expected, 0.01);
}

// 100 MiB over 300 seconds gives 6.67 MiB for twenty seconds. 2 MiB over 1200 seconds would give
// 0.033, but 0.0625 is expected, a lower bound on the result. One byte less than 2 MiB gives -1,
// as do a length of 119 seconds and a size of 3e9 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewCache,
                         testing::Values(CacheCase{300, 100 * 1048576.0, 100.0f / 300 * 20},
                                         CacheCase{119, 1e9, -1}, CacheCase{300, 2097151, -1},
                                         CacheCase{1200, 2097152, 0.0625f}, CacheCase{300, 3e9, -1}));

// The selected first segment gives 300 / 300 * 20 = 20 MiB. The last one would give 0.2, so the
// result shows which segment was used.
TEST(PreviewCache, FollowsTheSelectedChoice) {
    auto link = DNYoutubeLinkNode::linkNode();
    link->setDuration(300);
    link->setVideosSegments({segment(720, "mp4", 300 * 1048576.0), segment(360, "mp4", 3 * 1048576.0)});
    // The selection is a flag on the segment itself; the job finds it through the link.
    link->videosSegments()[0]->setIsSelected(true);
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    EXPECT_NEAR(job->bestCacheSizeForVideo(), 20.0f, 0.01);
    EXPECT_NEAR(job->videoSize(), 300.0f, 0.01);
    EXPECT_EQ(job->selectedSgmt(), link->videosSegments()[0]);
}

TEST(JobNames, TitleBecomesAFileNameBase) {
    EXPECT_EQ(DNYoutubeSanitizeTitle("AC/DC live"), "AC_DC live");
    EXPECT_EQ(DNYoutubeSanitizeTitle(""), "video");
    // A long title leaves room for the suffixes and is cut between characters.
    std::string title;
    // Two bytes each in UTF-8, so the title is 400 bytes long and has to be cut.
    for (int i = 0; i < 200; ++i) title += "\xC3\xA9";  // é
    const std::string cut = DNYoutubeSanitizeTitle(title);
    EXPECT_LE(cut.size(), 160u);
    // An odd length would mean that the cut fell inside a two-byte character.
    EXPECT_EQ(cut.size() % 2, 0u);
}

// The same inputs must give the same path, so that a later run finds its partial file. Another
// stream address must give another path, or bytes of two different streams could end up in one
// file.
TEST(JobNames, PartialFilesAreTiedToTheStreamAddress) {
    const auto first = DNYoutubeNode::partialFilePath("/d", "Trip", "mp4", "http://a/480.mp4");
    EXPECT_EQ(first, DNYoutubeNode::partialFilePath("/d", "Trip", "mp4", "http://a/480.mp4"));
    EXPECT_NE(first, DNYoutubeNode::partialFilePath("/d", "Trip", "mp4", "http://a/720.mp4"));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first.rfind("/d/Trip.mp4.", 0), 0u);
}

// A single choice is not taken as selected by itself. Size and segment stay empty until one is
// marked, unlike the cache size, which falls back to the last segment.
TEST(Job, NoSelectionHasNoSizeAndNoSegment) {
    auto link = DNYoutubeLinkNode::linkNode();
    link->setVideosSegments({segment(360, "mp4", 1048576)});
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    EXPECT_FALSE(job->selectedSgmt());
    EXPECT_EQ(job->videoSize(), 0.0f);
}

}  // namespace
