// The MKV, HD MKV, WebM, ASF and ProRes builders: worked examples as whole vectors, the edits and
// profile choices each follows, and the subtitle handling that sets the Matroska builders apart.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "Utilities/DNMainWindowSetting.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MKV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+ProRes.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+WEBM_ASF.h"
#include "platform/foundation/Processors.h"
#include "support/HeldProcessors.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

// Expected vectors repeat this path after "-i", so the nodes and the expectations have to share
// the one constant.
const char* kSource = "/media/in.mov";

// Gives the plain node that most tests start from. The 640x480 picture is why the whole vectors
// say "-aspect 4:3", and the suffix becomes the extension of the output path, as in "/Clip.webm"
// for "webm".
std::shared_ptr<DNFileNode> node(float duration, const char* suffix) {
    auto file = fileNode(kSource, 640, 480, duration);
    file->profile()->setFileNameSuffix(suffix);
    return file;
}

}  // namespace

// Builds the same edited node with both Matroska builders. The options before the encoder settings
// (head) and after the sound encoder (tail) are shared, so the two expectations differ only in how
// picture quality is set and in which AAC encoder is named.
TEST(MatroskaBuilders, TripExampleGivesTheWholeVector) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // 100.5 s at 29.97 fps, the second of two sound tracks chosen, trimmed from 0.1 to 0.6.
    const auto trip = [] {
        auto n = fileNode("/media/trip.mov", 1280, 720, 100.5f, 2);
        n->selectedVideoTrack()->setFps(29.97f);
        // The index counts sound tracks from zero, while "-map" uses stream ids. The picture is #1
        // and the sound tracks are #2 and #3, so index 1 has to come out as "0:#3".
        n->setting()->setAudioIndex(1);
        n->setting()->setTrimEnable(true);
        // Despite the setter's name the value is a fraction of the duration: 0.1 of 100.5 s puts
        // the start at 10.05 s, and 0.6 puts the end at 60.3 s.
        n->setting()->setTrimStartPercent(0.1f);
        n->setting()->setTrimEndPercent(0.6f);
        n->profile()->setFileNameSuffix("mkv");
        n->profile()->videoFrameRate()->setCurrentValue("29.97");
        n->profile()->videoQuality()->setCurrentValue("1500");
        // The ceiling is separate from the target above it: 1500 is written as "-b:v 1500k" and
        // 3000 as "-maxrate 3000k". The HD builder writes the target but no ceiling.
        n->profile()->videoQuality()->setMaxVideoBitrate(3000);
        n->nodeInfo()->setDisplayName("Trip");
        // With artist and genre empty, the title is the only "-metadata" entry expected in the
        // tail.
        n->nodeInfo()->setArtist("");
        n->nodeInfo()->setGenre("");
        n->nodeInfo()->setOutputName("trip");
        return n;
    };
    // The start is split over two "-ss" options. The one before "-i" seeks the input to 10.05 -
    // 0.008 = 10.042 s, and the one after it drops the remaining 0.008 s from the output; 0.5 of
    // 100.5 s gives the 50.250 s length. In the graph below, the window from -0.0244 to 0.008
    // spans 0.0324 s, slightly less than one frame at 29.97 fps (0.0334 s), so at a steady rate it
    // moves no more than one frame onto the start.
    const Arguments head = {"encoder", "-d",      "-y",   "-ss",    "10.042", "-i",         "/media/trip.mov",
                            "-ss",     "0.008",   "-t",   "50.250", "-r",     "30000/1001", "-b:v",
                            "1500k",   "-aspect", "16:9", "-c:v",   "libx264"};
    // The graph holds the frame shown at the trim's start (read from 8 ms before it) from there,
    // and makes the frames at the profile's rate.
    const std::string graph =
        "[0:#1]null[VDAPD];[VDAPD]"
        "setpts=PTS+(round(0.008/TB)-PTS)*gte(PTS\\,-0.0244/TB)*lt(PTS\\,round(0.008/TB)),"
        "setpts=PTS-round(0.008/TB),fps=30000/1001:round=up,settb=AVTB,setpts=PTS+round(0.008/TB)[video]";
    // Since the picture leaves the graph under the label [video], it must be mapped by that label.
    // An explicit map also turns off the engine's own stream choice, so the sound has to be mapped
    // beside it.
    const Arguments tail = {"-b:a",      "128k",
                            "-ar",       "44100",
                            "-ac",       "2",
                            "-filter:a", kSoundPlacement,
                            "-metadata", "title=Trip",
                            "-map",      "[video]",
                            "-map",      "0:#3",
                            "-sn",       "-f",
                            "matroska",  "-pix_fmt",
                            "yuv420p",   "-map_chapters",
                            "-1",        folder + "/trip.mkv"};

    auto standard = trip();
    DNArgvRecordPtr record = Video_To_MKV_With_DAZuruziv(standard, 0, config(folder));
    ASSERT_NE(record, nullptr);
    // 1280x720 at 29.97 fps needs level 3.1.
    EXPECT_EQ(record->arguments(), joined({head,
                                           x264TuningAtLevel("31"),
                                           {"-crf", "22", "-qmin", "2", "-qmax", "30", "-maxrate", "3000k",
                                            "-bufsize", "1835k", "-filter_complex", graph, "-c:a", "aac"},
                                           tail}));
    // A literal count catches a change in length even when the shared tuning helper and the
    // builder change together, which the comparison above would let through. It must be updated
    // whenever an option is added or removed.
    EXPECT_EQ(record->argc, 103);
    // The run length is in whole seconds and measures the trimmed part, 50.25 s here, not the
    // 100.5 s source.
    EXPECT_EQ(record->runLength, 50);
    // The build leaves the full output path on the node, which is why each builder gets a fresh
    // node from trip().
    EXPECT_EQ(standard->outputName(), folder + "/trip.mkv");

    auto hd = trip();
    hd->profile()->videoCodec()->setCurrentValue("libxvid");  // not read: HD is always x264
    hd->profile()->audioCodec()->setCurrentValue("ac3");      // nor is the sound's encoder
    record = Video_To_HD_MKV_With_DAZuruziv(hd, 0, config(vantrel::testing::makeTempFolder("hd")));
    ASSERT_NE(record, nullptr);
    // HD fixes its quality with a preset, "-crf 20" and "-qp 0". It has no x264 tuning block, no
    // quantiser range and no rate ceiling, although the node carries a maximum of 3000.
    Arguments expected =
        joined({head,
                {"-preset", "slow", "-crf", "20", "-qp", "0", "-filter_complex", graph, "-c:a", "libfaac"},
                tail});
    // This build went to a different temporary folder, so the path at the end of tail does not
    // apply and is replaced by the one the node reports.
    expected.back() = hd->outputName();
    EXPECT_EQ(record->arguments(), expected);
}

