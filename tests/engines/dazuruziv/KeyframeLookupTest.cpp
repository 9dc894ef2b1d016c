// The engine's finding of where a picture can be decoded from: its keyframe at or before a time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "EngineTestSupport.h"
#include "support/TestEnvironment.h"

namespace dazuruziv::testing {
namespace {

struct KeyframeCase {
    const char* file;
    double seconds;   // on the file's clock
    double readFrom;  // the keyframe's decoding time on the file's clock
};

// The fixtures' keyframes, on the file's clock (from their first stream's start): the transport
// streams start 1.457 s (1.434 s for the .m2ts) into their clock, and each keyframe of H.264 and
// MPEG-2 is decoded 2 or 3 frames before it shows (HEVC 3): those of 10s.ts show at 0.023, 10.023
// and 20.023 and are decoded 0.08 s earlier; the .vob's keyframes carry no time of their own to
// show at: the one decoded at 9.966 shows at 10.086.
const KeyframeCase kKeyframeCases[] = {
    {"flash-beep-keyframes-10s.ts", 15, 9.943},
    {"flash-beep-keyframes-10s.ts", 25, 19.943},
    // The first keyframe is decoded before the file's start, which counts from when it shows.
    {"flash-beep-keyframes-10s.ts", 5, 0},
    // At the time a keyframe shows, and just before it: the one before.
    {"flash-beep-keyframes-10s.ts", 10.0233, 9.943},
    {"flash-beep-keyframes-10s.ts", 10.0, 0},
    // Far back, past the first looks: read from the file's start.
    {"flash-beep-keyframes-20s.ts", 19.9, 0},
    {"flash-beep-keyframes-20s.ts", 25, 19.943},
    {"flash-beep-keyframes-10s-hevc.ts", 15, 9.903},
    {"flash-beep-keyframes-10s.m2ts", 20.0, 9.966},
    {"flash-beep-keyframes-10s.m2ts", 20.1, 19.926},
    {"flash-beep-keyframes-10s.vob", 15, 9.966},
    {"flash-beep-keyframes-10s.vob", 10.05, 0},
    // Other containers alike: an MP4 whose one keyframe is its first frame.
    {"flash-beep-1fps.mp4", 2.5, 0},
};

TEST(DazuruzivKeyframeLookupTest, AnswersTheLastKeyframeShownAtOrBeforeTheTime) {
    for (const KeyframeCase& row : kKeyframeCases) {
        const std::string path = media(row.file);
        double readFrom = -1;
        EXPECT_EQ(engine().keyframeBefore(path.c_str(), row.seconds, &readFrom), 0) << row.file;
        EXPECT_NEAR(readFrom, row.readFrom, 0.002) << row.file << " at " << row.seconds << " s";
    }
}

TEST(DazuruzivKeyframeLookupTest, RefusesWhatHasNoPictureToReadFrom) {
    const std::string folder = vantrel::testing::makeTempFolder("keyframes");
    const std::string text = vantrel::testing::writeFile(folder + "/notes.ts", "not a movie at all\n");
    struct Row {
        std::string path;
        double seconds;
        int result;  // 0 for any failure of the demuxer's own
    };
    const Row rows[] = {
        {folder, 1, DNDAZuruzivMediaInfoNotAFile},
        {folder + "/missing.ts", 1, DNDAZuruzivMediaInfoNotAFile},
        {media("clip.mp4"), -1, DNDAZuruzivMediaInfoBadArguments},
        {text, 1, 0},
        {media("cover.mp3"), 1, 0},  // its cover art is no picture to decode
    };
    for (const Row& row : rows) {
        double readFrom = -1;
        const int result = engine().keyframeBefore(row.path.c_str(), row.seconds, &readFrom);
        if (row.result != 0)
            EXPECT_EQ(result, row.result) << row.path;
        else
            EXPECT_LT(result, DNDAZuruzivMediaInfoTimedOut) << row.path;
        EXPECT_EQ(readFrom, 0) << row.path;
    }
    EXPECT_EQ(engine().keyframeBefore(nullptr, 1, nullptr), DNDAZuruzivMediaInfoBadArguments);
}

TEST(DazuruzivKeyframeLookupTest, APlaylistThatNeverEndsIsAnsweredWithinTheTimeLimit) {
    const std::string folder = vantrel::testing::makeTempFolder("keyframes-live");
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -i '" + media("clip.mp4") +
                           "' -c copy -f mpegts '" + folder + "/clip.ts'")
                              .c_str()),
              0);
    const std::string live = vantrel::testing::writeFile(
        folder + "/live.m3u8",
        "#EXTM3U\n#EXT-X-TARGETDURATION:3\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:3.0,\nclip.ts\n");
    ASSERT_EQ(::setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", "1000", 1), 0);
    double readFrom = -1;
    const auto started = std::chrono::steady_clock::now();
    // Past the segment's end: the reader waits for the next segment, which never comes.
    const int result = engine().keyframeBefore(live.c_str(), 60, &readFrom);
    const auto waited = std::chrono::steady_clock::now() - started;
    ::unsetenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
    EXPECT_NE(result, 0);
    EXPECT_EQ(readFrom, 0);
    // Generous for a loaded machine, and far below for ever.
    EXPECT_LT(waited, std::chrono::seconds(20));
}

}  // namespace
}  // namespace dazuruziv::testing
