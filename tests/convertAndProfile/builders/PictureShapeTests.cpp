// The picture's shape: sizes, bars and aspect flags worked out from the picture as it is shown
// (after the file's rotation, with its sample aspect), the model that records both, and real
// conversions of turned and anamorphic sources checked with ffprobe.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "EngineTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

// The value that follows an option in the vector; empty when the option is absent.
std::string valueOf(const Arguments& arguments, const std::string& option) {
    auto found = std::find(arguments.begin(), arguments.end(), option);
    // The second test covers an option that stands last in the vector, where reading the next
    // element would run past the end.
    return found == arguments.end() || found + 1 == arguments.end() ? std::string() : *(found + 1);
}

// A row describes the source first, then the builder and the choices made in profile and setting,
// and last the graph and flag expected from them.
struct ShapeCase {
    const char* name;
    int width, height;
    // The width of a pixel relative to its height. With 64/45 a stored width of 720 is shown as
    // 1024.
    double sampleAspect;
    int rotation;  // of the file's display matrix
    DNArgvAssembler builder;
    const char* resolution;
    const char* aspect;
    // The turn chosen by the user, which comes on top of the file's own rotation.
    int userRotation;
    // Runs after the other values of the row have been set, so it can add to them or override
    // them.
    std::function<void(DNFileNode&)> edit;
    std::string graph;       // after the stream mark; "" for no graph
    std::string aspectFlag;  // "" when none is written
};

// GoogleTest finds this through the namespace of the type and prints the name. Without it a
// failing row would be shown as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows without an edit pass this function, because calling an empty std::function throws.
void noEdit(DNFileNode&) {}

void cropLeftHalf(DNFileNode& node) {
    node.setting()->setCropEnable(true);
    // The rectangle is x, y, width and height as fractions of the upright picture. A 192x108 frame
    // turned by 90 is 108 wide, so half of it is 54, which comes out as 56: sizes here are
    // multiples of four. On 720x576 with 64/45 pixels the crop is 360 stored pixels, shown as 360
    // * 64 / 45 = 512.
    node.setting()->setCropRectPercent({0, 0, 0.5f, 1});
}

void padToProfile(DNFileNode& node) {
    // Asks for bars from a builder that would otherwise write the fitted picture at its own size:
    // 204x360 stays as it is without this, and is padded to 640x360 with it.
    node.setting()->setAutoExpandToProfile(true);
}

// The choices of the shipped MPEG-1 profiles: the Video CD's offer only its frames at 4:3.
void videoCDChoices(DNFileNode& node) {
    // The lists of choices matter here, not just the current values. The MPEG-1 builder is given
    // 352x288 at 4x3 with both this list and the wider one below, and only this list leads to the
    // fixed frame with bars and wide pixels.
    node.profile()->videoResolution()->setValues({"352x288", "352x240"});
    node.profile()->videoAspect()->setValues({"4x3"});
}

void mpeg1Choices(DNFileNode& node) {
    // A profile that offers "keep origin" and other sizes is an ordinary one. At 352x288 a 720p
    // picture is then fitted to 352x200 with square pixels and no bars.
    node.profile()->videoResolution()->setValues({"keep origin", "320x240", "352x240", "352x288", "640x480"});
    node.profile()->videoAspect()->setValues({"keep origin", "4x3", "16x9"});
}

// In ffmpeg's pad filter ow and iw are the widths after and before padding, so half the difference
// centres the picture: 540 in 720 leaves 90 on either side. When the picture already fills the
// frame the offsets are zero, but the filter is written all the same.
constexpr const char* kPAL = "pad=720:576:(ow-iw)/2:(oh-ih)/2";
constexpr const char* kNTSC = "pad=720:480:(ow-iw)/2:(oh-ih)/2";
constexpr const char* kPALVideoCD = "pad=352:288:(ow-iw)/2:(oh-ih)/2";
constexpr const char* kNTSCVideoCD = "pad=352:240:(ow-iw)/2:(oh-ih)/2";

// The head has to end with a comma and the tail to begin with one, since nothing is put between
// the parts.
std::string withPad(const std::string& head, const char* pad, const std::string& tail) {
    return head + pad + tail;
}