// Each entry gives a name, the source's duration in seconds, an edit to the node or config, runs
// of adjacent arguments that must appear, arguments that must not appear, and the expected run
// length. Because a run must be contiguous, ending one in "-c:a" or "-b:v" also proves that
// nothing was written in between.
TEST(MatroskaBuilders, StepsFollowTheNodeProfileAndEdits) {
    const std::vector<BuilderScenario> scenarios = {
        {"nothing to select maps nothing and keeps the source's subtitles out",
         10,
         [](DNFileNode&, DNEncoderConfig&) {},
         {{"-ac", "2", "-filter:a", kSoundPlacement, "-metadata"}, {"genre=Video", "-sn", "-f", "matroska"}},
         {"-map", "-an", "-c:s", "-r"},
         10},
        {"an embedded subtitle is copied as a stream, which selects every stream",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { chooseSubtitle(n); },
         {{kSoundPlacement, "-c:s", "copy", "-metadata"},
          {"-map", "0:#1", "-map", "0:#2", "-map", "0:#3", "-f"}},
         {"-filter_complex", "-sn"},
         10},
        {"with a subtitle the trim follows the input",
         100,
         [](DNFileNode& n, DNEncoderConfig&) {
             // A quarter to three quarters of 100 s starts at 25 s and lasts 50 s. With a chosen
             // subtitle there is a single "-ss" after "-i", unlike the split seek in the trip
             // example.
             trimQuarterToThreeQuarters(n);
             chooseSubtitle(n);
         },
         {{"-i", kSource, "-ss", "25.000", "-t", "50.000", "-b:v"}},
         {},
         50},
        {"keep origin of a RealMedia source writes its rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setFileFormat("RealMedia"); },
         {{"-i", kSource, "-r", "25", "-b:v"}},
         {},
         10},
        {"engine safe mode writes the rate and selects streams by index",
         10,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // In this mode streams are named by type and position ("0:v:0", "0:a:0") instead of
             // by id ("0:#1"). Marking the streams as not the same is what calls for maps here, as
             // no subtitle is chosen. The rate of 25 is written twice, as "-r" and as the graph's
             // fps filter.
             c.engineSafeMode = 1;
             n.setSameStreams(false);
         },
         {{"-r", "25"},
          {"-filter_complex", "[0:v:0]null[VDAPD];[VDAPD]fps=25[video]"},
          {"-map", "[video]", "-map", "0:a:0", "-sn", "-f"}},
         {},
         10},
        {"an implausible source rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setFps(200); },
         {{"-r", "24000/1001"}},
         {},
         10},
        {"Xvid at a constant rate in an iPod file",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The mixed case is deliberate input: the encoder name must still be recognised and
             // written as "libxvid".
             n.profile()->videoCodec()->setCurrentValue("LibXvid");
             n.profile()->setFileFormat("ipod");
             // The second argument picks the rate model, 1 for constant and 0 for variable, and
             // the third the quality phase. A constant rate normally brings "-minrate" and
             // "-bufsize", but the iPod format set above suppresses them, so the sound encoder
             // follows the tuning directly.
             useBitrateModel(n, 1, 1);
         },
         {joined({{"-c:v", "libxvid"}, kMPEG4Tuning, {"-c:a"}})},
         {"-minrate", "-bufsize"},
         10},
        {"Xvid at a variable rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             n.profile()->videoCodec()->setCurrentValue("libxvid");
             // Phase 0 has the widest quantiser range, 2 to 41. The ceiling of 2000k is what a
             // node gets when its profile's maximum is left alone.
             useBitrateModel(n, 0, 0);
         },
         {{"-level", "3", "-qmin", "2", "-qmax", "41", "-qscale:v", "10", "-maxrate", "2000k", "-bufsize",
           "1835k", "-c:a"}},
         {},
         10},
        {"x264 at a constant rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 1, 2); },
         {{"-coder", "0", "-minrate", "1200k", "-maxrate", "1200k", "-bufsize", "1835k", "-c:a"}},
         {"-crf"},
         10},
        {"safe mode renumbers frames in a graph",
         10,
         [](DNFileNode&, DNEncoderConfig& c) { c.safeMode = 1; },
         {{"-filter_complex", "[0:#1]null[VDAPD];[VDAPD]setpts=STARTPTS+N/(FRAME_RATE*TB)[video]", "-c:a"},
          {"-map", "[video]", "-map", "0:#2", "-sn"}},
         {},
         10},
        {"a file without sound",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Clearing the tracks alone would leave the index pointing at a track that is gone,
             // so it is set to -1 too. "-an" then takes the place of the sound's map, while the
             // picture is still mapped by id.
             n.audioTracks().clear();
             n.setting()->setAudioIndex(-1);
             n.setSameStreams(false);
         },
         {{"-map", "0:#1", "-an", "-sn"}},
         {},
         10},
        {"the profile's sound encoder",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->audioCodec()->setCurrentValue("libmp3lame"); },
         {{"-c:a", "libmp3lame", "-b:a", "128k"}},
         {},
         10},
    };
    // The edits change the node they are given, so a factory is passed instead of a node; it
    // receives a duration and supplies the suffix that suits the builder.
    expectScenarios(Video_To_MKV_With_DAZuruziv, scenarios, [](float d) { return node(d, "mkv"); });
}

