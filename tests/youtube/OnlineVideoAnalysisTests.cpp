// Analysis of addresses through the built onlinevideo library and our HTTP client, against media
// served by a loopback server: what each kind of address gives, and clear failures.
#include <gtest/gtest.h>

#include <thread>

#include "YoutubeTestSupport.h"
#include "onlinevideo.h"
#include "platform/foundation/DynamicLibrary.h"
#include "youtube/DNYoutubeParser.h"

using youtubetest::analyse;
using youtubetest::mediaURL;

namespace {

// The length check comes first because subtracting a longer tail's size would wrap around, and
// compare would then throw for a position past the end. An empty tail matches every text, so an
// expected value of "" checks nothing here.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What one entry of the link's video list must hold. The parts count is the number of addresses
// for that one choice, so a fragmented stream counts its init segment too: one init segment and
// two media segments make 3.
struct Choice {
    int resolution;
    const char* container;
    const char* codec;
    std::size_t parts;
    const char* firstPart;  // the end of its first address
};

// One row of the table. The choices must stand in the order in which the analysis lists them,
// because the test compares them place by place. The two audio fields go together: with zero parts
// the first address is not looked at.
struct AddressCase {
    const char* path;
    const char* title;
    const char* cover;  // the end of the first cover's address, or "" for none
    std::vector<Choice> choices;
    std::size_t audioParts;  // 0: the picture carries the sound
    const char* firstAudioPart;
    // A zero-based index into the choices. The DASH row offers 120 and 240 lines in mp4, and 240
    // is nearer to 480, so it expects 1. The HLS row has the same heights but in ts, which does
    // not match the preferred container, and expects 0.
    std::size_t defaultChoice;  // with the preferences mp4 and 480P
};

class AddressAnalysis : public testing::TestWithParam<AddressCase> {};

// Runs one address through the whole analysis and compares the resulting link with the row. Checks
// that later lines depend on are ASSERTs, which end the test at once; the rest are EXPECTs, so one
// run can show several differences.
TEST_P(AddressAnalysis, GivesTheStreamsAndDefaultChoice) {
    const AddressCase& c = GetParam();
    const auto outcome = analyse(mediaURL(c.path));
    // Must stop the test here: the next line dereferences the link, which is empty after a failed
    // analysis.
    ASSERT_TRUE(outcome.link) << outcome.failure;
    const auto& link = *outcome.link;
    EXPECT_EQ(link.title(), c.title);
    // The length is not part of the row, so every fixture added to the table has to last two
    // seconds.
    EXPECT_EQ(link.duration(), 2);
    // The list has two places even when the address has no cover; a cover that was not found is an
    // empty string, not a shorter list.
    ASSERT_EQ(link.covers().size(), 2u);
    // An empty expectation needs its own exact comparison, since endsWith would accept any cover
    // address for it.
    if (*c.cover == '\0') {
        EXPECT_EQ(link.covers()[0], "");
    } else {
        EXPECT_TRUE(endsWith(link.covers()[0], c.cover)) << link.covers()[0];
    }
    // The loop below indexes the link's list by the row's count, so a different length has to end
    // the test before it.
    ASSERT_EQ(link.videosSegments().size(), c.choices.size());
    for (std::size_t i = 0; i < c.choices.size(); ++i) {
        const auto& segment = *link.videosSegments()[i];
        // Adds the index of the choice to each failure message inside the loop, which would
        // otherwise look alike for all choices.
        SCOPED_TRACE(i);
        EXPECT_EQ(segment.resolution(), c.choices[i].resolution);
        EXPECT_EQ(segment.containerFormat(), c.choices[i].container);
        EXPECT_EQ(segment.videoFormat(), c.choices[i].codec);
        ASSERT_EQ(segment.videoURLCount(), c.choices[i].parts);
        EXPECT_TRUE(endsWith(segment.videoURLs()[0], c.choices[i].firstPart)) << segment.videoURLs()[0];
        // Each choice must be at least one byte larger than the separate sound, as a size covering
        // both picture and sound is.
        EXPECT_GE(segment.videoSize(), link.audioStreamSize() + 1);
        // The analysis marks nothing as selected. The default is worked out separately, as an
        // index, at the end of this test.
        EXPECT_FALSE(segment.isSelected());
    }
    // With zero expected parts this demands an empty list, so the first address may only be read
    // inside the condition below.
    ASSERT_EQ(link.biggestSizeOfAudioStream().size(), c.audioParts);
    if (c.audioParts > 0) {
        EXPECT_TRUE(endsWith(link.biggestSizeOfAudioStream()[0], c.firstAudioPart));
        EXPECT_GT(link.audioStreamSize(), 0);
    }
    EXPECT_EQ(DNYoutubeParser::foundBestOneForApplePlatform(link.videosSegments(), "mp4", "480P"),
              c.defaultChoice);
}

// The runs under a decimal-comma locale (tests/CMakeLists.txt) name rows by their place here.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, AddressAnalysis,
    testing::Values(
        AddressCase{"clip.mp4", "clip", "", {{120, "mp4", "h264", 1, "/media/clip.mp4"}}, 0, "", 0},
        AddressCase{"pages/video.html",
                    "Trip & more / day one",
                    "/media/cover.png",
                    {{120, "mp4", "h264", 1, "/media/clip.mp4"}},
                    0,
                    "",
                    0},
        // Segments in order, picture in MPEG-TS; the sound in fragmented MP4, its init segment first.
        AddressCase{
            "hls/master.m3u8",
            "master",
            "",
            {{120, "ts", "h264", 2, "/media/hls/v120-0.ts"}, {240, "ts", "h264", 2, "/media/hls/v240-0.ts"}},
            4,
            "/media/hls/audio-init.mp4",
            0},
        // Picture and sound together in fragmented MP4: the init segment comes first.
        AddressCase{"hls-fmp4/video.m3u8", "video", "", {{120, "mp4", "h264", 3, "/media/hls-fmp4/init.mp4"}}, 0, "", 0},
        // Segments of fractions of a second, which add up to the length and size.
        AddressCase{"hls-fraction/video.m3u8", "video", "", {{120, "ts", "h264", 4, "/media/hls-fraction/part-0.ts"}}, 0, "", 0},
        AddressCase{"dash/manifest.mpd",
                    "manifest",
                    "",
                    {{120, "mp4", "h264", 3, "/media/dash/init-stream0.m4s"},
                     {240, "mp4", "h264", 3, "/media/dash/init-stream1.m4s"}},
                    3,
                    "/media/dash/init-stream2.m4s",
                    1},
        AddressCase{"dash-fixed/manifest.mpd",
                    "manifest",
                    "",
                    {{120, "mp4", "h264", 3, "/media/dash-fixed/init-stream0.m4s"}},
                    3,
                    "/media/dash-fixed/init-stream1.m4s",
                    0},
        // The Open Graph video is the DASH manifest; title and cover come from the page.
        AddressCase{"pages/og.html",
                    "Harbour tour",
                    "/media/cover.png",
                    {{120, "mp4", "h264", 3, "/media/dash/init-stream0.m4s"},
                     {240, "mp4", "h264", 3, "/media/dash/init-stream1.m4s"}},
                    3,
                    "/media/dash/init-stream2.m4s",
                    1}));

