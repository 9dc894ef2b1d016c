// The frame every disc builder shares: the "-vf" chain, the rotation text, the tag text, the output
// path, and the argument blocks with their conditions, including the items that must fail with a
// logged reason rather than build a wrong vector.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "Utilities/DNSubtitleFonts.h"
#include "model/DNFileNode.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using namespace dvd_builders_test;
using builders_test::LogWatch;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

// The end that the chains in these tests share. An expected text in a table therefore stops at its
// last comma, and this is added to it.
constexpr const char* kTail = "eq2=1:1:0:1,harddup,fixpts";

// A missing chain becomes the text "(none)", so a comparison fails with a readable message where
// reading an empty optional would throw.
std::string chainOf(const DNDVDNode& node, const DNEncoderConfig& config = dvdConfig()) {
    return DNMEDVDVideoFilterChain(node, 0, config).value_or("(none)");
}

DNDVDTitleSetting& settingOf(DNDVDNode& node, int title = 0) {
    return *node.titleAtIndex(title)->setting();
}

}  // namespace

TEST(DVDFilterChain, EditsAndProfileSizesGiveTheChainOfTheirPieces) {
    struct Case {
        const char* what;
        int width, height;
        DVDProfileValues profile;
        bool deinterlace;
        int rotation;
        bool mirror;
        bool autoExpand;
        DNRect crop;  // zero: no crop
        std::string expected;
    };
    // hd and keep start from the default profile, whose box is 320x240. keepWide is copied from
    // keep before its aspect changes, so keep itself stays at the default aspect.
    DVDProfileValues hd;
    hd.resolution = "1280x720";
    hd.aspect = "16x9";
    DVDProfileValues keep;
    keep.resolution = "keep origin";
    DVDProfileValues keepWide = keep;
    keepWide.aspect = "16x9";
    // The tighter side of the box is fixed and the other is left to the engine as -2: 720x480
    // meets the width of 320 first, 720x576 the height of 720. Computed sizes lose their fraction
    // and an odd one goes up by one: 320 x 480 / 720 = 213.3 gives 214, 320 x 120 / 360 = 106.7
    // gives 106, and 720 x 9 / 16 = 405 gives 406.
    const Case cases[] = {
        {"profile box narrower than the picture",
         720,
         480,
         {},
         false,
         0,
         false,
         false,
         {},
         "pp,scale=320:-2,"},
        {"PAL into a wide HD box", 720, 576, hd, false, 0, false, false, {}, "pp,scale=-2:720,"},
        {"resolution kept", 720, 480, keep, false, 0, false, false, {}, "pp,scale=720:-2,"},
        {"resolution kept, expanded to 16:9",
         720,
         480,
         keepWide,
         false,
         0,
         false,
         true,
         {},
         "pp,scale=720:-2,expand=720:406,"},
        {"whole-frame crop",
         720,
         480,
         {},
         false,
         0,
         false,
         false,
         {0, 0, 1, 1},
         "pp,crop=720:480:0:0,scale=320:214,"},
        {"crop counted from the lower-left corner",
         720,
         480,
         {},
         false,
         0,
         false,
         false,
         {0.25f, 0.5f, 0.5f, 0.25f},
         "pp,crop=360:120:180:120,scale=320:106,"},
        {"crop expanded to the box",
         720,
         480,
         {},
         false,
         0,
         false,
         true,
         {0, 0, 1, 1},
         "pp,crop=720:480:0:0,scale=320:214,expand=320:240,"},
        {"deinterlaced and turned a quarter",
         720,
         480,
         {},
         true,
         90,
         false,
         false,
         {},
         "yadif=0,scale=320:-2,rotate=1,"},
        {"half turn", 720, 480, {}, false, 180, false, false, {}, "pp,scale=320:-2,flip,mirror,"},
        {"half turn mirrored", 720, 480, {}, false, 180, true, false, {}, "pp,scale=320:-2,flip,"},
        {"450 degrees act as 90", 720, 480, {}, false, 450, false, false, {}, "pp,scale=320:-2,rotate=1,"},
        {"three quarters", 720, 480, {}, false, 270, false, false, {}, "pp,scale=320:-2,rotate=2,"},
        {"45 degrees turn nothing", 720, 480, {}, false, 45, false, false, {}, "pp,scale=320:-2,"},
        {"45 degrees mirrored only mirror",
         720,
         480,
         {},
         false,
         45,
         true,
         false,
         {},
         "pp,scale=320:-2,mirror,"},
        {"negative turns give no text", 720, 480, {}, false, -90, false, false, {}, "pp,scale=320:-2,"},
        {"unknown picture size", 0, 0, {}, false, 0, false, false, {0, 0, 1, 1}, "pp,"},
        {"tiny picture keeps deinterlace and rotation",
         16,
         480,
         {},
         true,
         90,
         false,
         false,
         {},
         "yadif=0,rotate=1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = dvdNode(1, c.profile);
        auto& video = *node->titleAtIndex(0)->videoTracks()[0];
        // The picture size sits on the video track, so a case can change it without building
        // another title. 0 by 0 stands for a size the scanner could not tell.
        video.setVideoResolution(DNSize{static_cast<float>(c.width), static_cast<float>(c.height)});
        DNDVDTitleSetting& setting = settingOf(*node);
        // The angle is cut to whole quarter turns: 450 / 90 = 5, which is one turn after the full
        // circle, and 45 / 90 = 0. A mirrored half turn is "flip" alone, because the second mirror
        // undoes the first.
        setting.setRotationAngle(c.rotation);
        setting.setMirror(c.mirror);
        setting.setAutoExpandToProfile(c.autoExpand);
        // The rectangle holds x, y, width and height as fractions, with y counted from the bottom.
        // {0.25, 0.5, 0.5, 0.25} on 720x480 is 360x120 at x = 180, with its top at 480 - 240 - 120
        // = 120. An all-zero rectangle means that the case has no crop.
        setting.setCropEnable(!c.crop.isZero());
        setting.setCropRectPercent(c.crop);
        DNEncoderConfig config = dvdConfig();
        // Deinterlacing is a setting of the whole run, not of the title. It replaces "pp" at the
        // head of the chain with "yadif=0".
        config.deinterlace = c.deinterlace ? 1 : 0;
        EXPECT_EQ(chainOf(*node, config), c.expected + kTail);
    }
}

TEST(DVDFilterChain, EvenCropsStayInsideTheFrame) {
    // 45 + 675 on a 720 frame: both odd. Raising both would crop 46 + 676 = 722 pixels of 720.
    auto node = dvdNode();
    DNDVDTitleSetting& setting = settingOf(*node);
    setting.setCropEnable(true);
    setting.setCropRectPercent({0.0625f, 0, 0.9375f, 1});
    // The left edge moves from 45 down to 44 and the width goes up to 676, so the crop ends at 44
    // + 676 = 720 and keeps all the pixels that were asked for.
    EXPECT_EQ(chainOf(*node), std::string("pp,crop=676:480:44:0,scale=320:228,") + kTail);

    // The same at the bottom edge: 465 rows from row 15 of 480 would become 466 from row 16.
    setting.setCropRectPercent({0, 0, 1, 0.96875f});
    // The crop again takes in the row before it: 14 + 466 = 480. The scaled height follows the 465
    // rows asked for, 320 x 465 / 720 = 206.7, cut to 206; the 466 cropped rows would give 207.1.
    EXPECT_EQ(chainOf(*node), std::string("pp,crop=720:466:0:14,scale=320:206,") + kTail);
}

TEST(DVDFilterChain, APictureTooSmallToScaleIsLoggedAndNoTitleGivesNoChain) {
    auto node = dvdNode();
    node->titleAtIndex(0)->videoTracks()[0]->setVideoResolution(DNSize{0, 0});
    LogWatch log;
    // The chain itself is ignored here; an unknown size still gives one, as the table above shows,
    // and this test is about the log line.
    chainOf(*node);
    EXPECT_NE(log.added().find("VideoSize {0, 0}, so ignore video filter configure..."), std::string::npos);

    // A title or video stream that does not exist gives no chain at all. A caller must tell this
    // apart from the short chain of a picture that cannot be scaled.
    EXPECT_FALSE(DNMEDVDVideoFilterChain(*node, 3, dvdConfig()));
    settingOf(*node).setVideoIndex(2);
    EXPECT_FALSE(DNMEDVDVideoFilterChain(*node, 0, dvdConfig()));
}

TEST(DVDRotationFilter, QuarterTurnsAndMirrorTable) {
    struct Case {
        int turns;
        bool mirror;
        std::optional<std::string> expected;
    };
    // The function takes quarter turns from 0 to 3. Outside that range even the mirror is dropped,
    // so a caller has to reduce the angle first, as the chain does when it treats 450 degrees as
    // 90.
    const Case cases[] = {
        {0, false, std::nullopt},      {0, true, "mirror,"},          {1, false, "rotate=1,"},
        {1, true, "rotate=1,mirror,"}, {2, false, "flip,mirror,"},    {2, true, "flip,"},
        {3, false, "rotate=2,"},       {3, true, "rotate=2,mirror,"}, {4, true, std::nullopt},
        {-1, false, std::nullopt},     {-2, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // Optionals are compared whole, so "no text" and an empty text would count as different
        // results.
        EXPECT_EQ(DNMEDVDRotationFilter(c.turns, c.mirror), c.expected) << c.turns << " mirror " << c.mirror;
    }
}

TEST(DVDInfoText, QuotesBecomeUnderscoresAndOnlyAnAbsentTagBecomesABlank) {
    // The tag text is later put between double quotes in "-info", so a quote inside it would end
    // the value early. The swap is one for one, and a tag that is just a quote becomes "_" and not
    // the blank that stands for an absent tag.
    EXPECT_EQ(DNMEDVDInfoText(""), " ");
    EXPECT_EQ(DNMEDVDInfoText("X"), "X");
    EXPECT_EQ(DNMEDVDInfoText("\""), "_");
    EXPECT_EQ(DNMEDVDInfoText("The \"Big\" One"), "The _Big_ One");
    EXPECT_EQ(DNMEDVDInfoText("Ünïcode ✓"), "Ünïcode ✓");
}

TEST(DVDOutputPath, NameTitlePartAndSuffixMakeAFreePathInTheFolder) {
    const std::string folder = makeTempFolder("dvd-out");
    struct Case {
        const char* name;
        const char* titlePart;
        const char* suffix;
        const char* expected;
    };
    // The title part goes in before the ending. A name that already ends in mp4 or m4v keeps that
    // type over the suffix asked for, while an ending like ".Vol1" is replaced. A slash becomes an
    // underscore, since it would otherwise point into a subfolder, and an empty name becomes
    // "Untitled".
    const Case cases[] = {
        {"MOVIE", "_T2", "mp4", "MOVIE_T2.mp4"},
        {"Clip.MP4", "_T1", "mp4", "Clip_T1.MP4"},
        {"Clip.mp4", "_T1", "m4v", "Clip_T1.mp4"},
        {"Clip.M4V", "_T1", "mp4", "Clip_T1.m4v"},
        {"Disc.Vol1", "_T1", "mov", "Disc_T1.mov"},
        {"", "_T1", "mov", "Untitled_T1.mov"},
        {"Movie", "", "mp4", "Movie.mp4"},
        {"Season 1/Disc 2", "_T3", "avi", "Season 1_Disc 2_T3.avi"},
    };
    for (const Case& c : cases) {
        // The function creates no files, so none of these names is taken yet and no number is
        // added.
        EXPECT_EQ(DNMEDVDOutputPath(folder, c.name, c.titlePart, c.suffix), folder + "/" + c.expected)
            << c.name;
    }

    // A taken name gets a number after the title part and before the ending. Once " (1)" exists as
    // well, counting goes on to " (2)", so an earlier result is not overwritten.
    writeFile(folder + "/MOVIE_T2.mp4", "taken");
    EXPECT_EQ(DNMEDVDOutputPath(folder, "MOVIE", "_T2", "mp4"), folder + "/MOVIE_T2 (1).mp4");
    writeFile(folder + "/MOVIE_T2 (1).mp4", "taken");
    EXPECT_EQ(DNMEDVDOutputPath(folder, "MOVIE", "_T2", "mp4"), folder + "/MOVIE_T2 (2).mp4");
    // An empty folder falls back to the home folder. This expects no MOVIE_T1.mp4 there, because a
    // number would be added otherwise.
    EXPECT_EQ(DNMEDVDOutputPath("", "MOVIE", "_T1", "mp4"),
              platform::StandardFolders::homeFolder() + "/MOVIE_T1.mp4");
}

TEST(DVDBlocks, SourceNamesTheTitleAndWhereTheDiscIsRead) {
    struct Case {
        NXDVDSourceType type;
        bool navigation;
        int titleIndex;
        std::vector<std::string> expected;
    };
    // Title indexes count from 0 and disc titles from 1, so index 2 is written as 3. Navigation
    // changes the scheme and nothing else; where the disc is read from follows the source type.
    const Case cases[] = {
        {NXDVDSourceTypeDisc, false, 0, {"encoder", "dvd://1", "-dvd-device", "/dev/disk2"}},
        {NXDVDSourceTypeDisc, true, 0, {"encoder", "dvdnav://1", "-dvd-device", "/dev/disk2"}},
        {NXDVDSourceTypeFolder, false, 1, {"encoder", "dvd://2", "-dvd-device", "/home/u/MOVIE"}},
        {NXDVDSourceTypeISO, true, 2, {"encoder", "dvdnav://3", "-dvd-device", "/home/u/MOVIE.iso"}},
    };
    for (const Case& c : cases) {
        auto node = dvdNode(3);
        // A fresh node already reads the disc at /dev/disk2, so just the folder and ISO cases are
        // redirected.
        if (c.type != NXDVDSourceTypeDisc)
            readFrom(*node, c.type, c.type == NXDVDSourceTypeISO ? "/home/u/MOVIE.iso" : "/home/u/MOVIE");
        DNEncoderConfig config = dvdConfig();
        config.useDVDNavigation = c.navigation ? 1 : 0;
        EXPECT_EQ(blockArguments(node, c.titleIndex, config, [](DNMEDVDArgvBuild& b) { b.appendSource(); }),
                  c.expected);
    }
}

TEST(DVDBlocks, TrimsGiveWholeSecondsAndTheRunLength) {
    struct Case {
        const char* what;
        int length;
        bool trimmed;
        float start, end;
        std::vector<std::string> expected;
        int runLength;
    };
    // "-endpos" is a length and not a position: 0.1 to 0.6 of 1000 s starts at 100 and runs 500.
    // Both ends are cut to whole seconds before subtracting: 249.75 and 499.5 become 249 and 499,
    // so 250 remain, where cutting the difference of 249.75 would give 249.
    const Case cases[] = {
        {"no trim", 1000, false, 0, 0, {"-ss", "0"}, 0},
        {"a tenth to six tenths", 1000, true, 0.1f, 0.6f, {"-ss", "100", "-endpos", "500"}, 500},
        // From the 249th second to the 499th, as the editor shows them.
        {"seconds are truncated", 999, true, 0.25f, 0.5f, {"-ss", "249", "-endpos", "250"}, 250},
        {"a title of unknown length is not trimmed", 0, true, 0.1f, 0.6f, {"-ss", "0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = dvdNode();
        // The trim is stored as fractions of this length. With a length of 0 they point nowhere,
        // so the title is converted whole.
        node->titleAtIndex(0)->setLength(c.length);
        if (c.trimmed) trim(*node->titleAtIndex(0), c.start, c.end);
        DNArgvRecordPtr record =
            DNBuildDVDArgv(node, 0, dvdConfig(), "trim", nullptr, [](DNMEDVDArgvBuild& b) {
                b.appendStart();
                b.appendEnd();
            });
        ASSERT_TRUE(record);
        EXPECT_EQ(record->arguments(), c.expected);
        // The run length repeats the "-endpos" seconds, and 0 means that the title is not
        // shortened.
        EXPECT_EQ(record->runLength, c.runLength);
    }
}

// The editor stores the whole seconds it shows as fractions of the title in single precision: the
// run lasts from the start it shows to the end it shows, and the editor reads back what was set.
TEST(DVDBlocks, TrimsSetInTheEditorLastWhatTheEditorShows) {
    struct Case {
        int length, start, end;
    };
    // (27 - 5) / 30 of 30 s is 21.999998 s; 13 / 22 of 22 s is 12.999999 s.
    const Case cases[] = {{3, 1, 3}, {30, 5, 27}, {22, 5, 13}, {7200, 1234, 5678}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " of " +
                     std::to_string(c.length));
        auto node = dvdNode();
        node->titleAtIndex(0)->setLength(c.length);
        // The node's trim setters and getters act on the selected title, so one has to be selected
        // before they are used.
        node->setTitleSelected(0);
        settingOf(*node).setTrimEnable(true);
        node->setTrimStartTime(c.start);
        node->setTrimEndTime(static_cast<std::uint32_t>(c.end));
        // With 22 s and an end of 13 the stored fraction gives back 12.999999. Plain cutting would
        // show 12 and run 7 s where the editor promised 13 and 8, so the tiny loss has to be made
        // good on reading.
        EXPECT_EQ(node->trimStartTime(), static_cast<std::uint32_t>(c.start));
        EXPECT_EQ(node->trimEndTime(), static_cast<std::uint32_t>(c.end));
        DNArgvRecordPtr record =
            DNBuildDVDArgv(node, 0, dvdConfig(), "trim", nullptr, [](DNMEDVDArgvBuild& b) {
                b.appendStart();
                b.appendEnd();
            });
        // An assertion would leave the whole test; this way a missing vector counts as a failure
        // and the remaining cases still run.
        if (!record) {
            ADD_FAILURE() << "no vector";
            continue;
        }
        EXPECT_EQ(record->arguments(), (std::vector<std::string>{"-ss", std::to_string(c.start), "-endpos",
                                                                 std::to_string(c.end - c.start)}));
        EXPECT_EQ(record->runLength, c.end - c.start);
    }
}

TEST(DVDBlocks, VolumeAndSafeModeAreWrittenAsTheEngineReadsThem) {
    // The number written is the volume divided by 20 with its fraction cut, so 50 gives 2. At 100,
    // the unchanged volume, the engine gets "volnorm=1" and not "volume=5".
    const std::pair<unsigned, const char*> volumes[] = {
        {100, "volnorm=1"}, {200, "volume=10"}, {400, "volume=20"}, {50, "volume=2"}, {0, "volume=0"}};
    for (const auto& [volume, expected] : volumes) {
        auto node = dvdNode();
        settingOf(*node).setVolume(volume);
        EXPECT_EQ(blockArguments(node, 0, dvdConfig(), [](DNMEDVDArgvBuild& b) { b.appendVolume(); }),
                  (std::vector<std::string>{"-af", expected}));
    }
    // Safe mode adds "-mc 0"; without it the block writes nothing at all.
    auto node = dvdNode();
    DNEncoderConfig safe = dvdConfig();
    safe.safeMode = 1;
    auto safeMode = [](DNMEDVDArgvBuild& b) { b.appendSafeMode(); };
    EXPECT_EQ(blockArguments(node, 0, safe, safeMode), (std::vector<std::string>{"-mc", "0"}));
    EXPECT_TRUE(blockArguments(node, 0, dvdConfig(), safeMode).empty());
}

TEST(DVDBlocks, ProfileOptionsAreCopiedAndKeptOnesLeftOut) {
    auto options = [](DNMEDVDArgvBuild& b) {
        b.appendSampleRate();
        b.appendChannels();
        b.appendAspect();
        b.appendFrameRate();
    };
    EXPECT_EQ(blockArguments(dvdNode(), 0, dvdConfig(), options),
              (std::vector<std::string>{"-srate", "44100", "-channels", "2", "-aspect", "4:3", "-ofps",
                                        "30000/1001"}));

    // "keep origin" drops the option together with its name. An option left without a value would
    // take the next argument as its own.
    DVDProfileValues kept;
    kept.aspect = kept.frameRate = kept.sampleRate = kept.channels = "keep origin";
    EXPECT_TRUE(blockArguments(dvdNode(1, kept), 0, dvdConfig(), options).empty());

    // An aspect of 2x1 is written as the plain number 2, and a whole frame rate goes through as it
    // stands.
    DVDProfileValues wide;
    wide.aspect = "2x1";
    wide.frameRate = "25";
    EXPECT_EQ(blockArguments(dvdNode(1, wide), 0, dvdConfig(),
                             [](DNMEDVDArgvBuild& b) {
                                 b.appendAspect();
                                 b.appendFrameRate();
                             }),
              (std::vector<std::string>{"-aspect", "2", "-ofps", "25"}));
}

TEST(DVDBlocks, TagsNameTheOutputAndMarkAbsentArtistAndGenre) {
    struct Case {
        const char* display;
        const char* artist;
        const char* genre;
        const char* comments;
        const char* expected;
    };
    // An empty display name falls back to the disc's name, and an empty comment leaves out its
    // whole part. An artist that is a single quote counts as given, so it becomes "_" and not
    // "unknown". The colon in the comment can stay because it lies between quotes.
    const Case cases[] = {
        {"", "", "", "", "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\""},
        {"X", "A", "Drama", "", "name=\"X\":artist=\"A\":genre=\"Drama\""},
        {"The \"Big\" One", "\"", "", "", "name=\"The _Big_ One\":artist=\"_\":genre=\"unknown\""},
        {"X", "", "", "Shot \"here\": at dawn",
         "name=\"X\":artist=\"unknown\":genre=\"unknown\":comment=\"Shot _here_: at dawn\""},
    };
    for (const Case& c : cases) {
        auto node = dvdNode();
        node->nodeInfo()->setDisplayName(c.display);
        node->nodeInfo()->setArtist(c.artist);
        node->nodeInfo()->setGenre(c.genre);
        node->nodeInfo()->setComments(c.comments);
        EXPECT_EQ(blockArguments(node, 0, dvdConfig(), [](DNMEDVDArgvBuild& b) { b.appendTags(); }),
                  (std::vector<std::string>{"-info", c.expected}));
    }
}

TEST(DVDBlocks, AudioStreamOrNoSound) {
    auto audio = [](DNMEDVDArgvBuild& b) { b.appendAudioTrack(); };
    auto node = dvdNode();
    // Adds a track taken from a two-track title, so that index 1 can be chosen below.
    node->titleAtIndex(0)->audioTracks().push_back(dvdTitle(720, 480, 1000, 2)->audioTracks()[1]);
    EXPECT_EQ(blockArguments(node, 0, dvdConfig(), audio), (std::vector<std::string>{"-aid", "128"}));
    settingOf(*node).setAudioIndex(1);
    // The engine numbers these audio streams from 128, so index 1 is written as 129.
    EXPECT_EQ(blockArguments(node, 0, dvdConfig(), audio), (std::vector<std::string>{"-aid", "129"}));
    settingOf(*node).setAudioIndex(-1);
    EXPECT_EQ(blockArguments(node, 0, dvdConfig(), audio), (std::vector<std::string>{"-nosound"}));
    settingOf(*node).setAudioIndex(0);
    // An empty track list means silence even though index 0 is chosen. On a title that has tracks,
    // an index past them is an error instead, as the last test shows.
    node->titleAtIndex(0)->audioTracks().clear();
    EXPECT_EQ(blockArguments(node, 0, dvdConfig(), audio), (std::vector<std::string>{"-nosound"}));
}

TEST(DVDBlocks, SubtitlesFromTheDiscAFileOrTheForcedStreamOfTheAudioLanguage) {
    const std::string subtitleFile =
        writeFile(makeTempFolder("subs") + "/film.srt", "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    // The forced stream is picked by the language of the chosen audio, so the audio track has to
    // be settled in the same build.
    auto blocks = [](DNMEDVDArgvBuild& b) {
        b.appendAudioTrack();
        b.appendSubtitles();
    };
    struct Case {
        const char* what;
        bool enabled;
        int subtitleIndex;
        bool forcedOnly;
        bool sound;
        std::vector<std::string> expected;
    };
    // "-subfont-text-scale" occurs twice, first 3.3 and then 4.0, and the comparison covers both
    // and their order. The font path comes from the same function the builder's font is compared
    // with, because it can differ between machines.
    const std::vector<std::string> fileBlock = {"-sub",
                                                subtitleFile,
                                                "-subfont-text-scale",
                                                "3.3",
                                                "-subpos",
                                                "90",
                                                "-subwidth",
                                                "90",
                                                "-subcp",
                                                "CP1252",
                                                "-font",
                                                DNSubtitleFontPath("en"),
                                                "-subfont-text-scale",
                                                "4.0",
                                                "-subfont-blur",
                                                "1",
                                                "-subfont-outline",
                                                "1.5",
                                                "-ffactor",
                                                "3"};
    std::vector<std::string> withSound = {"-aid", "128"};
    withSound.insert(withSound.end(), fileBlock.begin(), fileBlock.end());
    // The list holds French at 0, English at 1 and the file at 2, so 5 is past its end. A chosen
    // disc stream is written by its place in the list, "-sid 1", while the forced one is written
    // by its own stream number, 3.
    const Case cases[] = {
        {"subtitles off", false, 0, false, true, {"-aid", "128"}},
        {"a disc stream by its place in the list",
         true,
         1,
         false,
         true,
         {"-aid", "128", "-sid", "1", "-spualign", "0", "-subpos", "90"}},
        {"a subtitle file", true, 2, false, true, withSound},
        {"a choice past the list drops only the subtitles", true, 5, false, true, {"-aid", "128"}},
        {"forced subtitles in the audio's language",
         true,
         -1,
         true,
         true,
         {"-aid", "128", "-sid", "3", "-spualign", "0", "-subpos", "90", "-forcedsubsonly"}},
        {"forced subtitles need a language", true, -1, true, false, {"-nosound"}},
        {"no subtitle chosen and none forced", true, -1, false, true, {"-aid", "128"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = dvdNode();
        DNDVDTitle& title = *node->titleAtIndex(0);
        // The disc streams go in before the file, which gives the file index 2. Swapping the two
        // calls would change what the indexes in the cases mean.
        addDiscSubtitles(title, {"French", "english"}, 2);
        addSubtitleFile(title, subtitleFile, "CP1252", "en");
        DNDVDTitleSetting& setting = *title.setting();
        setting.setSubtitleEnable(c.enabled);
        setting.setSubtitleIndex(c.subtitleIndex);
        setting.setForceSubOnly(c.forcedOnly);
        setting.setPosition(90);
        // Silence also takes away the audio language, so the forced case finds nothing to match
        // and leaves just "-nosound".
        if (!c.sound) setting.setAudioIndex(-1);
        EXPECT_EQ(blockArguments(node, 0, dvdConfig(), blocks), c.expected);
    }

    // No disc stream speaks the audio's language: nothing is forced.
    auto node = dvdNode();
    addDiscSubtitles(*node->titleAtIndex(0), {"French"});
    settingOf(*node).setSubtitleEnable(true);
    settingOf(*node).setSubtitleIndex(-1);
    settingOf(*node).setForceSubOnly(true);
    EXPECT_EQ(blockArguments(node, 0, dvdConfig(), blocks), (std::vector<std::string>{"-aid", "128"}));
}

TEST(DVDBlocks, OutputIsStoredOnTheTitleAndTheFirstPassWritesNothing) {
    auto node = dvdNode(2);
    auto output = [](DNMEDVDArgvBuild& b) { b.appendOutput(); };
    auto passOutput = [](DNMEDVDArgvBuild& b) { b.appendPassOutput(); };
    // Index 1 gives "_T2". The next check shows that the block stores the same path on the title
    // as well as writing it.
    EXPECT_EQ(blockArguments(node, 1, dvdConfig(), output),
              (std::vector<std::string>{"-o", "/Movies/MOVIE_T2.mp4"}));
    EXPECT_EQ(node->titleAtIndex(1)->outputName(), "/Movies/MOVIE_T2.mp4");

    // The first of two passes throws its picture away, but the title already gets the real path.
    // The second pass then writes to that path.
    EXPECT_EQ(blockArguments(node, 0, twoPassConfig(0), passOutput),
              (std::vector<std::string>{"-o", "/dev/null"}));
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), "/Movies/MOVIE_T1.mp4");
    EXPECT_EQ(blockArguments(node, 0, twoPassConfig(1), passOutput),
              (std::vector<std::string>{"-o", "/Movies/MOVIE_T1.mp4"}));
    // A pass index of 0 alone does not mean a first pass. Without two-pass encoding the real file
    // is written, or the single run would leave no result.
    DNEncoderConfig onePass = dvdConfig();
    onePass.passIndex = 0;
    EXPECT_EQ(blockArguments(node, 0, onePass, passOutput),
              (std::vector<std::string>{"-o", "/Movies/MOVIE_T1.mp4"}));
}

TEST(DVDBlocks, ItemsThatCannotBeBuiltFailWithALoggedReason) {
    // The blocks run in one build, so the reason logged has to survive the blocks that come after
    // the one that failed.
    auto everything = [](DNMEDVDArgvBuild& b) {
        b.appendSource();
        b.appendStart();
        b.appendFilter();
        b.appendTags();
        b.appendAudioTrack();
        b.appendOutput();
        b.appendEnd();
    };
    struct Case {
        const char* what;
        // A function makes the item afresh for its case. It returns the base type, so a null
        // pointer, a media file and a DVD all fit the same table.
        std::function<std::shared_ptr<NXBasicMediaNode>()> node;
        int titleIndex;
        const char* logged;
    };
    // The messages count titles from 1 and streams from 0: index 2 of a two-title disc is "title
    // 3", while video index 1 stays "stream 1". The tag of 2100 characters is too long for its
    // buffer, and the trim from 0.6 to 0.5 ends before it starts.
    const Case cases[] = {
        {"no item", [] { return nullptr; }, 0, "no item was given"},
        {"a media file", [] { return std::make_shared<DNFileNode>(); }, 0, "the item is not a DVD"},
        {"a title the disc lacks", [] { return dvdNode(2); }, 2, "the DVD has no title 3"},
        {"a video stream the title lacks",
         [] {
             auto node = dvdNode();
             node->titleAtIndex(0)->setting()->setVideoIndex(1);
             return node;
         },
         0, "title 1 has no video stream 1"},
        {"an audio stream the title lacks",
         [] {
             auto node = dvdNode();
             node->titleAtIndex(0)->setting()->setAudioIndex(4);
             return node;
         },
         0, "title 1 has no audio stream 4"},
        {"a trim that keeps nothing",
         [] {
             auto node = dvdNode();
             trim(*node->titleAtIndex(0), 0.6f, 0.5f);
             return node;
         },
         0, "the trim keeps nothing"},
        {"a tag too long for its buffer",
         [] {
             auto node = dvdNode();
             node->nodeInfo()->setDisplayName(std::string(2100, 'x'));
             return node;
         },
         0, "longer than the engine takes"},
        {"a disc without a device",
         [] {
             auto node = dvdNode();
             node->sourceInfo()->setDevicePath("");
             return node;
         },
         0, "no device or path"},
        {"merged titles given to a builder of single titles", [] { return mergedNode(2, "/tmp"); }, 0,
         "serves one title at a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        // No record may come back, since a partly built vector could start a wrong conversion.
        EXPECT_FALSE(DNBuildDVDArgv(c.node(), c.titleIndex, dvdConfig(), "DVD_To_Test_With_QVEncoder",
                                    nullptr, everything));
        const std::string logged = log.added();
        // The log line opens with the builder name passed to the call and then gives the reason,
        // so both are looked for.
        EXPECT_NE(logged.find("DVD_To_Test_With_QVEncoder: cannot convert"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
}