// Both Matroska builders (the Smart TV profile's is the HD one) keep a chosen stream in a form
// Matroska takes, converting an MP4's timed text; an unreadable kind is left out.
TEST(MatroskaBuilders, AChosenSubtitleStreamIsKeptInAFormMatroskaTakes) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const struct {
        const char* codecID;
        const char* format;
        const char* kept;  // the "-c:s" value; null: "-sn"
    } cases[] = {
        {"S_TEXT/UTF8", "UTF-8", "copy"}, {"S_TEXT/ASS", "ASS", "copy"},       {"tx3g", "Timed Text", "srt"},
        {"text", "Timed Text", "srt"},    {"S_TEXT/WEBVTT", "WebVTT", "copy"}, {"S_VOBSUB", "VobSub", "copy"},
        {"S_HDMV/PGS", "PGS", "copy"},    {"stpp", "stpp", nullptr},
    };
    // Both builders share the assembler signature, so one table of subtitle kinds covers them.
    // Text that Matroska stores natively and picture subtitles are copied; "tx3g" and "text"
    // become "srt".
    for (DNArgvAssembler builder : {Video_To_MKV_With_DAZuruziv, Video_To_HD_MKV_With_DAZuruziv}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.codecID);
            auto n = node(10, "mkv");
            auto track = pictureSubtitle();
            track->setCodecID(c.codecID);
            track->setFormat(c.format);
            chooseSubtitle(*n, track);
            DNArgvRecordPtr record = builder(n, 0, config(folder));
            ASSERT_NE(record, nullptr);
            const Arguments arguments = record->arguments();
            if (c.kept) {
                // Two runs are needed: the codec option shows the form in which the subtitle is
                // kept, and the map of #3 directly before "-f" shows that the stream is selected
                // and that no "-sn" drops it again.
                EXPECT_TRUE(containsRun(arguments, {"-c:s", c.kept})) << ::testing::PrintToString(arguments);
                EXPECT_TRUE(containsRun(arguments, {"-map", "0:#3", "-f", "matroska"}));
            } else {
                // An unsupported kind costs only the subtitle: a record is still returned, with
                // "-sn" in place of the codec and the map.
                EXPECT_FALSE(contains(arguments, "-c:s")) << ::testing::PrintToString(arguments);
                EXPECT_TRUE(containsRun(arguments, {"-sn", "-f", "matroska"}));
            }
        }
    }
}

