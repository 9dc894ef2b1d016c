// The 3GP and 3G2, DV, FLV and F4V, SWF and RM builders: whole vectors of plain nodes, and the
// edits and profile choices each variant follows.
#include <gtest/gtest.h>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+3GP.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+FLV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+SWF_RM.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

// The nodes are built on this path and the expected vectors repeat it after "-i", so both sides
// must go on using the same constant.
const char* kSource = "/media/in.mov";
// The run of sound options that follows the "-c:a" codec in the phone, Flash, SWF and RM vectors.
// DV shares only the placement filter at its end, because "-target" settles the codec, rate and
// channels there.
const Arguments kAudio = {"-b:a", "128k", "-ar", "44100", "-ac", "2", "-filter:a", kSoundPlacement};

std::shared_ptr<DNFileNode> node(float duration, const char* suffix, int audio = 1) {
    auto file = fileNode(kSource, 640, 480, duration, audio);
    file->profile()->setFileNameSuffix(suffix);
    return file;
}

// The scenarios every builder of this file that writes a frame rate follows alike.
std::vector<BuilderScenario> commonScenarios() {
    // An entry holds its name, the node's duration, the edit, the runs that must stand in the
    // vector, the options that must be absent, and the expected run length. In the first one, a
    // trim from 0.1 to 0.6 of 200 s starts at 20 s and lasts 100 s. A duration of 100.5 s runs for
    // 100 and loses its chapters, while a track of zero length gets no trim at all, since there is
    // nothing to take a fraction of.
    return {
        {"trim without a subtitle stands before the input",
         200,
         [](DNFileNode& n, DNEncoderConfig&) { trim(n, 0.1f, 0.6f); },
         {{"-y", "-ss", "20.000", "-i", kSource, "-t", "100.000"}, {"-map_chapters", "-1"}},
         {},
         100},
        {"a fractional duration drops the chapters",
         100.5f,
         [](DNFileNode&, DNEncoderConfig&) {},
         {{"-map_chapters", "-1"}},
         {"-ss"},
         100},
        {"a whole duration keeps them",
         100,
         [](DNFileNode&, DNEncoderConfig&) {},
         {},
         {"-map_chapters"},
         100},
        {"trim of a track without duration",
         0,
         [](DNFileNode& n, DNEncoderConfig&) { trim(n, 0.1f, 0.6f); },
         {},
         {"-ss", "-t", "-map_chapters"},
         0},
        {"keep origin of an implausible rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setFps(200); },
         {{"-r", "24000/1001"}},
         {},
         10},
        {"a profile rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoFrameRate()->setCurrentValue("29.97"); },
         {{"-i", kSource, "-r", "30000/1001", "-b:v", "1200k"}},
         {},
         10},
        {"streams counted differently are selected",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setSameStreams(false); },
         {{"-map", "0:#1", "-map", "0:#2", "-sn"}},
         {},
         10},
        {"selected streams without sound",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Streams counted differently make the builder name what it takes with "-map". An
             // audio index of -1 then means no sound, so "-an" stands where the second "-map"
             // would be.
             n.setSameStreams(false);
             n.setting()->setAudioIndex(-1);
         },
         {{"-map", "0:#1", "-an", "-sn"}},
         {},
         10},
    };
}

}  // namespace