// The second field is a piece of the message, not the whole of it. A short piece accepts more: "no
// video" would also be found in "no video on the page".
struct FailureCase {
    const char* path;
    const char* says;
};

class AddressFailure : public testing::TestWithParam<FailureCase> {};

// Besides the missing link and the message, this requires the try-again flag to stay off:
// repeating the analysis is not offered as a remedy for these addresses.
TEST_P(AddressFailure, GivesNoLinkAndSaysWhy) {
    const auto outcome = analyse(mediaURL(GetParam().path));
    EXPECT_FALSE(outcome.link);
    EXPECT_FALSE(outcome.tryAgain);
    EXPECT_NE(outcome.failure.find(GetParam().says), std::string::npos) << outcome.failure;
}

// Live, encrypted, damaged and overlong playlists appear once as HLS and once as DASH with the
// same expected words, so both kinds of manifest must report a cause alike.
INSTANTIATE_TEST_SUITE_P(Fixtures, AddressFailure,
                         testing::Values(FailureCase{"missing.mp4", "answered 404"},
                                         FailureCase{"pages/none.html", "no video on the page"},
                                         FailureCase{"pages/damaged.m3u8", "damaged"},
                                         FailureCase{"pages/damaged.mpd", "damaged"},
                                         FailureCase{"cover.png", "no video"},
                                         FailureCase{"live/live.m3u8", "live stream"},
                                         FailureCase{"live/live.mpd", "live stream"},
                                         FailureCase{"locked/locked.m3u8", "encrypted"},
                                         FailureCase{"locked/locked.mpd", "encrypted"},
                                         // Cut short, these would download short.
                                         FailureCase{"long/long.m3u8", "more than 100000 parts"},
                                         FailureCase{"long/long.mpd", "more than 100000 parts"},
                                         FailureCase{"long/huge.m3u8", "larger than 16 MB"},
                                         FailureCase{"garbage.mp4", "cannot be read as media"}));