class PictureShape : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(PictureShape, SizesBarsAndFlagsFollowTheShownPicture) {
    const ShapeCase& c = GetParam();
    // The path and the length are the same for all rows; what varies is the shape of the picture.
    auto node = fileNode("/media/in.mov", c.width, c.height, 10);
    auto video = node->selectedVideoTrack();
    // Pixel aspect and rotation belong to the track, as properties of the file, while the user's
    // turn goes into the setting. The builder has to combine the two.
    video->setSampleAspect(c.sampleAspect);
    video->setRotation(c.rotation);
    node->profile()->videoResolution()->setCurrentValue(c.resolution);
    node->profile()->videoAspect()->setCurrentValue(c.aspect);
    // With the file's 270 and the user's 90 the turns add up to 360, so a 192x108 clip fills a
    // 16:9 frame again. Its graph scales to 576:720 first and transposes afterwards, which is why
    // the two sizes look swapped there.
    node->setting()->setRotationAngle(c.userRotation);
    // This comes last, so that an edit finds the finished profile and setting.
    c.edit(*node);

    DNArgvRecordPtr record = c.builder(node, 0, config(vantrel::testing::makeTempFolder("shape")));
    ASSERT_NE(record, nullptr);
    const Arguments arguments = record->arguments();
    const std::string graph = valueOf(arguments, "-filter_complex");
    // The stream mark up to the first bracket is cut off, so "[0:#1]scale=640:360" is compared
    // from "scale" on. An absent graph stays empty and matches the rows that expect none.
    EXPECT_EQ(graph.empty() ? graph : graph.substr(graph.find(']') + 1), c.graph)
        << ::testing::PrintToString(arguments);
    // The flag is compared as text and describes the frame really written. A 720p picture fitted
    // to 352x200 therefore says 44:25 and not 16:9, because the height was rounded from 198.
    // Absence is checked as well, through the empty value.
    EXPECT_EQ(valueOf(arguments, "-aspect"), c.aspectFlag) << ::testing::PrintToString(arguments);
}