TEST(PhoneBuilders, PlainNodesGiveTheWholeVectorOfEachVariant) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The x264 choices of a node whose bitrate model was left alone: a quality of 22 held between
    // quantizers 2 and 30, with a cap and the buffer that goes with the cap.
    const Arguments kX264 = joined(
        {kX264Tuning, {"-crf", "22", "-qmin", "2", "-qmax", "30", "-maxrate", "2000k", "-bufsize", "1835k"}});
    // The MPEG-4 encoder takes a fixed "-qscale:v" in place of "-crf" and a slightly lower top
    // quantizer, 28 instead of 30. The cap and the buffer are those of x264.
    const Arguments kXvid =
        joined({kMPEG4Tuning,
                {"-qmin", "2", "-qmax", "28", "-qscale:v", "3", "-maxrate", "2000k", "-bufsize", "1835k"}});
    // This part is the same for both codecs and ends at "-c:v", so a case has to go on with the
    // codec's name. The aspect is that of the 640x480 frame; the DV builder writes 16:9 for a node
    // with the same profile.
    const Arguments head = {"encoder", "-d", "-y", "-i", kSource, "-b:v", "1200k", "-aspect", "4:3", "-c:v"};
    // The 3G2 cases expect this name too, because the suffix comes from the profile and not from
    // the builder. What tells the two apart is the "-f" value.
    const std::string output = folder + "/Clip.3gp";
    struct Case {
        DNArgvAssembler builder;
        const char* codec;
        Arguments expected;
    };
    // The codec text decides between two branches: exactly "h264" gives libx264, and other text,
    // such as "H264" or "mpeg4", falls through to libxvid. Both containers are tried on both
    // branches, and the whole vector is compared, so the order of the options counts as well.
    const Case cases[] = {
        {Video_To_3GP_With_DAZuruziv, "h264",
         joined({head,
                 {"libx264"},
                 kX264,
                 {"-c:a", "libfaac"},
                 kAudio,
                 kTags,
                 {"-sn", "-f", "3gp", "-pix_fmt", "yuv420p", output}})},
        {Video_To_3G2_With_DAZuruziv, "h264",
         joined({head,
                 {"libx264"},
                 kX264,
                 {"-c:a", "libfaac"},
                 kAudio,
                 kTags,
                 {"-sn", "-f", "3g2", "-pix_fmt", "yuv420p", output}})},
        {Video_To_3GP_With_DAZuruziv, "H264",  // the codec is compared exactly
         joined({head,
                 {"libxvid"},
                 kXvid,
                 {"-c:a", "libfaac"},
                 kAudio,
                 kTags,
                 {"-sn", "-f", "3gp", "-pix_fmt", "yuv420p", output}})},
        {Video_To_3G2_With_DAZuruziv, "mpeg4",
         joined({head,
                 {"libxvid"},
                 kXvid,
                 {"-c:a", "libfaac"},
                 kAudio,
                 kTags,
                 {"-sn", "-f", "3g2", "-pix_fmt", "yuv420p", output}})},
    };
    for (const Case& c : cases) {
        auto n = node(10, "3gp");
        n->profile()->videoCodec()->setCurrentValue(c.codec);
        DNArgvRecordPtr record = c.builder(n, 0, config(folder));
        // An assertion and not an expectation, because the next line reads through the pointer.
        ASSERT_NE(record, nullptr) << c.codec;
        EXPECT_EQ(record->arguments(), c.expected) << c.codec;
    }
}

