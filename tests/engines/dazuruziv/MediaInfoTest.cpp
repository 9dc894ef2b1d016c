// The engine's in-process reading of stream facts.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "support/TestEnvironment.h"

namespace dazuruziv::testing {
namespace {

struct Expected {
    std::string file;
    int video, audio, subtitles;
    std::string format;
    double seconds;
    double pictureStart;     // after the file's start
    double framesPerSecond;  // of the picture; 0 without one
};

// Matroska keeps the AAC encoder's lead-in of 1024 samples at 44.1 kHz before the picture.
constexpr double kAACLeadIn = 1024.0 / 44100;

const std::vector<Expected>& files() {
    static const std::vector<Expected> all = {
        {"clip.mp4", 1, 1, 0, "mov,mp4,m4a,3gp,3g2,mj2", 3.0, 0, 25},
        {"subtitled.mkv", 1, 2, 1, "matroska,webm", 3.0, kAACLeadIn, 25},
        {"cover.mp3", 0, 1, 0, "mp3", 2.0, 0, 0},  // cover art is no video stream
        {"T[AudioStream].data", 0, 1, 0, "mov,mp4,m4a,3gp,3g2,mj2", 3.0, 0, 0},
        // Its picture is made 0.5 s late, from the frame at 0.52 at 25 frames a second.
        {"late-picture.mkv", 1, 1, 0, "matroska,webm", 2.0, 0.52 + kAACLeadIn, 25},
        // A camcorder's H.264, whose rate the media-information library does not read; its
        // picture starts 5.33 ms after its sound.
        {"camcorder-25fps.MTS", 1, 1, 0, "mpegts", 3.0, 0.005333, 25},
        // A raw DV file records no length, but its frames are all of one size: its bitrate gives
        // the length, and so large a file is not read through.
        {"camcorder-pal.dv", 1, 1, 0, "dv", 2.0, 0, 25},
        // Recordings whose clock jumps last as long as they play: joined to themselves end to end
        // (twice 30 s, twice 3 s), and 3.45 s with the clock 30 s ahead from then on.
        {"flash-beep-keyframes-10s-joined.ts", 1, 1, 0, "mpegts", 60.05, 0.0232, 25},
        {"flash-beep-dvd-joined.mpg", 1, 1, 0, "mpeg", 6.08, 0.0053, 25},
        {"flash-beep-tv-signal-lost.ts", 1, 1, 0, "mpegts", 6.45, 0.4509, 25},
    };
    return all;
}

void expectFacts(const Expected& expected) {
    DNAVMediaInfo record;
    std::memset(&record, 0x5a, sizeof record);
    ASSERT_EQ(engine().mediaInfo(media(expected.file).c_str(), &record), 0) << expected.file;
    // The loading program reads the counts at these byte offsets.
    int32_t video, audio;
    std::memcpy(&video, reinterpret_cast<const char*>(&record) + 1028, 4);
    std::memcpy(&audio, reinterpret_cast<const char*>(&record) + 1032, 4);
    EXPECT_EQ(video, expected.video) << expected.file;
    EXPECT_EQ(audio, expected.audio) << expected.file;
    EXPECT_EQ(record.subtitleStreams, expected.subtitles) << expected.file;
    EXPECT_STREQ(record.formatName, expected.format.c_str());
    // Each length is the container's.
    EXPECT_EQ(record.lengthsMeasured, 0) << expected.file;
    EXPECT_NEAR(record.durationMicroseconds / 1e6, expected.seconds, 0.1) << expected.file;
    EXPECT_NEAR(record.videoStartMicroseconds / 1e6, expected.pictureStart, 0.001) << expected.file;
    EXPECT_NEAR(record.videoFramesPerSecond, expected.framesPerSecond, 0.001) << expected.file;
}

TEST(DazuruzivMediaInfoTest, CountsTheStreamsOfEachKind) {
    for (const Expected& expected : files()) expectFacts(expected);
}

// A file whose container records no length, and its streams' own lengths.
struct UnrecordedLength {
    std::string file, format;
    double pictureSeconds, soundSeconds;  // 0 without the stream
};

void expectMeasuredAsItDecodes(const UnrecordedLength& row) {
    SCOPED_TRACE(row.file);
    const std::string path = media(row.file);
    const double decoded = decodedSeconds(path);
    ASSERT_GT(decoded, 3.9);
    DNAVMediaInfo record;
    ASSERT_EQ(engine().mediaInfo(path.c_str(), &record), 0);
    EXPECT_STREQ(record.formatName, row.format.c_str());
    EXPECT_EQ(record.readingTimedOut, 0);
    EXPECT_EQ(record.lengthsMeasured, 1);
    EXPECT_NEAR(record.durationMicroseconds / 1e6, decoded, 0.05);
    EXPECT_NEAR(record.videoDurationMilliseconds / 1e3, row.pictureSeconds, 0.02);
    EXPECT_NEAR(record.audioDurationMilliseconds / 1e3, row.soundSeconds, 0.02);
}

// Containers that record no length: a raw stream, whose demuxer guesses one from the bitrate of
// its first packets (nearly twice the length for the speech fixture, which starts in a pause) or
// has none (H.264), and recordings written as they go (a live WebM, Matroska without an index),
// which have none. Each is measured from its packets as it is read.
TEST(DazuruzivMediaInfoTest, AFileWhoseContainerRecordsNoLengthLastsAsLongAsItDecodes) {
    const UnrecordedLength rows[] = {
        {"speech-8s.aac", "aac", 0, 8.03},
        {"frame-counter-live.webm", "matroska,webm", 4.0, 4.04},
        {"frame-counter-live.mkv", "matroska,webm", 4.0, 4.04},
        {"frame-counter.h264", "h264", 4.0, 0},
    };
    for (const UnrecordedLength& row : rows) expectMeasuredAsItDecodes(row);
}

// What a written file really holds, from its packets: a container's own length may be an end time
// (Flash video, which holds no time before zero, starts a picture with an encoder's delay late),
// and a stream may start after another.
TEST(DazuruzivMediaInfoTest, MeasuresEachStreamFromItsFirstPacketToItsLastOnesEnd) {
    struct Row {
        std::string file;
        double seconds, pictureStart, pictureSeconds, soundStart, soundSeconds;
    };
    const Row rows[] = {
        {media("clip.mp4"), 3.0, 0, 3.0, 0, 3.0},
        // Its picture 0.5 s late, from the frame at 0.52, after the sound's lead-in.
        {media("late-picture.mkv"), 2.06, 0.52 + kAACLeadIn, 1.52, 0, 2.04},
        // The sound 1.5 s after the picture, less the AAC encoder's lead-in.
        {media("sound-late-1.5s.mp4"), 3.0, 0, 3.0, 1.5 - kAACLeadIn, 1.52},
        {media("one-frame-a-second.flv"), 4.04, kAACLeadIn, 4.0, 0, 4.04},
        {media("speech-8s.aac"), 8.03, 0, 0, 0, 8.03},
        // Its last packet's length is a wrapped negative number.
        {media("tone-0.898s.ogg"), 0.898, 0, 0, 0, 0.898},
        // Each stream's runs of packets together, where the clock goes back or jumps ahead.
        {media("flash-beep-dvd-joined.mpg"), 6.08, 0.0053, 5.92, 0, 6.08},
        {media("flash-beep-tv-signal-lost.ts"), 6.451, 0.4509, 6.0, 0, 6.06},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        DNAVMediaInfo record;
        ASSERT_EQ(engine().measuredMediaInfo(row.file.c_str(), &record), 0);
        EXPECT_EQ(record.readingTimedOut, 0);
        EXPECT_NEAR(record.durationMicroseconds / 1e6, row.seconds, 0.02);
        EXPECT_NEAR(record.videoStartMicroseconds / 1e6, row.pictureStart, 0.002);
        EXPECT_NEAR(record.videoDurationMilliseconds / 1e3, row.pictureSeconds, 0.02);
        EXPECT_NEAR(record.audioStartMicroseconds / 1e6, row.soundStart, 0.002);
        EXPECT_NEAR(record.audioDurationMilliseconds / 1e3, row.soundSeconds, 0.02);
    }
}

// Where the first frame that a decoder of the whole file gives shows, in seconds from the file's
// start (its earliest stream's first packet), and where its picture's last packet ends.
struct DecodedPicture {
    double start = 0, end = 0;
};

DecodedPicture decodedPictureOf(const std::string& path) {
    const auto seconds = [](const std::string& text) { return std::atof(text.c_str()); };
    const double origin = seconds(
        captureOutput({"ffprobe", "-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0", path}));
    const std::string frames = captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                              "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
    DecodedPicture picture;
    picture.start = seconds(frames.substr(0, frames.find('\n'))) - origin;
    // Lines "PTS,DTS,DURATION"; a program stream's pictures shown after others carry no time to show at.
    std::istringstream packets(
        captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                       "packet=pts_time,dts_time,duration_time", "-of", "csv=p=0", path}));
    for (std::string line; std::getline(packets, line);) {
        std::istringstream fields(line);
        std::string shown, read, length;
        if (!std::getline(fields, shown, ',') || !std::getline(fields, read, ',') || !std::getline(fields, length))
            continue;
        const double at = seconds(shown == "N/A" ? read : shown);
        picture.end = std::max(picture.end, at + seconds(length) - origin);
    }
    return picture;
}

