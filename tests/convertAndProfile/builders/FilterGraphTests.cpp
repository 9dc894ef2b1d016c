// The video filter graph: the edit chain for rotation, mirroring, cropping, scaling and padding,
// the subtitle and watermark steps, and the files they leave in the run's list.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using platform::FileManager;

namespace {

// One row of the table: edit changes a fresh node and configuration, and the resulting graph must
// match expected character by character.
struct Scenario {
    const char* name;
    int width, height;
    std::function<void(DNFileNode&, DNEncoderConfig&)> edit;
    const char* expected;  // nullptr: no graph at all
};

// The value is a frame to fit into, not a size to stretch to: 1280x720 with "640x480" becomes
// 640x360.
void setResolution(DNFileNode& node, const char* value) {
    node.profile()->videoResolution()->setCurrentValue(value);
}

// The rectangle is given in fractions of the frame and measured from the bottom left, while the
// crop filter counts from the top. A y of 0 with half the height is therefore the lower half of
// the picture.
void crop(DNFileNode& node, DNRect rect) {
    node.setting()->setCropEnable(true);
    node.setting()->setCropRectPercent(rect);
}

// Uninstalls a builder service when the test ends.
struct ServicesReset {
    // The services are shared by the whole program. A destructor also runs when an ASSERT leaves
    // the test early, so no later test inherits them.
    ~ServicesReset() {
        DNSetSubtitleExtractor(nullptr);
        DNSetWatermarkPictureMaker(nullptr);
    }
};

}  // namespace