TEST(PhoneBuilders, StepsFollowTheNodeProfileAndEdits) {
    // The codec of the default profile is left as it is, and the x264 expectations below, such as
    // "-threads", rely on that.
    const auto h264Node = [](float d) { return node(d, "3gp"); };
    // The text "xvid" has no branch of its own. It reaches libxvid because it is not "h264".
    const auto xvidNode = [](float d) {
        auto n = node(d, "3gp");
        n->profile()->videoCodec()->setCurrentValue("xvid");
        return n;
    };
    // Both lists start from the same scenarios and then part, since the two codec branches treat
    // threads, the frame rate of RealMedia and the aspect of AVI differently.
    std::vector<BuilderScenario> h264 = commonScenarios(), xvid = commonScenarios();
    // One more than the machine has, so the configured count differs from the real one wherever
    // the test runs. A fixed number would equal the real count on some machine, and the scenario
    // would then prove nothing.
    const std::string cores = std::to_string(DNCPUCoreCount() + 1);
    h264.insert(h264.end(),
                {
                    {"a subtitle moves the trim after the threads",
                     200,
                     [](DNFileNode& n, DNEncoderConfig& c) {
                         // The three edits belong together: the core count brings in "-threads",
                         // and the subtitle moves "-ss" and "-t" from before the input to behind
                         // it. In ffmpeg, "-ss" after "-i" decodes from the start and drops what
                         // comes before, so the filters still see the source's own times.
                         c.cpuCores = DNCPUCoreCount() + 1;
                         trim(n, 0.1f, 0.6f);
                         chooseSubtitle(n);
                     },
                     {{"-i", kSource, "-threads", cores, "-ss", "20.000", "-t", "100.000", "-b:v"}},
                     {},
                     100},
                    {"keep origin of a RealMedia source leaves the rate to the engine",
                     10,
                     [](DNFileNode& n, DNEncoderConfig&) { n.setFileFormat("RealMedia"); },
                     {},
                     {"-r"},
                     10},
                    {"keep origin aspect of an AVI source is left to the engine",
                     10,
                     [](DNFileNode& n, DNEncoderConfig&) {
                         // The track states 16:9 and the profile keeps the source's aspect, yet no
                         // "-aspect" may be written on the x264 path. The xvid list expects the
                         // flag for the same file format.
                         n.setFileFormat("AVI");
                         n.selectedVideoTrack()->setAspectRatio("16:9");
                         n.profile()->videoAspect()->setCurrentValue("keep origin");
                     },
                     {},
                     {"-aspect"},
                     10},
                });
    xvid.insert(xvid.end(), {
                                {"a subtitle moves the trim after the input; no threads",
                                 200,
                                 [](DNFileNode& n, DNEncoderConfig& c) {
                                     // The same core count as in the x264 scenario, but this
                                     // branch writes no "-threads", so the trim follows the input
                                     // directly.
                                     c.cpuCores = DNCPUCoreCount() + 1;
                                     trim(n, 0.1f, 0.6f);
                                     chooseSubtitle(n);
                                 },
                                 {{"-i", kSource, "-ss", "20.000", "-t", "100.000", "-b:v"}},
                                 {"-threads"},
                                 100},
                                {"keep origin of a RealMedia source writes its rate",
                                 10,
                                 [](DNFileNode& n, DNEncoderConfig&) { n.setFileFormat("RealMedia"); },
                                 {{"-i", kSource, "-r", "25"}},
                                 {},
                                 10},
                                {"keep origin aspect of an AVI source is written",
                                 10,
                                 [](DNFileNode& n, DNEncoderConfig&) {
                                     n.setFileFormat("AVI");
                                     // With a height of 360 the 640 wide frame becomes 16:9, which
                                     // is the value expected after "-aspect". At the default 480
                                     // the flag would read 4:3, as in the plain vectors, and would
                                     // not show that it follows the track.
                                     n.selectedVideoTrack()->setHeight(360);
                                     n.profile()->videoAspect()->setCurrentValue("keep origin");
                                 },
                                 {{"-b:v", "1200k", "-aspect", "16:9", "-c:v", "libxvid"}},
                                 {},
                                 10},
                                {"constant rate in an iPod file",
                                 10,
                                 [](DNFileNode& n, DNEncoderConfig&) {
                                     // The profile's file format, not the source's, brings in
                                     // "-level 3" just before the sound codec. The constant model
                                     // is chosen as well, and on this branch it must leave out
                                     // "-minrate" and "-bufsize".
                                     n.profile()->setFileFormat("ipod");
                                     useBitrateModel(n, 1, 1);
                                 },
                                 {{"-level", "3", "-c:a", "libfaac"}},
                                 {"-minrate", "-bufsize"},
                                 10},
                            });
    // Running both lists through both builders holds 3GP and 3G2 to the same behaviour. A change
    // made for one of them alone fails here.
    for (DNArgvAssembler builder : {Video_To_3GP_With_DAZuruziv, Video_To_3G2_With_DAZuruziv}) {
        expectScenarios(builder, h264, h264Node);
        expectScenarios(builder, xvid, xvidNode);
    }
}

