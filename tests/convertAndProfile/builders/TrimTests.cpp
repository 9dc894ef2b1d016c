// Trims to the millisecond: the "-ss" and "-t" the builders write, and what the engine then makes
// of a source that shows its frame number and of a Flash source with sound.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioOnly.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

const char* kSource = "/media/in.mov";

// An edit that trims from `start` to `end` seconds of a source `duration` seconds long, stored as
// the editor stores it: fractions of the duration.
std::function<void(DNFileNode&, DNEncoderConfig&)> trimSeconds(double start, double end, double duration) {
    return [=](DNFileNode& node, DNEncoderConfig&) {
        trim(node, static_cast<float>(start / duration), static_cast<float>(end / duration));
    };
}

// At 40 frames a second every trim of the vector table starts on a frame, so that it is read from
// its start.
std::shared_ptr<DNFileNode> sourceOf(float duration) {
    auto node = fileNode(kSource, 640, 480, duration);
    node->selectedVideoTrack()->setFps(40);
    return node;
}

constexpr double kCounterRate = 20;

// The frame numbers that the frames of a file made from frame-counter.mp4 show, in order.
std::vector<int> shownFrameNumbers(const std::string& path) {
    const std::string pixels = dazuruziv::testing::captureOutput({"ffmpeg", "-nostdin", "-loglevel", "error",
                                                                  "-i", path, "-vf", "scale=2:1:flags=area",
                                                                  "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    const auto digit = [](char luma) {
        return static_cast<int>(std::lround((static_cast<unsigned char>(luma) - 16) / 20.0));
    };
    std::vector<int> numbers;
    for (std::size_t i = 0; i + 1 < pixels.size(); i += 2)
        numbers.push_back(digit(pixels[i]) * 10 + digit(pixels[i + 1]));
    return numbers;
}

// The node's source converted to H.264 by the engine, trimmed from `start` to `end` seconds, as
// ffprobe sees it; unreadable when the build or the run fails.
dazuruziv::testing::Probe convertTrimmed(const std::shared_ptr<DNFileNode>& node, double start, double end) {
    DNEncoderConfig configuration = config(vantrel::testing::makeTempFolder("out"));
    trimSeconds(start, end, node->selectedVideoTrack()->duration())(*node, configuration);
    DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, configuration);
    if (!record) return {};
    EXPECT_EQ(runOnEngine(*record), 0);
    return dazuruziv::testing::probe(node->outputName());
}

// The fixture as the loader reads it: the progress follows its whole length, and a trim set in the
// editor's whole seconds, 1 to 3, keeps its frames.
void expectFollowedAndTrimmed(const char* fixture) {
    SCOPED_TRACE(fixture);
    auto node = DNFileNode::fileNodeWithFile(dazuruziv::testing::media(fixture), false);
    ASSERT_NE(node, nullptr);
    node->setProfile(h264Profile());
    DNEncoderConfig configuration = config(vantrel::testing::makeTempFolder("out"));
    const DNArgvRecordPtr whole = Video_To_H264_With_DAZuruziv(node, 0, configuration);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->runLength, 4);

    node->setting()->setTrimEnable(true);
    node->setTrimStartTime(1);
    node->setTrimEndTime(3);
    const DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, configuration);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0);
    const std::vector<int> shown = shownFrameNumbers(node->outputName());
    ASSERT_FALSE(shown.empty());
    EXPECT_NEAR(shown.front(), 1 * kCounterRate, 1);
    EXPECT_NEAR(static_cast<double>(shown.size()), 2 * kCounterRate, 1);
}

}  // namespace