TEST(FilterGraph, EditChains) {
    const Scenario scenarios[] = {
        {"nothing to do", 640, 480, [](DNFileNode&, DNEncoderConfig&) {}, nullptr},
        {"scaled to the profile and mirrored", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The smaller ratio wins: 640/1280 is 0.5 and 480/720 is 0.67, so both sides are
             // halved. Mirroring comes after scaling, and setsar=1 closes the chain because the
             // picture was scaled.
             setResolution(n, "640x480");
             n.setting()->setMirror(true);
         },
         "[0:#1]scale=640:360,hflip,setsar=1[video]"},
        {"safe mode renumbers frames", 640, 480,
         [](DNFileNode&, DNEncoderConfig& c) { c.safeMode = 1; },  // the caller passes the trailing step
         "[0:#1]null[VDAPD];[VDAPD]setpts=N/(FRAME_RATE*TB)[video]"},
        {"half turn mirrored", 640, 480,
         [](DNFileNode& n, DNEncoderConfig&) {
             // A half turn is vflip,hflip. The mirror adds a second hflip, the two cancel out, and
             // vflip alone remains.
             n.setting()->setRotationAngle(180);
             n.setting()->setMirror(true);
         },
         "[0:#1]vflip[video]"},
        {"half turn", 640, 480, [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setRotationAngle(180); },
         "[0:#1]vflip,hflip[video]"},
        {"45 degrees is no turn", 640, 480,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setRotationAngle(45); }, nullptr},
        {"a full turn is none", 640, 480,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setRotationAngle(360); }, nullptr},
        {"mirror alone", 640, 480, [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setMirror(true); },
         "[0:#1]hflip[video]"},
        {"quarter turn mirrored", 640, 480,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The mirror acts on the turned picture, so hflip has to follow transpose; the other
             // way round would flip it along the wrong axis.
             n.setting()->setRotationAngle(90);
             n.setting()->setMirror(true);
         },
         "[0:#1]transpose=dir=1,hflip[video]"},
        {"three quarters", 640, 480,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setRotationAngle(270); },
         "[0:#1]transpose=dir=2[video]"},
        {"deinterlaced", 640, 480, [](DNFileNode&, DNEncoderConfig& c) { c.deinterlace = 1; },
         "[0:#1]yadif=0[video]"},
        {"crop of a full HD frame", 1920, 1080,
         [](DNFileNode& n, DNEncoderConfig&) {
             // 0.8 of 1920x1080 is 1536x864. The left edge is 192, and the top edge is 1080 - 108
             // - 864 = 108.
             crop(n, {0.1f, 0.1f, 0.8f, 0.8f});
         },
         "[0:#1]crop=1536:864:192:108[video]"},
        {"a crop never reaches past the frame", 854, 480,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Sides are brought to multiples of 4. 854 would go up to 856, past the edge of the
             // frame, so 852 is used. The lower half would start at row 240 if y counted from the
             // top; from the bottom, y 0.5 with height 0.5 means row 0.
             crop(n, {0, 0.5f, 1, 0.5f});
         },
         "[0:#1]crop=852:240:0:0[video]"},
        // The editor's removal of bars 88 rows high, found in a preview 3.2 times coarser: raised
        // to multiples of 4 the crop would keep four rows of the lower bar; it goes inward.
        {"a crop that removes bars keeps none of them", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The picture runs from row 86.4 to row 633.6. Moved inward to multiples of 4 that is
             // 88 to 632, so 544 rows starting at 88.
             crop(n, {0, 86.4f / 720, 1, 547.2f / 720});
             n.setting()->setCropLetterboxAuto(true);
         },
         "[0:#1]crop=1280:544:0:88[video]"},
        // Raised, it would be moved up into the bar to stay in the frame.
        {"a bar off the top of an odd frame", 721, 405,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The picture starts at 405 - 345 = 60. Its 345 rows are cut to 344, which ends at
             // row 404; raised to 348 they would end at 408, outside the frame.
             crop(n, {0, 0, 1, 345 / 405.0f});
             n.setting()->setCropLetterboxAuto(true);
         },
         "[0:#1]crop=720:344:0:60[video]"},
        // Cut to multiples of 4 it would lose two columns.
        {"a crop of the whole frame is none", 854, 480,
         [](DNFileNode& n, DNEncoderConfig&) {
             // No crop step appears. The frame is treated as uncropped, and its width goes up to
             // 856, the next multiple of 4.
             crop(n, {0, 0, 1, 1});
         },
         "[0:#1]scale=856:480,setsar=1[video]"},
        {"a cropped odd frame is not stretched back", 854, 480,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Half of 854 is 427, which becomes 428, and the left edge of 213.5 becomes 216. No
             // scale step follows, since that would stretch the cut picture back to the size of
             // the frame.
             crop(n, {0.25f, 0, 0.5f, 1});
         },
         "[0:#1]crop=428:480:216:0[video]"},
        {"keep origin on an odd size", 854, 480, [](DNFileNode&, DNEncoderConfig&) {},
         "[0:#1]scale=856:480,setsar=1[video]"},
        {"padded to the profile", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The 640x360 picture is centred in 640x480, which leaves (480 - 360) / 2 = 60 rows
             // above and below.
             setResolution(n, "640x480");
             n.setting()->setAutoExpandToProfile(true);
         },
         "[0:#1]scale=640:360,pad=640:480:(ow-iw)/2:(oh-ih)/2,setsar=1[video]"},
        {"a quarter turn fits the turned picture into the pad", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Scaling comes before the turn, so the sides are worked out swapped. The turned
             // picture is 720x1280 and fits into 640x480 as 270x480, with 270 raised to 272. Hence
             // scale=480:272, which transpose makes 272x480, with 184 columns of padding on either
             // side.
             setResolution(n, "640x480");
             n.setting()->setRotationAngle(90);
             n.setting()->setAutoExpandToProfile(true);
         },
         "[0:#1]scale=480:272,transpose=dir=1,pad=640:480:(ow-iw)/2:(oh-ih)/2,setsar=1[video]"},
        {"everything in order", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // The order matters: the crop works on source pixels, and the scale is then chosen
             // for what is left. 640x720 fits into 640x480 as 426.67x480, raised to 428, and the
             // padding comes last so that it is neither mirrored nor scaled.
             c.deinterlace = 1;
             setResolution(n, "640x480");
             crop(n, {0, 0, 0.5f, 1});
             n.setting()->setMirror(true);
             n.setting()->setAutoExpandToProfile(true);
         },
         "[0:#1]yadif=0,crop=640:720:0:0,scale=428:480,hflip,pad=640:480:(ow-iw)/2:(oh-ih)/"
         "2,setsar=1[video]"},
        {"engine safe mode selects by index", 1280, 720,
         [](DNFileNode& n, DNEncoderConfig& c) {
             setResolution(n, "640x360");
             // In this mode the input is chosen by its place, 0:v:0, instead of by the identifier
             // in 0:#1.
             c.engineSafeMode = 1;
         },
         "[0:v:0]scale=640:360,setsar=1[video]"},
    };
    for (const Scenario& s : scenarios) {
        // A new node and configuration for each row keep one scenario's edits out of the next.
        auto node = fileNode("/media/in.mov", s.width, s.height, 10);
        DNEncoderConfig configuration = config("");
        s.edit(*node, configuration);
        std::optional<std::string> trailing;
        // The trailing step becomes a link of its own, fed through the label VDAPD. With nothing
        // to edit, the first link still needs a filter, so null passes the frames on unchanged.
        if (configuration.safeMode) trailing = "setpts=N/(FRAME_RATE*TB)";
        DNTemporaryFileList files;
        auto graph = GenVideoFilterGraph(*node, configuration, trailing, true, files);
        if (s.expected == nullptr) {
            EXPECT_FALSE(graph) << s.name << ": " << graph.value_or("");
        } else {
            EXPECT_EQ(graph.value_or("(none)"), s.expected) << s.name;
        }
        // None of the rows uses a subtitle or a watermark, so nothing may be left for the run to
        // delete.
        EXPECT_TRUE(files.empty()) << s.name;
    }
}

