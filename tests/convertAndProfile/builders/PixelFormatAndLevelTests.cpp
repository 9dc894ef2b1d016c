// The picture the builders ask for: the pixel format the target plays, whatever the source's depth
// and chroma, and an H.264 level that holds the output's frame at its rate.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNH264Level.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

// ffprobe's fields of the first video stream.
std::map<std::string, std::string> videoFields(const std::string& path) {
    // With "default=nw=1" ffprobe prints bare key=value lines without section markers, for example
    // "pix_fmt=yuv420p". A field that ffprobe doesn't print is missing from the map, so a caller's
    // at() throws and the test fails instead of comparing an empty string.
    std::istringstream lines(dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,pix_fmt,bits_per_raw_sample,profile,level,width,height", "-of", "default=nw=1",
         path}));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        // The split is at the first '=', so a value may itself contain one. Lines without any are
        // skipped.
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// A fixture as the loader sees it, with the profile chosen.
std::shared_ptr<DNFileNode> loaded(const std::string& fixture, const std::shared_ptr<DNProfile>& profile) {
    auto node = DNFileNode::fileNodeWithFile(dazuruziv::testing::media(fixture), false);
    // A null node is handed back as it is, so that the caller's ASSERT_NE can name the fixture
    // that didn't load.
    if (node) node->setProfile(profile);
    return node;
}

}  // namespace

TEST(H264Level, TheLeastLevelHoldsTheFrameAndTheRate) {
    struct Case {
        int width, height;
        double rate;
        // The floor taken from the profile. Levels are written as ten times their number, so 31 is
        // level 3.1.
        int lowest;
        int level;
    };
    // The sums are in macroblocks of 16x16 pixels, with a partial one counted whole: 1080 lines
    // make 68 rows, so 1920x1080 is 120 * 68 = 8160 a frame. At 30 a second that is 244800, under
    // 4.0's 245760; at 60 it is 489600, which only 4.2's 522240 holds. A level limits the frame's
    // size, its rate and the length of one side, and the answer must satisfy all three.
    const Case cases[] = {
        {176, 144, 15, 10, 10},      // 99 macroblocks, 1485 a second: the smallest level
        {160, 120, 25, 30, 30},      // never below the profile's own level
        {160, 120, 25, 40, 40},      //
        {640, 480, 25, 10, 30},      // 30000 a second is past 2.2
        {1280, 720, 25, 30, 31},     // 3600 a frame is past 3.0's 1620
        {1280, 720, 30, 30, 31},     // exactly 3.1's 108000 a second
        {1280, 720, 50, 30, 32},     //
        {1920, 1080, 25, 30, 40},    // 8160 a frame is past 3.2's 5120
        {1920, 1080, 30, 30, 40},    // 244800 a second, just inside 4.0
        {1920, 1080, 60, 30, 42},    //
        {3840, 2160, 30, 30, 51},    //
        {4096, 256, 25, 30, 40},     // 256 macroblocks across: too wide for 3.2's frame
        {16384, 16384, 60, 30, 62},  // beyond every level: the highest
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DNLeastH264Level(c.width, c.height, c.rate, c.lowest), c.level)
            << c.width << "x" << c.height << " at " << c.rate << ", at least " << c.lowest;
    }
}

TEST(H264Level, TheBaselineBuilderWritesTheLevelOfItsOutputFrame) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    struct Case {
        const char* name;
        int width, height;
        const char* resolution;
        const char* rate;
        const char* level;
        // The last row needs both: 720p is 3600 macroblocks, so the average of 30 a second would
        // fit level 3.1, but the peak of 60 gives 216000 a second, exactly 3.2's limit.
        float fps = 25, highestFps = 0;  // the source's
    };
    // The level must follow the output, not the source. 1080p scaled to 640x360 is 40 * 23 = 920
    // macroblocks, or 23000 a second at 25, so the profile's 3.0 is enough. 720p from a source of
    // 25 but written at 50 makes 180000 a second, past 3.1's 108000.
    const Case cases[] = {
        {"a small source keeps the profile's level", 640, 480, "keep origin", "keep origin", "30"},
        {"1080p kept as it is", 1920, 1080, "keep origin", "keep origin", "40"},
        {"1080p scaled to the profile's frame", 1920, 1080, "640x360", "keep origin", "30"},
        {"720p at the profile's rate of 50", 1280, 720, "keep origin", "50", "32"},
        {"720p kept with each frame's time, 30 a second on average and 60 in places", 1280, 720,
         "keep origin", "keep origin", "32", 30, 60},
    };
    for (const Case& c : cases) {
        auto node = fileNode("/media/in.mov", c.width, c.height, 10);
        node->profile()->videoResolution()->setCurrentValue(c.resolution);
        node->profile()->videoFrameRate()->setCurrentValue(c.rate);
        node->selectedVideoTrack()->setFps(c.fps);
        node->selectedVideoTrack()->setHighestFps(c.highestFps);
        DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, config(folder));
        // Fatal, because the next line dereferences the record.
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_TRUE(containsRun(record->arguments(), {"-profile:v", "baseline", "-level", c.level, "-bf"}))
            << c.name << ": " << ::testing::PrintToString(record->arguments());
    }
}