TEST(Trims, VectorsGiveTheTrimToTheMillisecondAndNoStartAtTheBeginning) {
    const std::vector<BuilderScenario> scenarios = {
        {"no trim", 4, [](DNFileNode&, DNEncoderConfig&) {}, {}, {"-ss", "-t", "-map_chapters"}, 4},
        {"a trim over the whole source is none",
         4,
         trimSeconds(0, 4, 4),
         {},
         {"-ss", "-t", "-map_chapters"},
         4},
        {"0.3 s from the start",
         4,
         trimSeconds(0, 0.3, 4),
         {{"-y", "-i", kSource, "-t", "0.300"}, {"-map_chapters", "-1"}},
         {"-ss"},
         1},
        {"2.5 s from the start",
         4,
         trimSeconds(0, 2.5, 4),
         {{"-y", "-i", kSource, "-t", "2.500"}},
         {"-ss"},
         3},
        {"0.3 s from 0.5 s",
         4,
         trimSeconds(0.5, 0.8, 4),
         {{"-y", "-ss", "0.500", "-i", kSource, "-t", "0.300"}},
         {},
         1},
        {"2.5 s from 0.5 s",
         4,
         trimSeconds(0.5, 3, 4),
         {{"-y", "-ss", "0.500", "-i", kSource, "-t", "2.500"}},
         {},
         3},
        {"0.3 s from 1.25 s",
         4,
         trimSeconds(1.25, 1.55, 4),
         {{"-y", "-ss", "1.250", "-i", kSource, "-t", "0.300"}},
         {},
         1},
        {"2.5 s from 1.25 s",
         4,
         trimSeconds(1.25, 3.75, 4),
         {{"-y", "-ss", "1.250", "-i", kSource, "-t", "2.500"}},
         {},
         3},
        {"from 1.25 s to the end",
         4,
         trimSeconds(1.25, 4, 4),
         {{"-ss", "1.250", "-i", kSource, "-t", "2.750"}},
         {},
         3},
        {"a two-hour source keeps the millisecond",
         7200.5f,
         trimSeconds(3600.125, 3600.425, 7200.5),
         {{"-ss", "3600.125", "-i", kSource, "-t", "0.300"}},
         {},
         1},
        // One frame a second: the frame shown at 3.3 s is the one at 3 s, read from a millisecond
        // before it and moved to the trim's start; on a frame, the trim's start is read.
        {"a trim between two frames reads from the frame shown at its start",
         10,
         [](DNFileNode& node, DNEncoderConfig& configuration) {
             node.selectedVideoTrack()->setFps(1);
             trimSeconds(3.3, 6.7, 10)(node, configuration);
         },
         {{"-y", "-ss", "2.999", "-i", kSource, "-ss", "0.301", "-t", "3.400"}},
         {},
         3},
        {"a trim on a frame reads from its start",
         10,
         [](DNFileNode& node, DNEncoderConfig& configuration) {
             node.selectedVideoTrack()->setFps(1);
             trimSeconds(3, 6.4, 10)(node, configuration);
         },
         {{"-y", "-ss", "3.000", "-i", kSource, "-t", "3.400"}},
         {},
         3},
        {"a chosen subtitle moves the trim after the input",
         4,
         [](DNFileNode& node, DNEncoderConfig& configuration) {
             trimSeconds(0, 0.3, 4)(node, configuration);
             chooseSubtitle(node);
         },
         {{"-i", kSource, "-t", "0.300"}},
         {"-ss"},
         1},
    };
    expectScenarios(Video_To_H264_With_DAZuruziv, scenarios, sourceOf);
}

TEST(Trims, ATrimThatKeepsNothingFailsTheBuildWithItsReason) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        double soundStart;
        double start, end;
        const char* reason;
    };
    const Case cases[] = {
        {"an end before the start", Video_To_H264_With_DAZuruziv, 0, 2, 1, "the trim keeps nothing of the source"},
        // Else a file of a few hundredths of a second would be called done.
        {"sound alone, the trim ending before the sound starts", Video_To_MP3_With_DAZuruziv, 3, 0.5, 2.5,
         "the trim keeps none of the sound, which starts 3.0 s into the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        auto node = sourceOf(4);
        node->selectedAudioTrack()->setStart(c.soundStart);
        DNEncoderConfig configuration = config(vantrel::testing::makeTempFolder("out"));
        trimSeconds(c.start, c.end, 4)(*node, configuration);
        EXPECT_EQ(c.builder(node, 0, configuration), nullptr);
        EXPECT_NE(log.added().find(c.reason), std::string::npos) << log.added();
    }
}

