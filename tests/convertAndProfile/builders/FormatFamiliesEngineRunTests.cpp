// Each family of format builders runs for real through the general converter engine: two files
// are converted one by one, as the conversion manager converts a group's members, and then joined
// by the same builder; a rendered slideshow converts as the file node of its movie. Every output
// must hold the container, codecs and frame the profile promises.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/RenderedSlideshow.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+3GP.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AVI.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioFormats.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioOnly.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+FLV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MKV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG4.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+ProRes.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+SWF_RM.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+WEBM_ASF.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

// Rows fill this by position, so the order of the fields matters, and a row that stops after the
// sound codec leaves width and height at 0. The codecs are compared exactly, while the container
// only has to occur inside the name ffprobe gives.
struct Expected {
    std::string container;  // as ffprobe names the format
    std::string video;      // codec; empty: no picture at all
    std::string audio;
    int width = 0, height = 0;  // 0: the source's 160x120
};

// One row of a table: the builder, the edit that turns a fresh h264Profile() into that family's
// profile, and what the output must then hold. The edit may do nothing, as for the two MP4 rows.
struct FamilyCase {
    const char* name;
    DNArgvAssembler builder;
    std::function<void(DNProfile&)> profile;
    Expected expected;
};

// The fixture clips as the inspection sees them: 160x120 at 25 fps with one sound track.
std::shared_ptr<DNFileNode> clip(const std::string& name, float seconds) {
    auto node = fileNode(dazuruziv::testing::media(name), 160, 120, seconds);
    // The sound gets the same length as the clip. Index 0 requires that fileNode has already made
    // an audio track.
    node->audioTracks()[0]->setDuration(seconds);
    return node;
}

// How the picture sits in the profile's frame: a group member is expanded to fill it, a single
// file is fitted inside it (a format with a fixed frame still fills it).
enum class Frame { Filled, Fitted };

// Probes the finished file and compares it with the row. The fatal check on the streams returns
// from this helper only, so a calling test carries on after an unreadable file.
void expectOutput(const std::string& path, const Expected& expected, double seconds,
                  Frame frame = Frame::Filled) {
    SCOPED_TRACE(path);
    const auto probe = dazuruziv::testing::probe(path);
    ASSERT_FALSE(probe.streams.empty()) << "ffprobe cannot read the output";
    // ffprobe reports one list of names for related containers, such as "mov,mp4,m4a,3gp,3g2,mj2",
    // so a search finds "mp4", "mov" or "3gp" in it where equality would fail.
    EXPECT_NE(probe.format.find(expected.container), std::string::npos) << probe.format;
    // A joined file of 5 s passes from 4.65 to 5.35 s, which leaves room for codecs whose frames
    // do not end exactly on the cut.
    EXPECT_NEAR(probe.duration, seconds, 0.35);
    // These stay empty when no stream of that type exists. A sound-only family therefore passes
    // with an empty video name, and an unexpected picture fails the comparison below.
    std::string video, audio;
    int width = 0, height = 0;
    for (const auto& stream : probe.streams) {
        const std::string type = stream["codec_type"];
        // Picture and sound must decode; the navigation packets of a DVD stream have no frames.
        if (type == "video" || type == "audio") {
            // atoi gives 0 for an empty or non-numeric count, so a stream without a usable frame
            // count fails as well.
            EXPECT_GT(std::atoi(stream["nb_read_frames"].c_str()), 0) << type;
        }
        if (type == "video") {
            video = stream["codec_name"];
            width = std::atoi(stream["width"].c_str());
            height = std::atoi(stream["height"].c_str());
        } else if (type == "audio") {
            audio = stream["codec_name"];
        }
    }
    EXPECT_EQ(video, expected.video);
    EXPECT_EQ(audio, expected.audio);
    // Without a picture there is no size to compare: width and height are still 0 and would fail
    // against 160x120.
    if (expected.video.empty()) return;
    const int frameWidth = expected.width ? expected.width : 160;
    const int frameHeight = expected.height ? expected.height : 120;
    if (frame == Frame::Filled) {
        EXPECT_EQ(width, frameWidth);
        EXPECT_EQ(height, frameHeight);
    } else {
        // A fitted picture must stay within the frame and touch it in at least one direction. In a
        // 176x144 frame, 176x132 passes because the width matches, while 160x120 fails because
        // neither side does.
        EXPECT_LE(width, frameWidth);
        EXPECT_LE(height, frameHeight);
        EXPECT_TRUE(width == frameWidth || height == frameHeight) << width << "x" << height;
    }
}

// Sets the file suffix and the container format to the same word. Rows that do not call it keep
// the values of h264Profile().
void useFormat(DNProfile& profile, const char* suffix) {
    profile.setFileNameSuffix(suffix);
    profile.setFileFormat(suffix);
}