namespace {

// Deep and full pictures through each family of H.264 profiles and the MPEG-2 ones, and the
// formats with a pixel format of their own.
struct DeepSource {
    const char* fixture;
    const char* profile;
    const char* pixelFormat;  // what the output must have
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in DeepSource's namespace.
// Without it a failing case would show the struct's raw bytes.
void PrintTo(const DeepSource& source, std::ostream* out) {
    *out << source.fixture << " with " << source.profile;
}

class DeepSourceConversion : public ::testing::TestWithParam<DeepSource> {};

}  // namespace

// Runs a real conversion: the shipped profile names its builder, the builder writes the engine's
// arguments, the engine runs them, and the file it leaves is probed.
TEST_P(DeepSourceConversion, TheOutputHasThePixelFormatTheTargetPlays) {
    const auto& [fixture, profileName, pixelFormat] = GetParam();
    auto profile = shippedProfile(profileName);
    // An empty assembler name is taken as the sign that the profile wasn't found, and is caught
    // here before the name is looked up.
    ASSERT_FALSE(profile->argvAssembler().empty()) << "no shipped profile " << profileName;
    auto node = loaded(fixture, profile);
    ASSERT_NE(node, nullptr) << fixture;
    // The lookup gives null for a name without a builder and its result is called at once, so each
    // profile listed below must name a row that has one.
    DNArgvRecordPtr record = DNFindArgvAssembler(profile->argvAssembler())(
        node, 0, config(vantrel::testing::makeTempFolder("deep")));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());

    const auto probe = dazuruziv::testing::probe(node->outputName());
    EXPECT_TRUE(probe.readable) << "the whole file decodes";
    const auto video = videoFields(node->outputName());
    EXPECT_EQ(video.at("pix_fmt"), pixelFormat);
    // The pixel format is checked for every codec, the depth and profile name only for H.264. The
    // search is for part of the name, so "High 10 Intra" fails as well as "High 10", while plain
    // "High" passes.
    if (video.at("codec_name") == "h264") {
        EXPECT_EQ(video.at("bits_per_raw_sample"), "8");
        EXPECT_EQ(video.at("profile").find("High 10"), std::string::npos) << video.at("profile");
        EXPECT_EQ(video.at("profile").find("4:2:2"), std::string::npos) << video.at("profile");
    }
}

// ProRes is the one row that expects 10 bits and 4:2:2, which shows that depth is reduced per
// target and not everywhere.
INSTANTIATE_TEST_SUITE_P(Families, DeepSourceConversion,
                         ::testing::Values(DeepSource{"camera-10bit-422.mkv", "MP4_H264_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "HD_MP4_H264_profile",
                                                      "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "Phone_MP4_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "MOV_H264_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "MKV_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "3GP_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "FLV_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "MPEG2_profile", "yuv420p"},
                                           DeepSource{"camera-10bit-422.mkv", "DV_PAL_profile", "yuv420p"},
                                           DeepSource{"hevc-10bit.mkv", "MP4_H264_profile", "yuv420p"},
                                           DeepSource{"hevc-10bit.mkv", "WebM_profile", "yuv420p"},
                                           DeepSource{"hevc-10bit.mkv", "DVD_PAL_profile", "yuv420p"},
                                           DeepSource{"hevc-10bit.mkv", "ProRes_422_profile", "yuv422p10le"}),
                         [](const auto& info) {
                             // MP4_H264_profile is listed with two fixtures and each fixture with
                             // several profiles, so only the pair gives the unique name GoogleTest
                             // requires.
                             std::string name =
                                 std::string(info.param.profile) + "_from_" + info.param.fixture;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "hevc-10bit.mkv" becomes "hevc_10bit_mkv". The cast matters because
                             // isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(H264Level, A1080pSourceOnAKeepOriginProfileGetsALevelThatHoldsIt) {
    // The MP4 profile's baseline level is 3.0 and it keeps the source's frame and rate.
    auto node = loaded("1080p.mp4", shippedProfile("MP4_H264_profile"));
    ASSERT_NE(node, nullptr);
    DNArgvRecordPtr record = DNFindArgvAssembler(node->profile()->argvAssembler())(
        node, 0, config(vantrel::testing::makeTempFolder("hd")));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    const auto video = videoFields(node->outputName());
    // The size is checked along with the level, since a picture scaled down could fit a lower
    // level.
    EXPECT_EQ(video.at("width"), "1920");
    EXPECT_EQ(video.at("height"), "1080");
    EXPECT_EQ(video.at("level"), "40") << "1920x1080 at 25 frames a second needs level 4.0";
}