TEST(MatroskaBuilders, ASubtitleFileIsASecondInputThatTheTrimFollows) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (DNArgvAssembler builder : {Video_To_MKV_With_DAZuruziv, Video_To_HD_MKV_With_DAZuruziv}) {
        auto n = node(100, "mkv");
        // The window kept is 25 to 75 s, so the cue written below, at 30 to 32 s, lies inside it.
        trimQuarterToThreeQuarters(*n);
        chooseSubtitle(*n, DNTExtSubtitle::extSubtitleTrack(vantrel::testing::writeFile(
                               vantrel::testing::makeTempFolder("subs") + "/in.srt",
                               "1\n00:00:30,000 --> 00:00:32,000\nHé\n")));
        DNArgvRecordPtr record = builder(n, 0, config(folder));
        ASSERT_NE(record, nullptr);
        // The engine reads a temporary copy of the subtitle file, not the file itself, and the
        // record lists that copy. The assertion must stop the test on failure, because the next
        // line indexes the list.
        ASSERT_EQ(record->temporaryFiles.size(), 1u);
        const std::string copy = record->temporaryFiles[0];
        const Arguments arguments = record->arguments();
        // Trim options after both inputs apply to the output, so picture and subtitle are cut alike.
        EXPECT_TRUE(
            containsRun(arguments, {"-i", kSource, "-i", copy, "-ss", "25.000", "-t", "50.000", "-b:v"}))
            << ::testing::PrintToString(arguments);
        EXPECT_TRUE(containsRun(arguments, {kSoundPlacement, "-c:s", "copy", "-metadata"}));
        // Inputs are numbered from zero, so the subtitle file is input 1 and its only stream is
        // "1:0". Picture and sound keep their ids within input 0.
        EXPECT_TRUE(
            containsRun(arguments, {"-map", "0:#1", "-map", "0:#2", "-map", "1:0", "-f", "matroska"}));
        EXPECT_FALSE(contains(arguments, "-filter_complex")) << "the subtitle is not burned in";
        EXPECT_EQ(record->runLength, 50);
    }

    // A subtitle file that does not exist is left out and logged. Choosing it still makes the
    // builder write maps for picture and sound, but there is no second "-i" and "-sn" stands where
    // the subtitle's map would be.
    auto n = node(10, "mkv");
    auto missing = std::make_shared<DNTExtSubtitle>();
    missing->setPath(folder + "/gone.srt");
    chooseSubtitle(*n, missing);
    LogWatch watch;
    DNArgvRecordPtr record = Video_To_MKV_With_DAZuruziv(n, 0, config(folder));
    ASSERT_NE(record, nullptr) << "the conversion goes on without the subtitle";
    const Arguments arguments = record->arguments();
    EXPECT_EQ(std::count(arguments.begin(), arguments.end(), "-i"), 1);
    EXPECT_TRUE(containsRun(arguments, {"-map", "0:#2", "-sn", "-f"}));
    EXPECT_FALSE(contains(arguments, "-c:s"));
    EXPECT_NE(watch.added().find("gone.srt cannot be read"), std::string::npos) << watch.added();

    n = node(10, "mkv");
    // Missing sound settings are treated more strictly than a missing subtitle: without an audio
    // encoder the build returns null and logs the reason, so callers have to check the record.
    n->profile()->setAudioCodec(nullptr);
    LogWatch refused;
    EXPECT_EQ(Video_To_MKV_With_DAZuruziv(n, 0, config(folder)), nullptr);
    EXPECT_NE(refused.added().find("the profile names no audio encoder"), std::string::npos)
        << refused.added();
}