TEST(FilterGraph, ExternalAndPictureSubtitles) {
    const std::string folder = vantrel::testing::makeTempFolder("subs");
    auto node = fileNode("/media/in.mov", 640, 480, 10);
    auto external = DNTExtSubtitle::extSubtitleTrack(
        vantrel::testing::writeFile(folder + "/in.srt", "1\n00:00:01,000 --> 00:00:02,000\nHéllo\n"));
    external->setCodePage("UTF-8");  // too short a text for the detector to be sure
    auto picture = std::make_shared<DNTSubtitle>();
    picture->setSid(3);
    picture->setCodecID("S_VOBSUB");
    // The subtitle index set below is a position in this list: 0 is the picture track, 1 the
    // external file.
    node->subtitleTracks() = {picture, external};

    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(1);
    DNTemporaryFileList files;
    auto graph = GenVideoFilterGraph(*node, config(""), std::nullopt, true, files);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(FileManager::lastPathComponent(files[0]).starts_with("kosub"));
    // The graph reads the copy listed in files, not the original in.srt, and the path goes through
    // DNFilterGraphValue so that its special characters survive the graph's syntax.
    EXPECT_EQ(graph, "[0:#1]null[VA];[VA]subtitles=filename=" + DNFilterGraphValue(files[0]) + "[video]");
    EXPECT_FALSE(GenVideoFilterGraph(*node, config(""), std::nullopt, false, files))
        << "burning was not asked";

    // A picture subtitle is laid over the video instead of being read from a file. Its stream
    // comes from the second input, chosen by its sid in 1:#3, and is scaled to the size of the
    // picture.
    node->setting()->setSubtitleIndex(0);
    EXPECT_EQ(GenVideoFilterGraph(*node, config(""), std::nullopt, true, files),
              "[0:#1]null[VA];[1:#3]setpts=PTS-1,scale=640:480,lut=u=128:v=128[sub];"
              "[VA][sub]overlay=0:0:eof_action=pass[video]");
    // Both ratios are 1.25, so the picture fills the frame and the padding adds nothing; the
    // subtitle page must follow the new size.
    setResolution(*node, "800x600");
    node->setting()->setAutoExpandToProfile(true);
    EXPECT_EQ(GenVideoFilterGraph(*node, config(""), std::nullopt, true, files),
              "[0:#1]scale=800:600,pad=800:600:(ow-iw)/2:(oh-ih)/2,setsar=1[VA];"
              "[1:#3]setpts=PTS-1,scale=800:600,lut=u=128:v=128[sub];"
              "[VA][sub]overlay=0:0:eof_action=pass[video]");
    // A frame of its own shown at 16:9, whose pixels are wider than high (64/45): the page over
    // the turned picture keeps the 4:3 it is shown at, 304 pixels of 64/45 across and 324 down,
    // and stands on the picture's foot in the middle of the frame.
    node->setting()->setRotationAngle(90);
    // A frame 720 wide at 64/45 is shown 1024 wide. The turned picture is shown at 432x576, and
    // 432 / (64/45) = 303.75 is raised to 304. The page is 432 * 3/4 = 324 high, which places it
    // at x = (720 - 304) / 2 = 208 and y = 576 - 324 = 252.
    EXPECT_EQ(GenVideoFilterGraph(*node, config(""), std::nullopt, true, files, "720x576"),
              "[0:#1]scale=576:304,transpose=dir=1,pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=64/45[VA];"
              "[1:#3]setpts=PTS-1,scale=304:324,lut=u=128:v=128[sub];"
              "[VA][sub]overlay=208:252:eof_action=pass[video]");
    // No argument record owns this list, so the test deletes the files itself.
    for (const std::string& file : files) FileManager::removeItem(file);
}

