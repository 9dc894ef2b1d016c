// The vectors of the AVI, AVC, WMV, FLV, MPEG-2 and transport-stream disc builders, built from a
// node that reads the fixture DVD's folder, run through the disc engine; ffprobe shows that each
// output is the container and codecs the builder asks for. Title 2 of the fixture plays 1 s of a
// 720x576 16:9 picture with an English AC-3 5.1 track and a German MPEG-1 Layer II stereo track.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "DVDBuilderTestSupport.h"
#include "DiscEngineSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVC.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FLV.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+TS.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+WMV.h"

using namespace dvd_builders_test;
namespace fs = std::filesystem;
namespace qv = qvvideocore::testing;

namespace {

// A node reading the fixture DVD's folder, with its second title as the disc scanner describes it.
std::shared_ptr<DNDVDNode> fixtureNode(const DVDProfileValues& values, int audioStream) {
    // dvdNode() already supplies a first title, so the one appended below lands at index 1 and
    // becomes title 2 of the disc.
    auto node = dvdNode(1, values);
    readFrom(*node, NXDVDSourceTypeFolder, qv::fixtureFolder());
    auto title = dvdTitle(720, 576, 1, 2, DNSize{16, 9});
    // Title and track indexes count from 0. They must match the fixture, since the builder turns
    // them into the title and audio stream that the engine opens.
    title->setIndex(1);
    title->setFps(25);
    title->audioTracks()[0]->setIndex(0);
    // Track 0 is the 5.1 track, hence six channels. audioStream picks 0 for it or 1 for the stereo
    // track.
    title->audioTracks()[0]->setChannel(6);
    title->audioTracks()[1]->setIndex(1);
    title->setting()->setAudioIndex(audioStream);
    node->appendTitle(title);
    return node;
}

// The strings up to channels go into the profile, and audioStream goes into the title's settings.
// The four fields after them are what ffprobe must report about the finished file.
struct Case {
    const char* name;
    DNArgvAssembler builder;
    std::string suffix, videoCodec, audioCodec, channels;
    int audioStream;
    const char* format;  // in ffprobe's format name
    const char* videoOut;
    const char* audioOut;
    const char* channelsOut;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Case. Without it a failure would print the raw bytes of the case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class DVDFormatBuilderEngineRun : public ::testing::TestWithParam<Case> {};

TEST_P(DVDFormatBuilderEngineRun, OutputIsTheContainerAndCodecsOfTheBuilder) {
    const Case& c = GetParam();
    DVDProfileValues values;
    values.aspect = "16x9";
    values.suffix = c.suffix;
    values.videoCodec = c.videoCodec;
    values.audioCodec = c.audioCodec;
    values.channels = c.channels;
    values.videoQuality = "800";
    auto node = fixtureNode(values, c.audioStream);
    // TMPDIR must be set, because getenv() gives null otherwise and a path cannot be made from
    // that.
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "out";
    fs::create_directories(folder);

    DNArgvRecordPtr record = c.builder(node, 1, dvdConfig(folder.string()));
    ASSERT_TRUE(record);
    // The copy is needed: begin() and end() below must come from the same vector. The first
    // argument, "encoder", is dropped because runVector() takes the options alone; the run length
    // travels beside them.
    const std::vector<std::string> arguments = record->arguments();
    const qv::RunReport report =
        qv::runVector(std::vector<std::string>(arguments.begin() + 1, arguments.end()), record->runLength);
    std::string log;
    for (const std::string& line : report.log) log += line + "\n";
    // With no finished file the probes below would mean nothing, so a failed run ends the case and
    // shows the engine's log.
    ASSERT_EQ(report.result, 0) << report.error << "\n" << log;

    const std::string output = node->titleAtIndex(1)->outputName();
    EXPECT_EQ(output, (folder / ("MOVIE_T2." + c.suffix)).string());
    const qv::Probe result = qv::probe(output);
    // ffprobe can report several names for one container, such as "mov,mp4,m4a", so a part of the
    // text is enough.
    EXPECT_NE(result.format.find(c.format), std::string::npos) << result.format;
    // Accepts 0.75 to 1.25 s, since frames and audio packets rarely end exactly on the second.
    EXPECT_NEAR(result.duration, 1.0, 0.25);
    const auto* video = result.stream("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->at("codec_name"), c.videoOut);
    const auto* audio = result.stream("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->at("codec_name"), c.audioOut);
    EXPECT_EQ(audio->at("channels"), c.channelsOut);
    // The run must leave no child process behind.
    EXPECT_TRUE(qv::childProcesses().empty());
    // Clearing the folder frees the name. The DivX and Xvid cases both write MOVIE_T2.avi, and a
    // leftover file would turn the second into "MOVIE_T2 (1).avi".
    fs::remove_all(folder);
}

// Copied sound ignores the profile's channels: MPEG2CopiesTheAC3 asks for 2 and still yields 6.
// MPEG2WithMP2 reads the same six-channel track but encodes it, so it comes out as 2. The last
// argument turns the case names into test names, so they must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Builders, DVDFormatBuilderEngineRun,
    ::testing::Values(Case{"DivXWithMP3", DVD_To_AVI_DIVX_Default_With_QVEncoder, "avi", "DIVX", "mp3", "2",
                           1, "avi", "mpeg4", "mp3", "2"},
                      Case{"XvidCopiesTheSixChannelAC3", DVD_To_AVI_XVID_Default_With_QVEncoder, "avi",
                           "XVID", "keep origin", "6", 0, "avi", "mpeg4", "ac3", "6"},
                      Case{"AVC", DVD_To_AVC_Default_With_QVEncoder, "mp4", "h264", "aac", "2", 1, "mp4",
                           "h264", "aac", "2"},
                      Case{"WMV", DVD_To_WMV_MP3_Default_With_QVEncoder, "wmv", "wmv2", "mp3", "2", 1, "asf",
                           "wmv2", "mp3", "2"},
                      Case{"FLV", DVD_To_FLV_With_QVEncoder, "flv", "flv", "mp3", "2", 1, "flv", "flv1",
                           "mp3", "2"},
                      Case{"MPEG2CopiesTheAC3", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, "mpg",
                           "mpeg2video", "keep origin", "2", 0, "mpeg", "mpeg2video", "ac3", "6"},
                      Case{"MPEG2WithMP2", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, "mpg",
                           "mpeg2video", "mp2", "2", 0, "mpeg", "mpeg2video", "mp2", "2"},
                      Case{"TransportStreamH264", DVD_To_TS_H264_Default_With_QVEncoder, "m2ts", "h264",
                           "aac", "2", 1, "mpegts", "h264", "aac", "2"},
                      Case{"TransportStreamMPEG4", DVD_To_TS_MPEG4_Default_With_QVEncoder, "ts", "mpeg4",
                           "aac", "2", 1, "mpegts", "mpeg4", "aac", "2"},
                      Case{"TransportStreamMPEG2", DVD_To_TS_MPEG2_Default_With_QVEncoder, "mts",
                           "mpeg2video", "mp2", "2", 1, "mpegts", "mpeg2video", "mp2", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