// Plain nodes have no trim, subtitle or graph, so neither vector holds "-ss" or "-map". WebM
// writes "-threads" even at the machine's own count and sets quality with "-crf"; ASF writes no
// threads and uses "-qscale:v" with a rate ceiling.
TEST(WebMAndASFBuilders, PlainNodesGiveTheWholeVector) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const Arguments head = {"encoder", "-d", "-y", "-i", kSource};
    DNArgvRecordPtr record = Video_To_WEBM_With_DAZuruziv(node(10, "webm"), 0, config(folder));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->arguments(),
              joined({head,
                      {"-threads",  std::to_string(DNCPUCoreCount()),
                       "-b:v",      "1200k",
                       "-aspect",   "4:3",
                       "-c:v",      "vp8",
                       "-crf",      "10",
                       "-qmin",     "4",
                       "-qmax",     "30",
                       "-c:a",      "libvorbis",
                       "-b:a",      "128k",
                       "-ar",       "44100",
                       "-ac",       "2",
                       "-filter:a", kSoundPlacement},
                      kTags,
                      {"-sn", "-f", "webm", "-pix_fmt", "yuv420p", folder + "/Clip.webm"}}));

    record = Video_To_ASF_With_DAZuruziv(node(10, "asf"), 0, config(folder));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(
        record->arguments(),
        joined({head,
                {"-b:v", "1200k", "-aspect", "4:3", "-c:v", "mpeg4"},
                kMPEG4Tuning,
                {"-qmin",    "2",     "-qmax",     "28",           "-qscale:v", "3",    "-maxrate", "2000k",
                 "-bufsize", "1835k", "-c:a",      "wmav2",        "-b:a",      "128k", "-ar",      "44100",
                 "-ac",      "2",     "-filter:a", kSoundPlacement},
                kTags,
                {"-sn", "-f", "asf", "-pix_fmt", "yuv420p", folder + "/Clip.asf"}}));
}