TEST(DVBuilder, TheTargetFollowsTheFrameSizeAndFixesEverythingElse) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // DV's chroma follows the standard: 4:1:1 in NTSC, 4:2:0 in PAL.
    struct Target {
        // The profile's resolution as text, followed by the two values expected to depend on it.
        const char* resolution;
        const char* target;
        const char* pixels;
    };
    // Just the exact text "720x480" selects NTSC. "keep origin" and "720X480" with a capital X
    // both end up in PAL, so PAL is the fallback and not a match on its own size.
    const Target targets[] = {{"720x480", "ntsc-dv", "yuv411p"},
                              {"720x576", "pal-dv", "yuv420p"},
                              {"keep origin", "pal-dv", "yuv420p"},
                              {"", "pal-dv", "yuv420p"},
                              {"720X480", "pal-dv", "yuv420p"}};
    for (const auto& [resolution, target, pixels] : targets) {
        auto n = node(10, "dv");
        n->profile()->videoResolution()->setCurrentValue(resolution);
        DNArgvRecordPtr record = Video_To_DV_With_DAZuruziv(n, 0, config(folder));
        ASSERT_NE(record, nullptr) << resolution;
        // The aspect is 16:9 here although the source is 4:3, because the profile's choice wins
        // unless it says "keep origin". That case is taken up after the loop.
        EXPECT_TRUE(containsRun(record->arguments(), {"-i", kSource, "-target", target, "-aspect", "16:9"}))
            << resolution << ": " << ::testing::PrintToString(record->arguments());
        EXPECT_TRUE(containsRun(record->arguments(), {"-f", "dv", "-pix_fmt", pixels})) << resolution;
        // In ffmpeg "-target" sets codecs, rates and sound format by itself. One of these options
        // written next to it could override the standard and give a stream that is no longer plain
        // DV.
        for (const char* option : {"-r", "-b:v", "-c:v", "-c:a", "-b:a", "-ar", "-ac"})
            EXPECT_FALSE(contains(record->arguments(), option)) << resolution << ": " << option;
    }

    // A second node, whose profile keeps the source's aspect, so the builder has to pick one of
    // DV's two aspects itself.
    auto n = node(10, "dv");
    n->profile()->videoAspect()->setCurrentValue("keep origin");
    DNArgvRecordPtr record = Video_To_DV_With_DAZuruziv(n, 0, config(folder));
    ASSERT_NE(record, nullptr);
    // The source's 4:3 is the nearer of DV's two aspects; the picture fills the frame.
    EXPECT_EQ(record->arguments(), joined({{"encoder", "-d", "-y", "-i", kSource, "-target", "pal-dv",
                                            "-aspect", "4:3", "-filter_complex",
                                            "[0:#1]scale=720:576,pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=16/15"
                                            "[VDAPD];[VDAPD]fps=25[video]",
                                            "-filter:a", std::string(kSoundPlacement) + ",apad=whole_dur=11"},
                                           kTags,
                                           {"-map", "[video]", "-map", "0:#2", "-sn", "-f", "dv", "-pix_fmt",
                                            "yuv420p", folder + "/Clip.dv"}}));

    // The common scenarios are not used, because they expect a "-r" and a "-b:v" that DV does not
    // write. A volume of 50 becomes 0.5 and joins the same filter chain after the padding; a
    // second "-filter:a" would replace the first.
    expectScenarios(
        Video_To_DV_With_DAZuruziv,
        {{"volume",
          10,
          [](DNFileNode& d, DNEncoderConfig&) { d.setting()->setVolume(50); },
          {{"-filter:a", std::string(kSoundPlacement) + ",apad=whole_dur=11,volume=0.5[audio]", "-metadata"}},
          {"-c:a"},
          10},
         {"trim with a subtitle follows the input",
          100,
          [](DNFileNode& d, DNEncoderConfig&) {
              // From 0.25 to 0.75 of 100 s is a start at 25 s and a length of 50 s. The subtitle
              // puts both behind the input and ahead of "-target".
              trim(d, 0.25f, 0.75f);
              chooseSubtitle(d);
          },
          {{"-i", kSource, "-ss", "25.000", "-t", "50.000", "-target"},
           {"-map", "[video]", "-map", "0:#2", "-sn"}},
          {"-threads"},
          50},
         {"streams counted differently are selected",
          10,
          [](DNFileNode& d, DNEncoderConfig&) { d.setSameStreams(false); },
          {{"-map", "[video]", "-map", "0:#2", "-sn", "-f", "dv"}},
          {},
          10}},
        [](float d) { return node(d, "dv"); });
}