// The table is built on the first call and shared by reference afterwards. The join test walks it
// directly, and everyFamily() adds it to the slideshow cases, so a new row here is tested both
// ways.
const std::vector<FamilyCase>& families() {
    static const std::vector<FamilyCase> table = {
        {"MKV with Xvid and MP3",
         Video_To_MKV_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "mkv");
             // These are encoder names, while the expected fields hold codec names as ffprobe
             // reports them: libxvid writes "mpeg4" and libmp3lame writes "mp3".
             p.videoCodec()->setCurrentValue("libxvid");
             p.audioCodec()->setCurrentValue("libmp3lame");
         },
         {"matroska", "mpeg4", "mp3"}},
        {"ASF",
         Video_To_ASF_With_DAZuruziv,
         [](DNProfile& p) { useFormat(p, "asf"); },
         {"asf", "mpeg4", "wmav2"}},
        {"ProRes 422 LT",
         Video_To_ProRes422LT_With_DAZuruziv,
         [](DNProfile& p) { useFormat(p, "mov"); },
         {"mov", "prores", "aac"}},
        {"3G2 with H.264",
         Video_To_3G2_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "3g2");
             // The same frame stands in the expected fields as 176 and 144; change both together.
             p.videoResolution()->setCurrentValue("176x144");
             p.audioSampleRate()->setCurrentValue("22050");
             // One channel at 22050 Hz goes into the profile, but expectOutput compares only the
             // sound codec, not its rate or channels.
             p.audioChannel()->setCurrentValue("1");
         },
         {"3gp", "h264", "aac", 176, 144}},
        {"PAL DV fitted to its frame",
         Video_To_DV_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "dv");
             // PAL DV has a fixed 720x576 frame, so the 160x120 clip has to come out at that size.
             p.videoResolution()->setCurrentValue("720x576");
             p.videoAspect()->setCurrentValue("4x3");
         },
         {"dv", "dvvideo", "pcm_s16le", 720, 576}},
        {"FLV with its own H.263",
         Video_To_FLV_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "flv");
             // ffprobe reports the H.263 variant used in FLV as "flv1", hence the different name
             // in the expected fields.
             p.videoCodec()->setCurrentValue("h263");
         },
         {"flv", "flv1", "mp3"}},
        {"RealMedia",
         Video_To_RM_With_DAZuruziv,
         [](DNProfile& p) { useFormat(p, "rm"); },
         {"rm", "rv20", "ac3"}},
        {"OGG Vorbis sound",
         Video_To_OGG_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "ogg");
             // The profile loses its video codec, and the empty video field of the row demands an
             // output without any picture stream.
             p.setVideoCodec(nullptr);
         },
         {"ogg", "", "vorbis"}},
    };
    return table;
}

// The families the table above leaves out, whose groups the catalogue conversion joins.
const std::vector<FamilyCase>& fileFamilies() {
    // The first two rows share an unedited profile, so the difference between h264 and mpeg4 in
    // their outputs comes from the builder alone.
    static const std::vector<FamilyCase> table = {
        {"MP4 with H.264", Video_To_H264_With_DAZuruziv, [](DNProfile&) {}, {"mp4", "h264", "aac"}},
        {"MP4 with MPEG-4", Video_To_MPEG4_With_DAZuruziv, [](DNProfile&) {}, {"mp4", "mpeg4", "aac"}},
        {"AVI",
         Video_To_AVI_With_DAZuruziv,
         [](DNProfile& p) { useFormat(p, "avi"); },
         {"avi", "mpeg4", "mp3"}},
        {"MPEG-2",
         Video_To_MPEG2_With_DAZuruziv,
         [](DNProfile& p) { useFormat(p, "mpg"); },
         {"mpeg", "mpeg2video", "mp2"}},
        {"PAL DVD-Video",
         Video_To_PALDVD_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "vob");
             p.videoResolution()->setCurrentValue("720x576");
             p.videoAspect()->setCurrentValue("4x3");
         },
         {"mpeg", "mpeg2video", "ac3", 720, 576}},
        {"AC-3 sound",
         Video_To_AC3_With_DAZuruziv,
         [](DNProfile& p) {
             useFormat(p, "ac3");
             p.setVideoCodec(nullptr);
         },
         {"ac3", "", "ac3"}},
    };
    return table;
}