TEST(WebMAndASFBuilders, ConfinedToOneProcessorTheEnginesAreGivenOneThread) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The hold has to come before any count is read and lasts until the test ends. Otherwise the
    // settings' default and the builders could see different numbers of processors.
    const vantrel::testing::HeldProcessors confined(1);
    ASSERT_EQ(confined.count(), 1);
    EXPECT_EQ(platform::usableProcessorCount(), 1);
    EXPECT_EQ(DNCPUCoreCount(), 1);
    const std::int32_t defaultCores = DNMainWindowSetting().cpuCore();
    EXPECT_EQ(defaultCores, 1);

    DNEncoderConfig fromSettings = config(folder);
    // The default read under the hold is passed on, so both builders see one requested core on a
    // machine with one usable processor. That equality is what makes the Matroska builder omit
    // "-threads".
    fromSettings.cpuCores = defaultCores;
    // VP8 is always told its threads; H.264 in Matroska only when they differ from the processors.
    DNArgvRecordPtr webm = Video_To_WEBM_With_DAZuruziv(node(10, "webm"), 0, fromSettings);
    ASSERT_NE(webm, nullptr);
    EXPECT_TRUE(containsRun(webm->arguments(), {"-i", kSource, "-threads", "1", "-b:v"}))
        << ::testing::PrintToString(webm->arguments());
    DNArgvRecordPtr mkv = Video_To_MKV_With_DAZuruziv(node(10, "mkv"), 0, fromSettings);
    ASSERT_NE(mkv, nullptr);
    EXPECT_FALSE(contains(mkv->arguments(), "-threads")) << ::testing::PrintToString(mkv->arguments());
}

TEST(WebMAndASFBuilders, StepsFollowTheNodeProfileAndEdits) {
    // Two more than the machine has, so the requested number always differs from the default. The
    // scenario below sets the same sum in the config, and the two have to stay in step.
    const std::string cores = std::to_string(DNCPUCoreCount() + 2);
    // Shared by both formats. Unlike Matroska, they get the subtitle drawn into the picture, so
    // the graph's output and the sound are mapped, no subtitle stream is, and "-sn" stays.
    const BuilderScenario burned = {"a subtitle at index 0 is burned in, which selects the streams",
                                    10,
                                    [](DNFileNode& n, DNEncoderConfig&) { chooseSubtitle(n); },
                                    {{"-filter_complex"}, {"-map", "[video]", "-map", "0:#2", "-sn", "-f"}},
                                    {"-c:s"},
                                    10};
    expectScenarios(Video_To_WEBM_With_DAZuruziv,
                    {burned,
                     {"trim with a subtitle follows the threads",
                      100,
                      [](DNFileNode& n, DNEncoderConfig& c) {
                          c.cpuCores = DNCPUCoreCount() + 2;
                          trimQuarterToThreeQuarters(n);
                          chooseSubtitle(n);
                      },
                      {{"-i", kSource, "-threads", cores, "-ss", "25.000", "-t", "50.000", "-b:v"}},
                      {},
                      50},
                     {"variable rate, phase 0",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
                      {{"vp8", "-crf", "30", "-qmin", "4", "-qmax", "63", "-c:a"}},
                      {},
                      10},
                     {"variable rate, phase 2",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
                      {{"vp8", "-crf", "5", "-qmin", "4", "-qmax", "15", "-c:a"}},
                      {"-maxrate"},
                      10},
                     {"constant rate",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 1, 1); },
                      {{"vp8", "-minrate", "1200k", "-maxrate", "1200k", "-bufsize", "1835k", "-c:a"}},
                      {"-crf"},
                      10},
                     {"keep origin of an implausible rate",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setFps(-1); },
                      {{"-r", "24000/1001"}},
                      {},
                      10}},
                    [](float d) { return node(d, "webm"); });
    expectScenarios(Video_To_ASF_With_DAZuruziv,
                    {burned,
                     {"trim with a subtitle follows the input",
                      100,
                      [](DNFileNode& n, DNEncoderConfig&) {
                          trimQuarterToThreeQuarters(n);
                          chooseSubtitle(n);
                      },
                      {{"-i", kSource, "-ss", "25.000", "-t", "50.000", "-b:v"}},
                      {"-threads"},
                      50},
                     {"constant rate in an iPod file",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) {
                          // Written "iPod" here and "ipod" in the Matroska scenario, so the
                          // comparison must ignore case; "REALMEDIA" below does the same for the
                          // source's format.
                          n.profile()->setFileFormat("iPod");
                          useBitrateModel(n, 1, 1);
                      },
                      {{"-level", "3", "-c:a", "wmav2"}},
                      {"-minrate", "-bufsize"},
                      10},
                     {"keep origin of a RealMedia source",
                      10,
                      [](DNFileNode& n, DNEncoderConfig&) { n.setFileFormat("REALMEDIA"); },
                      {{"-r", "25", "-b:v"}},
                      {},
                      10}},
                    [](float d) { return node(d, "asf"); });
}