// Recordings that start between two keyframes (MPEG-2 in a transport and a program stream, H.264
// in groups that open on the pictures before them, and 10 s apart): their first pictures cannot be
// decoded, and the picture starts at the first whole one, both as the container tells it and as
// the packets measure it, still ending at its last frame.
TEST(DazuruzivMediaInfoTest, ARecordingCutInsideAGroupOfPicturesStartsAtItsFirstWholePicture) {
    for (const char* file : {"flash-beep-tv-cut.ts", "flash-beep-dvd-cut.mpg", "flash-beep-open-gop-cut.ts",
                             "flash-beep-keyframes-10s-cut.ts"}) {
        SCOPED_TRACE(file);
        const std::string path = media(file);
        const DecodedPicture decoded = decodedPictureOf(path);
        ASSERT_GT(decoded.start, 0.3);
        DNAVMediaInfo told, measured;
        ASSERT_EQ(engine().mediaInfo(path.c_str(), &told), 0);
        ASSERT_EQ(engine().measuredMediaInfo(path.c_str(), &measured), 0);
        EXPECT_NEAR(told.videoStartMicroseconds / 1e6, decoded.start, 0.001);
        EXPECT_NEAR(measured.videoStartMicroseconds / 1e6, decoded.start, 0.001);
        EXPECT_NEAR((measured.videoStartMicroseconds / 1e3 + measured.videoDurationMilliseconds) / 1e3,
                    decoded.end, 0.002);
    }
}