TEST(DVBuilder, ThePictureIsAlwaysPaddedToTheFrameWhileTheUsersSettingStaysAsItIs) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // Both values of the user's choice must lead to the same graph, since a DV frame has a fixed
    // size and a smaller picture needs bars in it.
    for (bool expand : {false, true}) {
        auto n = node(10, "dv");
        n->profile()->videoResolution()->setCurrentValue("720x576");
        n->setting()->setAutoExpandToProfile(expand);
        // Mirroring adds a filter between the scale and the bars, which shows where the user's
        // edits go in the chain.
        n->setting()->setMirror(true);
        // Kept to compare after the build. The builder needs padding whatever the user chose, and
        // this pins that the node comes back with the same setting object and the same flag.
        const auto setting = n->setting();
        DNArgvRecordPtr record = Video_To_DV_With_DAZuruziv(n, 0, config(folder));
        ASSERT_NE(record, nullptr);
        // The default 16:9 shows PAL's frame as 1024x576. The 4:3 picture takes 768x576 of that,
        // and with pixels of 64/45 its 768 shown units are 768 * 45 / 64 = 540 stored ones. The
        // bars fill the rest up to 720.
        EXPECT_TRUE(
            containsRun(record->arguments(),
                        {"-filter_complex",
                         "[0:#1]scale=540:576,hflip,pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=64/45"
                         "[VDAPD];[VDAPD]fps=25[video]"}))
            << ::testing::PrintToString(record->arguments());
        EXPECT_EQ(n->setting(), setting);
        EXPECT_EQ(n->setting()->autoExpandToProfile(), expand);
    }
}

TEST(FlashBuilders, PlainNodesGiveTheWholeVector) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The x264 tuning that both Flash builders write between the codec and the rate control. The
    // H.263 encoder gets none of it.
    const Arguments block = {
        "-flags",     "+loop", "-cmp",         "chroma", "-partitions",   "+parti4x4+partp8x8+partb8x8",
        "-me_method", "hex",   "-subq",        "6",      "-me_range",     "16",
        "-g",         "250",   "-keyint_min",  "25",     "-sc_threshold", "40",
        "-i_qfactor", "0.71",  "-b_strategy",  "1",      "-qcomp",        "0.6",
        "-qdiff",     "4",     "-bf",          "3",      "-coder",        "1",
        "-refs",      "3",     "-direct-pred", "1",      "-trellis",      "1",
        "-wpredp",    "2"};
    const Arguments head = {"encoder", "-d", "-y", "-i", kSource, "-b:v", "1200k", "-aspect", "4:3", "-c:v"};
    // The profile's maximum comes with a buffer, without which the encoder would not hold it.
    const Arguments variable = {"-crf", "22",       "-qmin", "2",        "-qmax",
                                "30",   "-maxrate", "2000k", "-bufsize", "1835k"};
    // The run stops at "-f", so a case must continue with the container's name.
    const Arguments tail = joined({{"-c:a", "libmp3lame"}, kAudio, kTags, {"-sn", "-f"}});
    struct Case {
        DNArgvAssembler builder;
        const char* codec;
        Arguments expected;
    };
    // FLV takes its H.263 encoder for exactly "h263" and x264 for "H263". F4V ignores that codec
    // text and writes x264 even for "h263". It also ends in Clip.flv here, because the nodes of
    // this test carry the suffix "flv".
    const Case cases[] = {
        {Video_To_FLV_With_DAZuruziv, "h263",
         joined({head, {"flv"}, tail, {"flv", "-pix_fmt", "yuv420p", folder + "/Clip.flv"}})},
        {Video_To_FLV_With_DAZuruziv, "H263",
         joined({head,
                 {"libx264"},
                 block,
                 variable,
                 tail,
                 {"flv", "-pix_fmt", "yuv420p", folder + "/Clip.flv"}})},
        {Video_To_F4V_With_DAZuruziv, "h263",
         joined({head,
                 {"libx264"},
                 block,
                 variable,
                 tail,
                 {"f4v", "-pix_fmt", "yuv420p", folder + "/Clip.flv"}})},
    };
    for (const Case& c : cases) {
        auto n = node(10, "flv");
        n->profile()->videoCodec()->setCurrentValue(c.codec);
        DNArgvRecordPtr record = c.builder(n, 0, config(folder));
        ASSERT_NE(record, nullptr) << c.codec;
        EXPECT_EQ(record->arguments(), c.expected) << c.codec;
    }
}