// The five entries share every option but two, the "-profile:v" number and the pixel format. 4444
// is told apart by its 4:4:4 pixels alone and writes no profile number.
TEST(ProResBuilders, EachEntryWritesItsFlavour) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    struct Entry {
        DNArgvAssembler builder;
        const char* profile;  // nullptr: none written
        const char* pixels;
    };
    const Entry entries[] = {
        {Video_To_ProRes4444_With_DAZuruziv, nullptr, "yuv444p10le"},
        {Video_To_ProRes422HQ_With_DAZuruziv, "3", "yuv422p10le"},
        {Video_To_ProRes422_With_DAZuruziv, "2", "yuv422p10le"},
        {Video_To_ProRes422LT_With_DAZuruziv, "1", "yuv422p10le"},
        {Video_To_ProRes422Poxy_With_DAZuruziv, "0", "yuv422p10le"},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.pixels + std::string(" ") + (entry.profile ? entry.profile : "4444"));
        auto n = node(10, "mov");
        DNArgvRecordPtr record = entry.builder(n, 0, config(folder));
        ASSERT_NE(record, nullptr);
        Arguments flavour;
        // An empty vector adds nothing when joined, so the 4444 entry expects "-c:a" straight
        // after "-qscale:v 3".
        if (entry.profile) flavour = {"-profile:v", entry.profile};
        // No "-b:v" is expected, although the same plain node gives 1200k in the other formats.
        // The last argument is read back from the node after the build, so it checks that record
        // and node agree on the path.
        EXPECT_EQ(record->arguments(),
                  joined({{"encoder", "-d", "-y", "-i", kSource, "-aspect", "4:3", "-c:v", "prores", "-qmin",
                           "2", "-qmax", "28", "-qscale:v", "3"},
                          flavour,
                          {"-c:a", "libfdk_aac", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-filter:a",
                           kSoundPlacement},
                          kTags,
                          {"-sn", "-f", "mov", "-pix_fmt", entry.pixels, n->outputName()}}));
    }

    // One flavour stands for all in these scenarios. The rate model changes only the quantiser
    // options: a constant rate drops them, phase 0 gives a scale of 6 with a limit of 41, and
    // phase 2 a scale of 1 with a limit of 15.
    expectScenarios(
        Video_To_ProRes422_With_DAZuruziv,
        {{"constant rate leaves the size to the flavour",
          10,
          [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 1, 1); },
          {{"-c:v", "prores", "-profile:v", "2", "-c:a"}},
          {"-b:v", "-qscale:v"},
          10},
         {"variable rate, phase 0",
          10,
          [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
          {{"-qmin", "2", "-qmax", "41", "-qscale:v", "6", "-profile:v"}},
          {"-b:v", "-maxrate"},
          10},
         {"variable rate, phase 2",
          10,
          [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
          {{"-qmin", "2", "-qmax", "15", "-qscale:v", "1", "-profile:v"}},
          {"-b:v"},
          10},
         {"other cores than the machine's",
          100,
          [](DNFileNode& n, DNEncoderConfig& c) {
              // "-threads" appears only when the requested count differs from the machine's: with
              // 8 processors this asks for 9 and writes 9. The last scenario leaves the count
              // alone and expects no such option.
              c.cpuCores = 1 + DNCPUCoreCount();
              trimQuarterToThreeQuarters(n);
              chooseSubtitle(n);
          },
          {{"-i", kSource, "-threads", std::to_string(1 + DNCPUCoreCount()), "-ss", "25.000", "-t", "50.000"},
           {"-map", "[video]", "-map", "0:#2", "-sn", "-f", "mov", "-pix_fmt"}},
          {"-b:v"},
          50},
         {"the machine's own cores", 10, [](DNFileNode&, DNEncoderConfig&) {}, {}, {"-threads", "-b:v"}, 10}},
        [](float d) { return node(d, "mov"); });
}