// The text is extracted from the stream the rest of the build names: by its identifier where the
// engine selects by it, else by its place among the subtitles. A text that cannot be extracted is
// noted, so that the build fails with the reason.
TEST(FilterGraph, EmbeddedTextSubtitleIsExtractedFromItsStreamOrNotedAsLost) {
    ServicesReset reset;
    auto node = fileNode("/media/in.mp4", 640, 480, 10);
    // This track is there only to come first in the list: it makes the text track the second
    // subtitle, so its place (1) and its identifier (4) cannot be mistaken for each other.
    auto data = std::make_shared<DNTSubtitle>();
    data->setSid(3);
    data->setCodecID("stpp");
    auto text = std::make_shared<DNTSubtitle>();
    text->setSid(4);
    text->setCodecID("tx3g");
    node->subtitleTracks() = {data, text};
    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(1);

    LogWatch watch;
    DNTemporaryFileList files;
    // The note outlives a single build, so it is cleared before each one; otherwise an earlier
    // loss would be read as this one's.
    DNNoteSubtitleNotExtracted(false);
    EXPECT_FALSE(GenVideoFilterGraph(*node, config(""), std::nullopt, true, files));
    EXPECT_TRUE(DNSubtitleNotExtracted()) << "no extractor: the text is lost, and that is noted";
    EXPECT_NE(watch.added().find("abandone subtitle!!!! buildin subtitle(text based)"), std::string::npos);
    EXPECT_NE(watch.added().find("the subtitle stream 0:#4 (tx3g) was not extracted"), std::string::npos)
        << watch.added();

    std::string asked, askedStream;
    // The lambda refers to two locals of this test, so it must not stay installed afterwards;
    // reset takes care of that. It writes a small text where it was told to and returns 0, or -1
    // if the writing failed.
    DNSetSubtitleExtractor([&](const std::string& input, const std::string& stream,
                               const std::string& output) {
        asked = input;
        askedStream = stream;
        return vantrel::testing::writeFile(output, "1\n00:00:01,000 --> 00:00:02,000\nHé\n").empty() ? -1 : 0;
    });
    // The identifier is expected only for MPEG-4 outside engine safe mode. Safe mode or a Matroska
    // container switches to the place among the subtitles, where the text track is number 1.
    const struct {
        const char* container;
        std::uint8_t engineSafeMode;
        const char* stream;
    } cases[] = {
        {"MPEG-4", 0, "0:#4"},
        {"MPEG-4", 1, "0:s:1"},
        {"Matroska", 0, "0:s:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.container) + (c.engineSafeMode ? " in engine safe mode" : ""));
        node->setFileFormat(c.container);
        DNEncoderConfig configuration = config("");
        configuration.engineSafeMode = c.engineSafeMode;
        files.clear();
        DNNoteSubtitleNotExtracted(false);
        auto graph = GenVideoFilterGraph(*node, configuration, std::nullopt, true, files);
        EXPECT_EQ(asked, "/media/in.mp4");
        EXPECT_EQ(askedStream, c.stream);
        EXPECT_FALSE(DNSubtitleNotExtracted());
        // The extractor's output comes first, then the copy made from it. Both must be listed, so
        // that both are deleted with the run.
        if (files.size() != 2u) {
            ADD_FAILURE() << "the extracted file and its copy: " << ::testing::PrintToString(files);
            continue;
        }
        EXPECT_TRUE(FileManager::lastPathComponent(files[0]).starts_with("kosubsrt"));
        EXPECT_EQ(FileManager::pathExtension(files[0]), "srt");
        // Only the end is compared, because the start names the video stream, and that selector
        // changes with engine safe mode. The graph must read the copy, files[1], not the raw
        // extracted file.
        EXPECT_TRUE(graph.value_or("").ends_with(
            "]null[VA];[VA]subtitles=filename=" + DNFilterGraphValue(files[1]) + "[video]"))
            << graph.value_or("(none)");
        for (const std::string& file : files) FileManager::removeItem(file);
    }
    EXPECT_NE(watch.added().find("convert buildin subtitle(text based: "), std::string::npos);
}

TEST(FilterGraph, WatermarkIsPlacedFromTheBottomLeftOfTheFinalPicture) {
    ServicesReset reset;
    auto node = fileNode("/media/in.mov", 640, 480, 10);
    node->setEnableWatermark(true);
    node->setting()->setWatermarkRectPercent({0.1f, 0.2f, 0.25f, 0.25f});
    // Transparency is a percentage, while the maker is given an opacity: 30 becomes 1 - 0.3 = 0.7.
    node->setting()->setWatermarkTransparency(30);

    DNTemporaryFileList files;
    // No maker is installed yet, so the watermark is left out without failing the build, and with
    // no other edit there is no graph.
    EXPECT_FALSE(GenVideoFilterGraph(*node, config(""), std::nullopt, true, files)) << "no picture, no step";

    DNSize askedSize;
    float askedAlpha = 0;
    // Notes what was asked and returns a path without drawing anything; building the graph needs
    // only the name.
    DNSetWatermarkPictureMaker([&](const DNFileNode&, DNSize size, float alpha) {
        askedSize = size;
        askedAlpha = alpha;
        return platform::makeUniqueTemporaryFile("kowm", ".tiff");
    });
    auto graph = GenVideoFilterGraph(*node, config(""), std::nullopt, true, files);
    // A quarter of each side of 640x480.
    EXPECT_EQ(askedSize, (DNSize{160, 120}));
    EXPECT_FLOAT_EQ(askedAlpha, 0.7f);
    ASSERT_EQ(files.size(), 1u) << "the picture is removed with the run";
    // x is 0.1 * 640 = 64. y is turned round to count from the top: 480 * (1 - 0.2 - 0.25) = 264.
    EXPECT_EQ(graph,
              "[0:#1]null[VB];movie=" + DNFilterGraphValue(files[0]) + "[WM];[VB][WM]overlay=64:264[video]");

    auto external = DNTExtSubtitle::extSubtitleTrack(vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("subs") + "/in.srt", "1\n00:00:01,000 --> 00:00:02,000\nHéllo\n"));
    external->setCodePage("UTF-8");
    node->subtitleTracks() = {external};
    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(0);
    // The placing must follow the scaled picture, not the source: at 320x240 the mark moves to 0.1
    // * 320 = 32 and 240 * 0.55 = 132.
    setResolution(*node, "320x240");
    files.clear();
    graph = GenVideoFilterGraph(*node, config(""), "setpts=N/(FRAME_RATE*TB)", true, files);
    ASSERT_EQ(files.size(), 2u);
    // The links run in a fixed order: edits, subtitle, watermark, trailing step. The mark
    // therefore lies over the text, the renumbering sees the finished frames, and files lists the
    // subtitle before the picture.
    EXPECT_EQ(graph, "[0:#1]scale=320:240,setsar=1[VA];[VA]subtitles=filename=" +
                         DNFilterGraphValue(files[0]) + "[VB];movie=" + DNFilterGraphValue(files[1]) +
                         "[WM];[VB][WM]overlay=32:132[VDAPD];[VDAPD]setpts=N/(FRAME_RATE*TB)[video]");
    for (const std::string& file : files) FileManager::removeItem(file);
}