// The fixed frames: PAL DVD at 1024x576 shown (64/45 pixels) or 768x576 (16/15), NTSC DVD at
// 853x480 (32/27) or 640x480 (8/9). A picture fits in shown units and keeps its shape with bars.
INSTANTIATE_TEST_SUITE_P(
    FixedFrames, PictureShape,
    ::testing::Values(
        ShapeCase{"wide PAL pixels fill a 16:9 PAL DVD", 720, 576, 64.0 / 45, 0,
                  Video_To_PALDVD_With_DAZuruziv, "720x576", "16x9", 0, noEdit,
                  "scale=720:576,pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=64/45[VDAPD];[VDAPD]fps=25[video]",
                  "16:9"},
        ShapeCase{"narrow PAL pixels stand between bars on a 16:9 DVD", 720, 576, 16.0 / 15, 0,
                  Video_To_PALDVD_With_DAZuruziv, "720x576", "16x9", 0, noEdit,
                  withPad("scale=540:576,", kPAL, ",setsar=64/45[VDAPD];[VDAPD]fps=25[video]"), "16:9"},
        ShapeCase{"square 4:3 fills a 4:3 PAL DVD", 640, 480, 1, 0, Video_To_PALDVD_With_DAZuruziv, "720x576",
                  "4x3", 0, noEdit,
                  withPad("scale=720:576,", kPAL, ",setsar=16/15[VDAPD];[VDAPD]fps=25[video]"), "4:3"},
        ShapeCase{"720p fills a 16:9 NTSC DVD", 1280, 720, 1, 0, Video_To_NTSCDVD_With_DAZuruziv, "720x480",
                  "16x9", 0, noEdit,
                  withPad("scale=720:480,", kNTSC, ",setsar=32/27[VDAPD];[VDAPD]fps=30000/1001[video]"),
                  "16:9"},
        ShapeCase{"720p is letterboxed on a 4:3 NTSC DVD", 1280, 720, 1, 0, Video_To_NTSCDVD_With_DAZuruziv,
                  "720x480", "4x3", 0, noEdit,
                  withPad("scale=720:360,", kNTSC, ",setsar=8/9[VDAPD];[VDAPD]fps=30000/1001[video]"), "4:3"},
        ShapeCase{"an upright phone clip stands in a 16:9 PAL DVD", 192, 108, 1, 90,
                  Video_To_PALDVD_With_DAZuruziv, "720x576", "16x9", 0, noEdit,
                  withPad("scale=228:576,", kPAL, ",setsar=64/45[VDAPD];[VDAPD]fps=25[video]"), "16:9"},
        ShapeCase{
            "turned back by the user it fills the frame again", 192, 108, 1, 270,
            Video_To_PALDVD_With_DAZuruziv, "720x576", "16x9", 90, noEdit,
            withPad("scale=576:720,transpose=dir=1,", kPAL, ",setsar=64/45[VDAPD];[VDAPD]fps=25[video]"),
            "16:9"},
        ShapeCase{"a DVD keeping the source's aspect takes the nearer one", 1280, 720, 1, 0,
                  Video_To_PALDVD_With_DAZuruziv, "720x576", "keep origin", 0, noEdit,
                  withPad("scale=720:576,", kPAL, ",setsar=64/45[VDAPD];[VDAPD]fps=25[video]"), "16:9"},
        ShapeCase{"square 4:3 fills NTSC DV", 640, 480, 1, 0, Video_To_DV_With_DAZuruziv, "720x480", "4x3", 0,
                  noEdit, withPad("scale=720:480,", kNTSC, ",setsar=8/9[VDAPD];[VDAPD]fps=30000/1001[video]"),
                  "4:3"},
        ShapeCase{"an upright phone clip on PAL DV", 192, 108, 1, 270, Video_To_DV_With_DAZuruziv, "720x576",
                  "4x3", 0, noEdit,
                  withPad("scale=304:576,", kPAL, ",setsar=16/15[VDAPD];[VDAPD]fps=25[video]"), "4:3"},
        // The Video CD's frames at 4:3: 384x288 shown (12/11 pixels) in PAL, 320x240 (10/11) in NTSC.
        ShapeCase{"720p is letterboxed on a PAL Video CD", 1280, 720, 1, 0, Video_To_MPEG1_With_DAZuruziv,
                  "352x288", "4x3", 0, videoCDChoices, withPad("scale=352:216,", kPALVideoCD, ",setsar=12/11[video]"),
                  "4:3"},
        ShapeCase{"square 4:3 fills an NTSC Video CD", 640, 480, 1, 0, Video_To_MPEG1_With_DAZuruziv, "352x240",
                  "4x3", 0, videoCDChoices, withPad("scale=352:240,", kNTSCVideoCD, ",setsar=10/11[video]"),
                  "4:3"}),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest accepts letters, digits and underscores in a parameter's name, and the names
        // must differ within one instantiation. Two rows that differ in punctuation alone would
        // collide. The cast is needed because std::isalnum is undefined for negative values of
        // char.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Square pixels everywhere else: "keep origin" makes the source's pixels square at their shown
// size, a fit keeps the shown shape, and "-aspect" says what the frame is.
INSTANTIATE_TEST_SUITE_P(
    SquarePixels, PictureShape,
    ::testing::Values(
        ShapeCase{"an upright phone clip needs no graph and says so", 192, 108, 1, 90,
                  Video_To_H264_With_DAZuruziv, "keep origin", "16x9", 0, noEdit, "", "9:16"},
        ShapeCase{"a 4:3 source is not called 16:9", 640, 480, 1, 0, Video_To_H264_With_DAZuruziv,
                  "keep origin", "16x9", 0, noEdit, "", "4:3"},
        ShapeCase{"no flag when the profile keeps the aspect", 640, 480, 1, 0, Video_To_H264_With_DAZuruziv,
                  "keep origin", "keep origin", 0, noEdit, "", ""},
        ShapeCase{"wide PAL pixels made square", 720, 576, 64.0 / 45, 0, Video_To_H264_With_DAZuruziv,
                  "keep origin", "keep origin", 0, noEdit, "scale=1024:576,setsar=1[video]", ""},
        ShapeCase{"narrow PAL pixels of a turned frame", 720, 576, 16.0 / 15, 90,
                  Video_To_H264_With_DAZuruziv, "keep origin", "4x3", 0, noEdit,
                  "scale=576:768,setsar=1[video]", "3:4"},
        ShapeCase{"an upright phone clip fitted to a landscape box", 192, 108, 1, 270,
                  Video_To_H264_With_DAZuruziv, "640x360", "keep origin", 0, noEdit,
                  "scale=204:360,setsar=1[video]", ""},
        ShapeCase{"and padded to it", 192, 108, 1, 90, Video_To_H264_With_DAZuruziv, "640x360", "16x9", 0,
                  padToProfile, "scale=204:360,pad=640:360:(ow-iw)/2:(oh-ih)/2,setsar=1[video]", "16:9"},
        ShapeCase{"the user's quarter turn on top of the file's", 192, 108, 1, 90,
                  Video_To_H264_With_DAZuruziv, "640x360", "16x9", 90, noEdit,
                  "scale=360:640,transpose=dir=1,setsar=1[video]", "16:9"},
        ShapeCase{"wide pixels fitted", 720, 576, 64.0 / 45, 0, Video_To_H264_With_DAZuruziv, "640x480",
                  "keep origin", 0, noEdit, "scale=640:360,setsar=1[video]", ""},
        ShapeCase{"the MPEG-1 profile at the Video CD's size keeps the picture's shape", 1280, 720, 1, 0,
                  Video_To_MPEG1_With_DAZuruziv, "352x288", "4x3", 0, mpeg1Choices,
                  "scale=352:200,setsar=1[video]", "44:25"},
        ShapeCase{"a crop is a fraction of the upright picture", 192, 108, 1, 90,
                  Video_To_H264_With_DAZuruziv, "keep origin", "keep origin", 0, cropLeftHalf,
                  "crop=56:192:0:0[video]", ""},
        ShapeCase{"a crop of wide pixels is shown at its width", 720, 576, 64.0 / 45, 0,
                  Video_To_H264_With_DAZuruziv, "keep origin", "keep origin", 0, cropLeftHalf,
                  "crop=360:576:0:0,scale=512:576,setsar=1[video]", ""}),
    [](const auto& info) {
        std::string name = info.param.name;
        // The same rule as for the fixed frames: other characters become underscores, so the row's
        // sentence can still be read in the test's name.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// A plain test can share this suite name because the parameterized ones are registered under their
// prefixes, as FixedFrames/PictureShape and SquarePixels/PictureShape.
TEST(PictureShape, TheTrackRecordsTurnAndPixelAspectAndTheShownSize) {
    DNTVideo video;
    video.setWidth(720);
    video.setHeight(576);
    // Without a sample aspect the shown size is the stored one, so a new track counts as having
    // square pixels.
    EXPECT_EQ(video.displaySize(), (DNSize{720, 576}));
    video.setSampleAspect(64.0 / 45);
    EXPECT_NEAR(video.displaySize().width, 1024, 0.01);
    // A turn to the left is stored as 270, within 0 to 359. The shown size swaps its sides after
    // the pixel aspect is applied: 1024x576 becomes 576x1024, and not a stretched 576x720.
    video.setRotation(-90);
    EXPECT_EQ(video.rotation(), 270);
    EXPECT_EQ(video.displaySize().width, 576);
    EXPECT_NEAR(video.displaySize().height, 1024, 0.01);
    // The angle is rounded to the nearest quarter turn and brought into one circle: 44 falls to 0,
    // 46 rises to 90, 450 comes down to 90. A value that is not a number counts as no turn.
    const std::pair<double, int> turns[] = {{0, 0},   {90, 90},        {180, 180},  {271.5, 270},
                                            {360, 0}, {450, 90},       {-180, 180}, {44, 0},
                                            {46, 90}, {double(NAN), 0}};
    for (auto [degrees, expected] : turns) {
        // The call replaces the former angle and does not add to it, so the entries do not depend
        // on their order.
        video.setRotation(degrees);
        EXPECT_EQ(video.rotation(), expected) << degrees;
    }
    // Besides zero, negative and non-finite values, ratios far from real pixels such as 0.01 and
    // 100 are refused as well. The track still holds 64/45 when the loop begins, so the first
    // entry also shows that a refused value resets to 1 and does not keep the old one.
    for (double nonsense : {0.0, -1.0, 0.01, 100.0, double(NAN), double(INFINITY)}) {
        video.setSampleAspect(nonsense);
        EXPECT_EQ(video.sampleAspect(), 1) << nonsense;
    }
}

TEST(PictureShape, AWatermarkOnWidePixelsIsDrawnAsSeenAndSqueezed) {
    // The picture maker is global and the one set below captures a local variable by reference.
    // The destructor takes it out again even when an assertion leaves the test early, so later
    // tests cannot call into a dead frame.
    struct Reset {
        ~Reset() { DNSetWatermarkPictureMaker(nullptr); }
    } reset;
    DNSize asked;
    // The maker notes the size it is asked for and returns a new temporary file, which lets the
    // builder go on and write the overlay into the graph.
    DNSetWatermarkPictureMaker([&](const DNFileNode&, DNSize size, float) {
        asked = size;
        return platform::makeUniqueTemporaryFile("kowm", ".tiff");
    });
    auto node = fileNode("/media/in.mov", 1280, 720, 10);
    node->profile()->videoResolution()->setCurrentValue("720x576");
    node->profile()->videoAspect()->setCurrentValue("16x9");
    node->setEnableWatermark(true);
    // A quarter of the frame in both directions, counted from a corner.
    node->setting()->setWatermarkRectPercent({0, 0, 0.25f, 0.25f});
    DNArgvRecordPtr record =
        Video_To_PALDVD_With_DAZuruziv(node, 0, config(vantrel::testing::makeTempFolder("wm")));
    ASSERT_NE(record, nullptr);
    // The frame is 720x576 with 64/45 pixels and is shown at 1024x576, so a quarter is 256x144.
    // The mark is drawn in these shown units, otherwise it would look too wide on the screen.
    EXPECT_NEAR(asked.width, 256, 0.5) << "a quarter of the 1024 units the frame is shown at";
    EXPECT_NEAR(asked.height, 144, 0.5);
    // Before the overlay the drawn mark is squeezed to stored pixels: 256 * 45 / 64 = 180, with
    // the height of 144 unchanged. Played with wide pixels it gets its drawn shape back.
    EXPECT_NE(valueOf(record->arguments(), "-filter_complex").find(",scale=180:144[WM]"), std::string::npos)
        << valueOf(record->arguments(), "-filter_complex");
}

TEST(PictureShape, DVPadsItsSoundSoThatEveryFrameHasItsShare) {
    const std::string folder = vantrel::testing::makeTempFolder("dv");
    auto node = fileNode("/media/in.mkv", 640, 480, 9.5f);
    node->profile()->videoResolution()->setCurrentValue("720x480");
    // The 9.5 s of the source lead to 11 s of sound, more than a second beyond its end. In
    // ffmpeg's apad, whole_dur is the least length of the whole sound and not an amount added to
    // it.
    EXPECT_EQ(valueOf(Video_To_DV_With_DAZuruziv(node, 0, config(folder))->arguments(), "-filter:a"),
              std::string(kSoundPlacement) + ",apad=whole_dur=11");
    // The same node is built again with a volume. The padding stays in the chain once and the
    // volume follows it.
    node->setting()->setVolume(50);
    EXPECT_EQ(valueOf(Video_To_DV_With_DAZuruziv(node, 0, config(folder))->arguments(), "-filter:a"),
              std::string(kSoundPlacement) + ",apad=whole_dur=11,volume=0.5[audio]");
    // A node without sound tracks has nothing to pad, so the filter has to be absent and not
    // merely empty.
    auto silent = fileNode("/media/in.mkv", 640, 480, 9.5f, 0);
    EXPECT_FALSE(contains(Video_To_DV_With_DAZuruziv(silent, 0, config(folder))->arguments(), "-filter:a"));
    // A picture 1.5 s after its sound is written from the sound's start, its first frame held over
    // the lead: 11 s, past its own 9.5 s; a sound that ends before would stop the engine there.
    auto late = fileNode("/media/in.mkv", 640, 480, 9.5f);
    // The start moves the picture against the sound: 1.5 s and 9.5 s make 11 s, and the padding
    // grows from 11 to 12.
    late->selectedVideoTrack()->setStart(1.5);
    EXPECT_EQ(valueOf(Video_To_DV_With_DAZuruziv(late, 0, config(folder))->arguments(), "-filter:a"),
              std::string(kSoundPlacement) + ",apad=whole_dur=12");
}

namespace {

// ffprobe's fields of the first video stream.
std::map<std::string, std::string> videoFields(const std::string& path) {
    // The default writer with "nw=1" leaves out the section lines and prints one "key=value" per
    // line, such as "width=720".
    std::istringstream lines(dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
         "stream=width,height,sample_aspect_ratio,display_aspect_ratio", "-of", "default=nw=1", path}));
    std::map<std::string, std::string> fields;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        // The split is at the first equals sign, and a line without one is passed over. Fields
        // that ffprobe did not print are not in the map, so a caller using at() gets an exception
        // and not an empty value.
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// A sample aspect as ffprobe writes it; one that is not stated ("0:1", "N/A") is square.
double sampleAspectValue(const std::string& text) {
    int numerator = 0, denominator = 0;
    // Both numbers must be read and the lower one must be positive before the division. "N/A"
    // fails at the first number and gives 1.
    if (std::sscanf(text.c_str(), "%d:%d", &numerator, &denominator) != 2 || denominator <= 0) return 1;
    // "64:45" gives about 1.422, while "0:1" passes the test above and is caught here by its zero
    // numerator.
    return numerator > 0 ? static_cast<double>(numerator) / denominator : 1;
}

// The picture inside the bars, in pixels, as the engine's crop detection finds it.
std::pair<int, int> pictureInsideBars(const std::string& path) {
    // ffmpeg writes the filter's findings to its error stream, so a shell is used to join that to
    // the captured output. The result goes to the null muxer, as nothing but the log is wanted.
    const std::string log = dazuruziv::testing::captureOutput(
        {"sh", "-c", "ffmpeg -hide_banner -i '" + path + "' -vf cropdetect=limit=24:round=2 -f null - 2>&1"});
    std::pair<int, int> size;
    // The filter reports again and again and by default widens its finding as it goes, so the last
    // report covers the most frames. Without any report the size stays 0x0, which the caller
    // refuses before dividing.
    const std::size_t last = log.rfind("crop=");
    if (last != std::string::npos) std::sscanf(log.c_str() + last, "crop=%d:%d", &size.first, &size.second);
    return size;
}

// A row pairs a media file with a shipped profile. Equal aspects mean the output should have the
// source's shape with square pixels; differing ones mean a fixed frame with bars.
struct RealSource {
    const char* fixture;
    const char* profile;
    double shownAspect;  // of the source's picture, after its rotation
    double frameAspect;  // of the output's frame: the source's, or the fixed frame's
};

// Prints the pair in a failure, found by GoogleTest in the same way as the one for ShapeCase.
void PrintTo(const RealSource& source, std::ostream* out) {
    *out << source.fixture << " with " << source.profile;
}

class RealPictureShape : public ::testing::TestWithParam<RealSource> {};

}  // namespace

TEST_P(RealPictureShape, TheOutputIsShownAtTheSourcesShape) {
    const RealSource& source = GetParam();
    auto profile = shippedProfile(source.profile);
    // An unknown name shows itself as a profile without an assembler, so this stops before the
    // lookup further down.
    ASSERT_FALSE(profile->argvAssembler().empty()) << "no shipped profile " << source.profile;
    // The node is read from a real file, so rotation and pixel aspect come from the file and are
    // not set by hand as in the tests above.
    auto node = DNFileNode::fileNodeWithFile(dazuruziv::testing::media(source.fixture), false);
    ASSERT_NE(node, nullptr) << source.fixture;
    node->setProfile(profile);
    const DNSize shown = node->selectedVideoTrack()->displaySize();
    // The model is checked before the conversion, so that a wrong reading of the source is told
    // apart from a wrong graph. The tolerance is one hundredth of the expected ratio.
    EXPECT_NEAR(shown.width / shown.height, source.shownAspect, source.shownAspect * 0.01)
        << "the model's shown size";

    // The assembler is looked up by the name stored in the profile, so the row also checks that
    // the shipped profile leads to a working builder.
    DNArgvRecordPtr record = DNFindArgvAssembler(profile->argvAssembler())(
        node, 0, config(vantrel::testing::makeTempFolder("shape")));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(runOnEngine(*record), 0) << ::testing::PrintToString(record->arguments());
    ASSERT_TRUE(dazuruziv::testing::probe(node->outputName()).readable);

    const auto video = videoFields(node->outputName());
    const double width = std::stod(video.at("width")), height = std::stod(video.at("height"));
    const double sampleAspect = sampleAspectValue(video.at("sample_aspect_ratio"));
    // The shown ratio counts the pixel aspect: 720 * (64/45) / 576 is 16:9, although 720x576 alone
    // would be 5:4.
    const double frameAspect = width * sampleAspect / height;
    EXPECT_NEAR(frameAspect, source.frameAspect, source.frameAspect * 0.01)
        << video.at("width") << "x" << video.at("height") << " at " << video.at("sample_aspect_ratio");
    // An exact comparison of doubles works here because equal rows write both fields with the same
    // expression, such as 9.0 / 16.
    if (source.frameAspect == source.shownAspect) {
        EXPECT_EQ(sampleAspect, 1) << video.at("sample_aspect_ratio");
    } else {
        // Bars: the picture inside them keeps the source's shape.
        const auto [insideWidth, insideHeight] = pictureInsideBars(node->outputName());
        ASSERT_GT(insideHeight, 0);
        // The bars are measured on the decoded picture, and sizes are rounded to a few pixels, so
        // three hundredths are allowed instead of one.
        EXPECT_NEAR(insideWidth * sampleAspect / insideHeight, source.shownAspect, source.shownAspect * 0.03)
            << insideWidth << "x" << insideHeight;
    }
}

// The first four rows keep the source's shape and must end with square pixels. The last four go
// into DVD or DV frames of another shape, so their bars are measured.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, RealPictureShape,
    ::testing::Values(RealSource{"phone-rotate90.mp4", "MP4_H264_profile", 9.0 / 16, 9.0 / 16},
                      RealSource{"phone-rotate270.mp4", "Phone_MP4_profile", 9.0 / 16, 9.0 / 16},
                      RealSource{"pal-sar-64x45.mp4", "MP4_H264_profile", 16.0 / 9, 16.0 / 9},
                      RealSource{"pal-sar-16x15.mp4", "MKV_profile", 4.0 / 3, 4.0 / 3},
                      RealSource{"pal-sar-16x15.mp4", "DVD_PAL_profile", 4.0 / 3, 16.0 / 9},
                      RealSource{"square-4x3.mp4", "DVD_NTSC_profile", 4.0 / 3, 16.0 / 9},
                      RealSource{"phone-rotate90.mp4", "DV_PAL_profile", 9.0 / 16, 4.0 / 3},
                      RealSource{"variable-rate.mp4", "DVD_PAL_profile", 4.0 / 3, 16.0 / 9}),
    [](const auto& info) {
        // Both parts are needed for a unique name, because fixtures and profiles each occur in
        // more than one row.
        std::string name = std::string(info.param.profile) + "_from_" + info.param.fixture;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(PictureShape, NTSCDVGetsTheSoundItNeedsWhenThePictureStartsLate) {
    // The output starts with the sound, which late-picture.mkv plays for half a second before its
    // 1.5 s of picture, the picture's first frame held over it.
    for (auto [fixture, duration] : {std::pair{"late-picture.mkv", 2.0}, std::pair{"silent-1s.mp4", 1.0}}) {
        auto profile = shippedProfile("DV_NTSC_profile");
        auto node = DNFileNode::fileNodeWithFile(dazuruziv::testing::media(fixture), false);
        ASSERT_NE(node, nullptr) << fixture;
        node->setProfile(profile);
        DNArgvRecordPtr record = DNFindArgvAssembler(profile->argvAssembler())(
            node, 0, config(vantrel::testing::makeTempFolder("dv")));
        ASSERT_NE(record, nullptr);
        ASSERT_EQ(runOnEngine(*record), 0)
            << fixture << ": " << ::testing::PrintToString(record->arguments());
        const auto probe = dazuruziv::testing::probe(node->outputName());
        EXPECT_TRUE(probe.readable) << fixture;
        // The late picture gives 0.5 + 1.5 = 2 s. The sound is padded beyond that, so this also
        // checks that the padding does not lengthen the finished file.
        EXPECT_NEAR(probe.duration, duration, 0.2) << fixture;
    }
}