// Returns a copy, so appending leaves both static tables as they were. The 6 file families come
// first, then the 8 of the join test, 14 cases in all.
std::vector<FamilyCase> everyFamily() {
    std::vector<FamilyCase> all = fileFamilies();
    all.insert(all.end(), families().begin(), families().end());
    return all;
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, and the names must
// differ within a suite. "MP4 with H.264" becomes "MP4_with_H_264", so two rows must not differ in
// punctuation alone. The cast is needed because isalnum is undefined for negative char values.
std::string testNameOf(const FamilyCase& family) {
    std::string name = family.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FamilyCase. Otherwise a failure would show the parameter as raw bytes.
void PrintTo(const FamilyCase& family, std::ostream* out) {
    *out << family.name;
}

class RenderedSlideshowFamilies : public ::testing::TestWithParam<FamilyCase> {};

}  // namespace

TEST(FormatFamiliesEngineRun, DVCarriesItsOwnRateWhateverTheSourceRate) {
    // The 25 fps clip keeps its rate in PAL DV and becomes 29.97 fps in NTSC DV.
    const std::pair<const char*, const char*> targets[] = {{"720x576", "25/1"}, {"720x480", "30000/1001"}};
    for (const auto& [size, rate] : targets) {
        auto node = clip("clip.mp4", 3);
        node->profile()->setFileNameSuffix("dv");
        node->profile()->videoResolution()->setCurrentValue(size);
        DNArgvRecordPtr record =
            Video_To_DV_With_DAZuruziv(node, 0, config(vantrel::testing::makeTempFolder("dv")));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
        // ffprobe writes the fields in its own order, not the requested one: width, height, then
        // rate, as in "720,576,25/1".
        std::string probed = dazuruziv::testing::captureOutput(
            {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
             "stream=r_frame_rate,width,height", "-of", "csv=p=0", node->outputName()});
        while (!probed.empty() && (probed.back() == '\n' || probed.back() == '\r')) probed.pop_back();
        // Splitting at fixed places works because both sizes have a three-digit width: "720x480"
        // gives "720" and "480", and with the rate "720,480,30000/1001".
        const std::string frame(size);
        EXPECT_EQ(probed, frame.substr(0, 3) + "," + frame.substr(4) + "," + rate) << size;
    }
}

TEST(FormatFamiliesEngineRun, EachFamilyConvertsTwoFilesAndJoinsThem) {
    // A fatal check inside the loop ends the whole test, so the families after the failing one do
    // not run.
    for (const FamilyCase& family : families()) {
        SCOPED_TRACE(family.name);
        const std::string members = vantrel::testing::makeTempFolder("members");
        const std::string output = vantrel::testing::makeTempFolder("output");
        // Both members and the group share this one profile, so the join works with the settings
        // its members were converted with.
        auto profile = h264Profile();
        family.profile(*profile);

        auto first = clip("clip.mp4", 3);
        auto second = clip("clip2.mp4", 2);
        for (const auto& member : {first, second}) {
            member->setProfile(profile);
            // Makes each member fill the profile's frame, which is why the default Frame::Filled
            // applies to the member and to the joined file.
            member->setting()->setAutoExpandToProfile(true);
            DNArgvRecordPtr record = family.builder(member, 0, config(members));
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
        }
        expectOutput(first->outputName(), family.expected, 3);

        auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
        group->setProfile(profile);
        group->nodeInfo()->setOutputName("Joined");
        DNArgvRecordPtr joined = family.builder(group, 0, config(output));
        ASSERT_NE(joined, nullptr);
        // The run length of a join is the sum of its members, 3 + 2 seconds.
        EXPECT_EQ(joined->runLength, 5);
        ASSERT_EQ(runOnEngine(*joined), 0) << ::testing::PrintToString(joined->arguments());
        expectOutput(group->outputName(), family.expected, 5);
    }
}

// Unlike the join test, nothing here asks for expansion to the profile, so the picture is checked
// as Fitted.
TEST_P(RenderedSlideshowFamilies, TheMovieConvertsAsTheSlideshowsFileNode) {
    const FamilyCase& family = GetParam();
    auto profile = h264Profile();
    family.profile(*profile);
    auto show = slideshow_test::renderedSlideshow(profile, "Slideshow");
    const std::string output = vantrel::testing::makeTempFolder("slideshow");

    DNArgvRecordPtr record = family.builder(show->fileNode(), 0, config(output));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    const std::string converted = show->fileNode()->outputName();
    // rfind with position 0 is a test for a prefix. The part after the dot is left open because
    // the suffix differs between families.
    EXPECT_EQ(converted.rfind(output + "/Slideshow.", 0), 0u) << converted;
    expectOutput(converted, family.expected, slideshow_test::kMovieSeconds, Frame::Fitted);
}

INSTANTIATE_TEST_SUITE_P(EachFamily, RenderedSlideshowFamilies, ::testing::ValuesIn(everyFamily()),
                         [](const auto& info) { return testNameOf(info.param); });