// A source whose length is unknown (its reading stopped at the time limit) has no seconds to place
// a trim's fractions on: it is converted whole, and the log says why; where its picture starts is
// no length, on which a trim would keep 7 ms.
TEST(Trims, ASourceOfUnknownLengthIsConvertedWholeAndTheLogSaysTheTrimIsNotApplied) {
    const auto expectConvertedWhole = [](double pictureStart) {
        SCOPED_TRACE(::testing::Message() << "the picture from " << pictureStart << " s");
        LogWatch log;
        auto node = sourceOf(0);
        node->selectedVideoTrack()->setStart(pictureStart);
        DNEncoderConfig configuration = config(vantrel::testing::makeTempFolder("out"));
        trim(*node, 0.25f, 0.75f);
        const DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, configuration);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(contains(record->arguments(), "-ss")) << ::testing::PrintToString(record->arguments());
        EXPECT_FALSE(contains(record->arguments(), "-t")) << ::testing::PrintToString(record->arguments());
        EXPECT_NE(
            log.added().find("the trim of /media/in.mov is not applied: the length of the source is unknown"),
            std::string::npos)
            << log.added();
    };
    for (const double pictureStart : {0.0, 0.014}) expectConvertedWhole(pictureStart);
}

// Each output starts at the trim's first frame and lasts its length, both within one frame.
TEST(Trims, TheEngineCutsWhereTheTrimSays) {
    struct Case {
        double start;
        double length;
    };
    for (const Case c : {Case{0, 0.3}, Case{0.5, 2.5}, Case{1.25, 0.3}}) {
        SCOPED_TRACE(::testing::Message() << "from " << c.start << " s for " << c.length << " s");
        auto node = fileNode(dazuruziv::testing::media("frame-counter.mp4"), 64, 48, 4);
        node->selectedVideoTrack()->setFps(kCounterRate);
        const auto probe = convertTrimmed(node, c.start, c.start + c.length);
        ASSERT_TRUE(probe.readable);
        EXPECT_NE(dazuruziv::testing::streamOf(probe, "audio"), nullptr);
        const double frame = 1 / kCounterRate;
        EXPECT_NEAR(probe.duration, c.length, frame);
        const std::vector<int> shown = shownFrameNumbers(node->outputName());
        ASSERT_FALSE(shown.empty());
        EXPECT_NEAR(shown.front(), c.start * kCounterRate, 1);
        EXPECT_NEAR(static_cast<double>(shown.size()), c.length * kCounterRate, 1);
    }
}

// Recordings whose container records no length: a browser's live WebM, Matroska without an index
// and a camera's raw H.264 and HEVC streams, each frame-counter.mp4's frames.
TEST(Trims, ARecordingWhoseContainerRecordsNoLengthIsFollowedAndTrimmedLikeAnyOther) {
    for (const char* fixture : {"frame-counter-live.webm", "frame-counter-live.mkv", "frame-counter.h264",
                                 "frame-counter.hevc"})
        expectFollowedAndTrimmed(fixture);
}

// With "-ss 0" the engine seeks such a file, loses its sound and still succeeds.
TEST(Trims, AFlashSourceTrimmedFromItsStartKeepsItsSound) {
    const auto probe =
        convertTrimmed(fileNode(dazuruziv::testing::media("flash-mp3.flv"), 160, 120, 3), 0, 1.5);
    ASSERT_TRUE(probe.readable);
    EXPECT_NE(dazuruziv::testing::streamOf(probe, "audio"), nullptr);
    EXPECT_NEAR(probe.duration, 1.5, 0.1);
}