// Relies on nothing listening on port 1 of the loopback interface, so that the connection fails
// without any outside network.
TEST(AddressAnalysisFailure, NoServerSaysNoAnswer) {
    const auto outcome = analyse("http://127.0.0.1:1/watch");
    EXPECT_FALSE(outcome.link);
    EXPECT_NE(outcome.failure.find("No answer"), std::string::npos) << outcome.failure;
}

// The media address is one that succeeds in the table above, which leaves the library path as the
// only cause of failure.
TEST(AddressAnalysisFailure, MissingLibraryFailsCleanly) {
    bool tryAgain = false;
    std::string failure;
    EXPECT_FALSE(DNYoutubeParser::analysisYoutubeWebSource(
        mediaURL("clip.mp4"), "/nonexistent/onlinevideo.so", &tryAgain, &failure));
    EXPECT_NE(failure.find("missing"), std::string::npos) << failure;
}

// Six analyses run at once, each of three addresses twice. The titles differ between addresses, so
// a record overwritten by another thread would show up as a wrong title.
TEST(AddressAnalysisThreads, AnalysesAtTheSameTimeKeepTheirOwnRecords) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"clip.mp4", "clip"}, {"hls/master.m3u8", "master"}, {"dash/manifest.mpd", "manifest"}};
    // Sized before any thread starts: each thread assigns only its own element and the vector
    // never reallocates, so no lock is needed.
    std::vector<youtubetest::AnalysisOutcome> outcomes(cases.size() * 2);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds only because the threads are joined before these locals go away.
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        threads.emplace_back([&, i] { outcomes[i] = analyse(mediaURL(cases[i % cases.size()].first)); });
    // Joining makes the results visible to this thread. It also has to come before the ASSERT
    // below, because leaving the test with a joinable thread would terminate the process.
    for (auto& thread : threads) thread.join();
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        ASSERT_TRUE(outcomes[i].link) << outcomes[i].failure;
        EXPECT_EQ(outcomes[i].link->title(), cases[i % cases.size()].second);
    }
}

TEST(AddressTest, TakesAnyHTTPAddress) {
    for (const char* good : {"http://example.org/v", "https://127.0.0.1:8080/media/x.m3u8", "HTTPS://host/a"})
        EXPECT_TRUE(DNYoutubeParseController::isURLInvalied(good)) << good;
    for (const char* bad : {"", "example.org/v", "ftp://host/v", "file:///tmp/v.mp4", "http://"})
        EXPECT_FALSE(DNYoutubeParseController::isURLInvalied(bad)) << bad;
}

// A library that cannot be opened also needs no update: the bundled one must be there and speak
// the layout this program reads.
TEST(LayoutVersion, TheBundledLibraryIsReadable) {
    // Both halves of the test use this one path: the library is opened directly here, then judged
    // by the parser's own update check at the end.
    const std::string bundled = DNYoutubeParseController::youtubeParseDylibPath(true);
    platform::DynamicLibrary library(bundled);
    ASSERT_TRUE(library.isOpen()) << bundled;
    // Looked up by its exported name and checked before the call, as a library may lack this entry
    // point.
    const auto structVersion = library.function<DNOnlineVideoGetStructVersionFunction>("GetStructVersion");
    ASSERT_TRUE(structVersion) << bundled;
    // Has to be equal, not merely recent enough: records are read through the struct layout
    // compiled in from the header.
    EXPECT_EQ(structVersion(), DNOnlineVideoStructVersion);
    EXPECT_FALSE(DNYoutubeParser::needUpdateYoutubeDownloaderForLib(bundled));
}

}  // namespace