TEST(FlashBuilders, StepsFollowTheNodeProfileAndEdits) {
    const std::string cores = std::to_string(DNCPUCoreCount() + 1);
    // These nodes keep the default codec, which leads FLV to x264; the scenario for H.263 sets its
    // codec itself.
    std::vector<BuilderScenario> flv = commonScenarios();
    // The phase moves the quality and the top quantizer together: 24 and 41 at phase 0, 15 and 15
    // at phase 2, with the plain vector's 22 and 30 between them. The cap and its buffer stay the
    // same.
    flv.insert(flv.end(),
               {
                   {"the H.263 encoder takes a graph directly",
                    10,
                    [](DNFileNode& n, DNEncoderConfig&) {
                        n.profile()->videoCodec()->setCurrentValue("h263");
                        // A size other than the source's calls for a graph. 320x240 is 4:3 like
                        // the source, so the picture is scaled without changing its shape, and the
                        // graph comes straight after the codec because no tuning or rate options
                        // lie between.
                        n.profile()->videoResolution()->setCurrentValue("320x240");
                    },
                    {{"-c:v", "flv", "-filter_complex", "[0:#1]scale=320:240,setsar=1[video]", "-c:a"}},
                    {"-crf", "-minrate", "-bufsize"},
                    10},
                   {"constant rate",
                    10,
                    [](DNFileNode& n, DNEncoderConfig&) {
                        // The quality text is a bitrate in thousands: "800" gives 800k. A constant
                        // rate repeats it as both minimum and maximum, so the encoder has no room
                        // to vary, and "-crf" has to go.
                        n.profile()->videoQuality()->setCurrentValue("800");
                        useBitrateModel(n, 1, 1);
                    },
                    {{"-b:v", "800k"},
                     {"-wpredp", "2", "-minrate", "800k", "-maxrate", "800k", "-bufsize", "1835k", "-c:a"}},
                    {"-crf"},
                    10},
                   {"variable rate, phase 0",
                    10,
                    [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
                    {{"-crf", "24", "-qmin", "2", "-qmax", "41", "-maxrate", "2000k", "-bufsize", "1835k"}},
                    {},
                    10},
                   {"variable rate, phase 2",
                    10,
                    [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
                    {{"-crf", "15", "-qmin", "2", "-qmax", "15", "-maxrate", "2000k", "-bufsize", "1835k"}},
                    {},
                    10},
                   {"other cores than the machine's: no threads",
                    10,
                    [](DNFileNode&, DNEncoderConfig& c) { c.cpuCores = DNCPUCoreCount() + 1; },
                    {},
                    {"-threads"},
                    10},
               });
    expectScenarios(Video_To_FLV_With_DAZuruziv, flv, [](float d) { return node(d, "flv"); });

    std::vector<BuilderScenario> f4v = commonScenarios();
    // F4V writes "-threads" for a differing core count, where the FLV scenario above demands that
    // it stays out. The order is input, threads, trim, then bitrate.
    f4v.push_back({"other cores than the machine's, then the trim of a subtitled node",
                   200,
                   [](DNFileNode& n, DNEncoderConfig& c) {
                       c.cpuCores = DNCPUCoreCount() + 1;
                       trim(n, 0.1f, 0.6f);
                       chooseSubtitle(n);
                   },
                   {{"-i", kSource, "-threads", cores, "-ss", "20.000", "-t", "100.000", "-b:v"}},
                   {},
                   100});
    expectScenarios(Video_To_F4V_With_DAZuruziv, f4v, [](float d) { return node(d, "f4v"); });
}

TEST(SWFAndRMBuilders, TheTwoDifferOnlyInCodecsAndContainer) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The fields are just the values in which the two vectors may differ; the rest of the expected
    // vector is written once for both.
    struct Case {
        DNArgvAssembler builder;
        const char* suffix;
        const char* video;
        const char* audio;
        const char* format;
    };
    const Case cases[] = {{Video_To_SWF_With_DAZuruziv, "swf", "flv1", "libmp3lame", "swf"},
                          {Video_To_RM_With_DAZuruziv, "rm", "rv20", "ac3", "rm"}};
    for (const Case& c : cases) {
        // The assertions below are shared by both rows, so the trace names the container in a
        // failure.
        SCOPED_TRACE(c.format);
        // The half second makes the plain vector carry "-map_chapters" and the run length lose its
        // fraction, so one node covers both.
        auto n = node(10.5f, c.suffix);
        // With the source's aspect kept, no "-aspect" is written. The expected vector therefore
        // goes from the bitrate straight to the codec.
        n->profile()->videoAspect()->setCurrentValue("keep origin");
        DNArgvRecordPtr record = c.builder(n, 0, config(folder));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(
            record->arguments(),
            joined({{"encoder", "-d", "-y", "-i", kSource, "-b:v", "1200k", "-c:v", c.video, "-c:a", c.audio},
                    kAudio,
                    kTags,
                    {"-sn", "-f", c.format, "-pix_fmt", "yuv420p", "-map_chapters", "-1", n->outputName()}}));
        EXPECT_EQ(record->runLength, 10);

        std::vector<BuilderScenario> scenarios = commonScenarios();
        scenarios.insert(scenarios.end(),
                         {
                             {"the second sound track",
                              10,
                              [](DNFileNode& s, DNEncoderConfig&) { s.setting()->setAudioIndex(1); },
                              {{"-map", "0:#1", "-map", "0:#3", "-sn"}},
                              {},
                              10},
                             {"trim of the second half",
                              60,
                              [](DNFileNode& s, DNEncoderConfig&) { trim(s, 0.5f, 1.0f); },
                              {{"-y", "-ss", "30.000", "-i", kSource, "-t", "30.000"}, {"-map_chapters", "-1"}},
                              {},
                              30},
                             {"trim of the second half with a subtitle",
                              60,
                              [](DNFileNode& s, DNEncoderConfig&) {
                                  // Half of 60 s gives 30 s for both the start and the length.
                                  // With the subtitle the picture comes out of a graph, so
                                  // "[video]" is mapped in place of the input's stream.
                                  trim(s, 0.5f, 1.0f);
                                  chooseSubtitle(s);
                              },
                              {{"-i", kSource, "-ss", "30.000", "-t", "30.000", "-b:v"},
                               {"-map", "[video]", "-map", "0:#2", "-sn"}},
                              {},
                              30},
                         });
        // Two sound tracks, because one scenario picks index 1. The picture is stream 0:#1 and the
        // sound follows from 0:#2, so index 1 is 0:#3.
        expectScenarios(c.builder, scenarios, [&](float d) { return node(d, c.suffix, 2); });
    }
}