// The identifiers of the streams in the order the converter selects them by place ("0:a:1"),
// which the media-information library's need not follow: an Ogg file's serial numbers in the
// order of their first pages, a program stream's in that of their first packets.
TEST(DazuruzivMediaInfoTest, ListsTheStreamsIdentifiersInItsOwnOrder) {
    struct Row {
        std::string file;
        std::vector<int64_t> video, audio;
    };
    const Row rows[] = {
        {"three-languages.ts", {0x100}, {0x101, 0x102, 0x103}},
        {"falling-serials.ogv", {1000}, {1002, 1001}},
        {"second-track-first.mpg", {0x1e0}, {0x1c1, 0x1c0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        DNAVMediaInfo record;
        ASSERT_EQ(engine().mediaInfo(media(row.file).c_str(), &record), 0);
        ASSERT_EQ(record.videoStreams, static_cast<int32_t>(row.video.size()));
        ASSERT_EQ(record.audioStreams, static_cast<int32_t>(row.audio.size()));
        EXPECT_EQ(std::vector<int64_t>(record.videoStreamIdentifiers,
                                       record.videoStreamIdentifiers + row.video.size()),
                  row.video);
        EXPECT_EQ(std::vector<int64_t>(record.audioStreamIdentifiers,
                                       record.audioStreamIdentifiers + row.audio.size()),
                  row.audio);
        EXPECT_EQ(record.audioStreamIdentifiers[row.audio.size()], -1) << "past the streams";
    }
}

TEST(DazuruzivMediaInfoTest, RefusesWhatIsNoReadableMediaFile) {
    std::string folder = vantrel::testing::makeTempFolder("info");
    std::string text = vantrel::testing::writeFile(folder + "/notes.mp4", "not a movie at all\n");
    std::string colon = folder + "/a:b.mp4";  // must not be taken for a protocol name
    DNAVMediaInfo record;
    const DNDAZuruzivInterface& table = engine();
    EXPECT_NE(table.mediaInfo(text.c_str(), &record), 0);
    EXPECT_EQ(record.videoStreams, 0);
    EXPECT_EQ(table.mediaInfo((folder + "/missing.mp4").c_str(), &record), DNDAZuruzivMediaInfoNotAFile);
    EXPECT_EQ(table.mediaInfo(folder.c_str(), &record), DNDAZuruzivMediaInfoNotAFile);
    EXPECT_EQ(table.mediaInfo(nullptr, &record), DNDAZuruzivMediaInfoBadArguments);
    EXPECT_EQ(table.mediaInfo(text.c_str(), nullptr), DNDAZuruzivMediaInfoBadArguments);

    ASSERT_EQ(std::system(("cp '" + media("clip.mp4") + "' '" + colon + "'").c_str()), 0);
    ASSERT_EQ(table.mediaInfo(colon.c_str(), &record), 0);
    EXPECT_EQ(record.videoStreams, 1);
}

TEST(DazuruzivMediaInfoTest, TheLibrariesComplaintsGoToTheLogNotToStandardError) {
    std::string folder = vantrel::testing::makeTempFolder("complaints");
    std::string truncated = folder + "/truncated.mp4";
    ASSERT_EQ(std::system(("head -c 4000 '" + media("clip.mp4") + "' > '" + truncated + "'").c_str()), 0);
    LogRecorder log;
    DNAVMediaInfo record;
    ::testing::internal::CaptureStderr();
    EXPECT_NE(engine().mediaInfo(truncated.c_str(), &record), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(log.contains("moov atom not found")) << ::testing::PrintToString(log.lines());
}

// A playlist without an end tag is live: the demuxer waits for segments that never come.
std::string playlistNaming(const std::string& folder, const std::string& segment, bool ended) {
    return vantrel::testing::writeFile(
        folder + "/" + segment + (ended ? ".ended" : ".live") + ".m3u8",
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:1.0,\n" + segment + "\n" +
            (ended ? "#EXT-X-ENDLIST\n" : ""));
}

TEST(DazuruzivMediaInfoTest, PlaylistsThatNeverEndAreAnsweredWithinTheTimeLimit) {
    std::string folder = vantrel::testing::makeTempFolder("playlists");
    // One picture: too little for the stream facts, so the reader keeps asking for more.
    ASSERT_EQ(
        std::system(("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=160x120:rate=25:duration=0.04 "
                     "-c:v mpeg2video -f mpegts '" +
                     folder + "/frame.ts'")
                        .c_str()),
        0);
    // Opening a FIFO blocks in the kernel, where no time limit reaches.
    ASSERT_EQ(::mkfifo((folder + "/pipe.ts").c_str(), 0600), 0);
    ASSERT_EQ(::setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", "1000", 1), 0);

    struct Row {
        std::string playlist;
        bool answered;
    };
    const Row rows[] = {
        {playlistNaming(folder, "frame.ts", false), false},
        {playlistNaming(folder, "pipe.ts", false), false},
        {playlistNaming(folder, "frame.ts", true), true},
    };
    for (const Row& row : rows) {
        DNAVMediaInfo record;
        const auto started = std::chrono::steady_clock::now();
        const int result = engine().mediaInfo(row.playlist.c_str(), &record);
        const auto waited = std::chrono::steady_clock::now() - started;
        // Generous for a loaded machine, and far below for ever.
        EXPECT_LT(waited, std::chrono::seconds(20)) << row.playlist;
        if (row.answered) {
            EXPECT_EQ(result, 0) << row.playlist;
            EXPECT_EQ(record.videoStreams, 1) << row.playlist;
        } else {
            EXPECT_EQ(result, DNDAZuruzivMediaInfoTimedOut) << row.playlist;
            EXPECT_EQ(record.videoStreams, 0) << row.playlist;
        }
    }
    ::unsetenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
}

// Whole segments, whose streams are known at once, but a list that never ends: a reading of every
// packet stops at the time limit, says so, and knows no length of what it read; but the length a
// container records of its own (here a list of files, each given one).
TEST(DazuruzivMediaInfoTest, AReadingStoppedByTheTimeLimitSaysSoAndKnowsOnlyTheContainersLength) {
    std::string folder = vantrel::testing::makeTempFolder("stopped");
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -i '" + media("clip.mp4") +
                           "' -c copy -f mpegts '" + folder + "/clip.ts'")
                              .c_str()),
              0);
    const std::string live = playlistNaming(folder, "clip.ts", false);
    const std::string recorded = vantrel::testing::writeFile(
        folder + "/recorded.ffconcat",
        "ffconcat version 1.0\nfile " + live.substr(folder.size() + 1) + "\nduration 2.5\n");
    ASSERT_EQ(::setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", "1000", 1), 0);
    struct Row {
        std::string file;
        double seconds;  // the container's own; 0 for none
    };
    for (const Row& row : {Row{live, 0}, Row{recorded, 2.5}}) {
        SCOPED_TRACE(row.file);
        DNAVMediaInfo record;
        ASSERT_EQ(engine().measuredMediaInfo(row.file.c_str(), &record), 0);
        EXPECT_EQ(record.readingTimedOut, 1);
        EXPECT_EQ(record.videoStreams, 1);
        EXPECT_EQ(record.audioStreams, 1);
        EXPECT_NEAR(record.durationMicroseconds / 1e6, row.seconds, 0.001);
        EXPECT_EQ(record.videoDurationMilliseconds, 0);
        EXPECT_EQ(record.audioDurationMilliseconds, 0);
    }
    ::unsetenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
}

TEST(DazuruzivMediaInfoTest, GivesTheSameAnswersFromManyThreadsAtOnce) {
    media("clip.mp4");  // make the fixtures before the threads start
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int round = 0; round < 5; ++round)
                for (const Expected& expected : files()) expectFacts(expected);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace dazuruziv::testing
