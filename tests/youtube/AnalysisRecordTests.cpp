// Reading the analysis library's records: damaged records are read in bounds, and every way a
// library can refuse gives no link and a reason. Uses a stand-in library built for the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "Utilities/NXVideoDownloadSetting.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeParser.h"

namespace {

struct RecordOutcome {
    DNYoutubeLinkNodePtr link;
    std::string failure;
    bool tryAgain = false;
};

RecordOutcome analyseWith(const char* library, const char* kind) {
    ::setenv("HOSTILE_RECORD", kind, 1);
    RecordOutcome outcome;
    NXVideoDownloadSetting setting;
    std::thread([&] {
        outcome.link = DNYoutubeParser::analysisYoutubeWebSource(
            "http://127.0.0.1:1/v", library, &outcome.tryAgain, &outcome.failure, setting);
    }).join();
    ::unsetenv("HOSTILE_RECORD");
    return outcome;
}

struct ReadableCase {
    const char* kind;
    std::string title;
    std::string codec;
};

class DamagedRecord : public testing::TestWithParam<ReadableCase> {};

TEST_P(DamagedRecord, IsReadInBounds) {
    const auto outcome = analyseWith(HOSTILE_ANALYSIS_LIBRARY, GetParam().kind);
    ASSERT_TRUE(outcome.link) << outcome.failure;
    const auto& link = *outcome.link;
    EXPECT_EQ(link.title(), GetParam().title);
    // Missing stream and address pointers are passed over; the two addresses that are there stay.
    ASSERT_EQ(link.videosSegments().size(), 1u);
    const auto& segment = *link.videosSegments()[0];
    EXPECT_EQ(segment.videoFormat(), GetParam().codec);
    EXPECT_EQ(segment.videoURLs(),
              (std::vector<std::string>{"http://127.0.0.1:1/a.mp4", "http://127.0.0.1:1/b.mp4"}));
    EXPECT_EQ(link.biggestSizeOfAudioStream().size(), 2u);
    EXPECT_DOUBLE_EQ(segment.videoSize(), 1500);
    EXPECT_GT(segment.resolution(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedRecord,
    testing::Values(ReadableCase{"plain", "plain", "h264"}, ReadableCase{"noversion", "plain", "h264"},
                    // Fields without a terminating zero end at the field's end.
                    ReadableCase{"unterminated", std::string(256, 'T'), std::string(32, 'h')},
                    // A count beyond the array is held to the reader's limit.
                    ReadableCase{"hugecount", "plain", "h264"}));

struct RefusalCase {
    const char* library;
    const char* kind;
    const char* says;
    bool tryAgain;
};

class RefusedAnalysis : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedAnalysis, GivesNoLinkAndAReason) {
    const auto outcome = analyseWith(GetParam().library, GetParam().kind);
    EXPECT_FALSE(outcome.link);
    EXPECT_EQ(outcome.tryAgain, GetParam().tryAgain);
    EXPECT_NE(outcome.failure.find(GetParam().says), std::string::npos) << outcome.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, RefusedAnalysis,
    testing::Values(RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "nullstreams", "no video", false},
                    RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "nullurls", "no video", false},
                    RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "null", "no video", false},
                    // Read in part, the stream would download short.
                    RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "manyurls", "more parts than can be downloaded",
                                false},
                    RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "tryagain", "tried again", true},
                    RefusalCase{HOSTILE_ANALYSIS_LIBRARY, "noinit", "cannot start", false},
                    RefusalCase{HOSTILE_ANALYSIS_INCOMPLETE_LIBRARY, "plain", "damaged", false}));

TEST(LayoutVersion, NewerLayoutsAskForAnUpdate) {
    ::setenv("HOSTILE_RECORD", "newer", 1);
    EXPECT_TRUE(DNYoutubeParser::needUpdateYoutubeDownloaderForLib(HOSTILE_ANALYSIS_LIBRARY));
    ::unsetenv("HOSTILE_RECORD");
    EXPECT_FALSE(DNYoutubeParser::needUpdateYoutubeDownloaderForLib(HOSTILE_ANALYSIS_LIBRARY));
    EXPECT_FALSE(DNYoutubeParser::needUpdateYoutubeDownloaderForLib("/nonexistent/onlinevideo.so"));
}

TEST(LayoutVersion, IsTestedOnceADay) {
    platform::UserDefaults defaults(vantrel::testing::makeTempFolder("defaults") + "/defaults.plist");
    // Noon of a day in the local time zone, which names the day.
    const platform::Date day{vantrel::testing::localSeconds(2026, 3, 14, 12, 0, 0)};
    auto later = [&](double seconds) { return platform::Date{day.secondsSince1970 + seconds}; };
    // Each request for a newer library keeps the stand-in as the user's copy, in a newer layout.
    const std::filesystem::path userCopy =
        platform::StandardFolders::dataHome() + "/Quillora/Vantrel/onlinevideo.so";
    int requests = 0;
    auto fetchNewer = [&] {
        ++requests;
        std::filesystem::create_directories(userCopy.parent_path());
        std::filesystem::copy_file(HOSTILE_ANALYSIS_LIBRARY, userCopy,
                                   std::filesystem::copy_options::skip_existing);
        return true;
    };
    ::setenv("HOSTILE_RECORD", "newer", 1);
    EXPECT_TRUE(DNYoutubeParser::needUpdateYoutubeDownloader(defaults, day, fetchNewer));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(defaults.stringForKey("youtube_dylib_check_date"), "2026-03-14");
    EXPECT_FALSE(DNYoutubeParser::needUpdateYoutubeDownloader(defaults, later(3600), fetchNewer));
    EXPECT_EQ(requests, 1) << "tested twice on one day";
    EXPECT_TRUE(DNYoutubeParser::needUpdateYoutubeDownloader(defaults, later(86400), fetchNewer));
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(defaults.stringForKey("youtube_dylib_check_date"), "2026-03-15");
    std::filesystem::remove(userCopy);
    ::unsetenv("HOSTILE_RECORD");
    // No source of newer libraries is set up: nothing comes, no update is asked for, the day is noted.
    EXPECT_FALSE(DNYoutubeParseController::downloadLatestYoutubeParseLib(""));
    EXPECT_FALSE(
        DNYoutubeParser::needUpdateYoutubeDownloader(defaults, later(2 * 86400), [] { return false; }));
    EXPECT_EQ(defaults.stringForKey("youtube_dylib_check_date"), "2026-03-16");
}

}  // namespace
