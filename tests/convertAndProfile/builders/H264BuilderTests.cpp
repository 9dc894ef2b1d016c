// The H.264 builders: the worked example as a whole vector, each step's choices as a table of
// scenarios, the invariants of every vector of every file builder, and the items they refuse.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using platform::FileManager;

namespace {

// The builders copy this path into the vector as it is, so the expected runs can name it directly
// after -i.
const char* kSource = "/media/in.mov";

// The worked example: 100 s, 1280x720 at 25 fps, trimmed from 0.25 to 0.75, tags Clip, A, Video.
std::shared_ptr<DNFileNode> exampleNode() {
    // The trim turns 100 s into a start of 100 x 0.25 = 25 s and a length of 100 x (0.75 - 0.25) =
    // 50 s, the two numbers the whole vector is checked for.
    auto node = fileNode(kSource, 1280, 720, 100);
    trimQuarterToThreeQuarters(*node);
    return node;
}

// Each row gives a name, the source's duration, an edit of node and configuration, the runs of
// arguments that must appear, the options that must not, and the run length in whole seconds. The
// edit works on a 1280x720 node with the default profile, so a row states only what its edit
// changes.
const std::vector<BuilderScenario>& scenarios() {
    // The first two rows differ only in duration. 96 s keeps its chapters and runs for 96, while
    // 95.8 s gets -map_chapters -1 and a run length of 95, the fraction being cut off rather than
    // rounded.
    static const std::vector<BuilderScenario> table = {
        {"no edits: nothing mapped or filtered but the sound placed",
         96,
         [](DNFileNode&, DNEncoderConfig&) {},
         {{"-i", kSource, "-b:v", "1200k", "-aspect", "16:9", "-c:v", "libx264"},
          {"-ac", "2", "-filter:a", kSoundPlacement, "-metadata"},
          {"-sn", "-f", "mp4", "-pix_fmt", "yuv420p"}},
         {"-ss", "-t", "-r", "-threads", "-filter_complex", "-map", "-an", "-map_chapters"},
         96},
        {"untrimmed fractional duration drops chapters",
         95.8f,
         [](DNFileNode&, DNEncoderConfig&) {},
         {{"-f", "mp4", "-pix_fmt", "yuv420p", "-map_chapters", "-1"}},
         {"-ss"},
         95},
        {"trim stands before the input",
         100,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The trim setters take fractions of the whole, not percentages: 0.25 and 0.75 of 100
             // s give -ss 25.000 and -t 50.000. The second value is a length, not the end
             // position.
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimStartPercent(0.25f);
             n.setting()->setTrimEndPercent(0.75f);
         },
         {{"-y", "-ss", "25.000", "-i", kSource, "-t", "50.000"}, {"-map_chapters", "-1"}},
         {},
         50},
        {"a picture that starts after its sound keeps the file's clock, its first frame held to the "
         "nearest frame, the earlier of two",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setStart(0.5); },
         {{"-y", "-i", kSource},
          {"-filter_complex",
           "[0:#1]null[VDAPD];[VDAPD]setpts=PTS-STARTPTS,tpad=start_duration=0.480000:start_mode=clone["
           "video]"},
          {"-filter:a", kSoundPlacement, "-metadata"},
          {"-map", "[video]", "-map", "0:#2"}},
         {"-itsoffset"},
         10},
        // Seeking the input would read the sound from the picture's first frame on.
        {"a trim from before the picture's start follows the input, the picture held from the file's start",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // With the picture starting at 0.5 s, the file's clock runs to 10.5 s instead of 10.
             // At 25 fps the lead is 12.5 frames; of the two equally near frames the earlier is
             // taken, so the first frame is held for 12 / 25 = 0.480 s.
             n.selectedVideoTrack()->setStart(0.5);
             // The trim is measured on the 10.5 s clock: 10.5 x 0.02 = 0.210 for the start and
             // 10.5 - 0.210 = 10.290 for the length. The start lies before 0.5 s, where there is
             // no picture yet, so -ss has to follow the input.
             trim(n, 0.02f, 1);
         },
         {{"-y", "-i", kSource, "-ss", "0.210", "-t", "10.290"},
          {"-filter_complex",
           "[0:#1]null[VDAPD];[VDAPD]setpts=PTS-STARTPTS,tpad=start_duration=0.480000:start_mode=clone[video]"}},
         {"-itsoffset"},
         10},
        // Read from the frame shown at the trim's start, 25 ms into it, which is moved to the start.
        {"a trim from after the picture's start holds nothing",
         100,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The clock is now 100.5 s long, so the trim starts at 25.125 s and lasts 50.250 s.
             // The picture is then 24.625 s in, showing its frame 615, which belongs at 0.5 + 615
             // / 25 = 25.100 s. The input is sought to 25.099, just before that frame, and the
             // second -ss skips the remaining 0.026 s.
             n.selectedVideoTrack()->setStart(0.5);
             // After the seek the frame shown at the cut sits at about 0.001 s, and the second -ss
             // would drop it. The setpts expression moves a frame timed from -0.013 up to, but not
             // including, 0.026 s to exactly 0.026 and leaves later frames alone, so the output
             // opens with that picture.
             trimQuarterToThreeQuarters(n);
         },
         {{"-y", "-ss", "25.099", "-i", kSource, "-ss", "0.026", "-t", "50.250"},
          {"-filter_complex",
           "[0:#1]null[VDAPD];[VDAPD]"
           "setpts=PTS+(round(0.026/TB)-PTS)*gte(PTS\\,-0.0130/TB)*lt(PTS\\,round(0.026/TB))[video]"},
          {"-filter:a", kSoundPlacement}},
         {"-itsoffset"},
         50},
        {"a trim after the input, for a subtitle, leaves the whole lead held after the subtitle",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             n.selectedVideoTrack()->setStart(0.5);
             // The start and the held time are those of the earlier row with this trim, 0.210 and
             // 0.480 s. Only their surroundings change, because the subtitle brings a second
             // input.
             trim(n, 0.02f, 1);
             // A subtitle makes the source appear twice, the second time as input 1 for the
             // subtitle stream. The overlay comes first in the graph and the hold last, so the
             // held frame already carries whatever the overlay drew on it.
             chooseSubtitle(n);
         },
         {{"-itsoffset", "0.000001", "-i", kSource, "-itsoffset", "0.000001", "-i", kSource, "-ss", "0.210"},
          {"-filter_complex",
           "[0:#1]null[VA];[1:#3]setpts=PTS-1,scale=1280:720,lut=u=128:v=128[sub];"
           "[VA][sub]overlay=0:0:eof_action=pass[VDAPD];"
           "[VDAPD]setpts=PTS-STARTPTS,tpad=start_duration=0.480000:start_mode=clone[video]"}},
         {},
         10},
        {"with a subtitle the trim follows the input and the threads",
         100,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // The same trim as in the plain row gives the same 25.000 and 50.000, but with a
             // subtitle both options stand behind -i and -threads instead of -ss in front of the
             // input.
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimStartPercent(0.25f);
             n.setting()->setTrimEndPercent(0.75f);
             chooseSubtitle(n);
             // One more than the machine has, and the vector must carry exactly that number: the
             // configured count is passed on, not limited to the cores present. The first row
             // shows that -threads is left out when nothing is configured.
             c.cpuCores = DNCPUCoreCount() + 1;
         },
         {{"-i", kSource, "-threads", std::to_string(DNCPUCoreCount() + 1), "-ss", "25.000", "-t", "50.000",
           "-b:v"},
          {"-map", "[video]", "-map", "0:#2", "-sn"}},
         {},
         50},
        {"trim of a track without duration",
         0,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Any fraction of a duration of 0 is 0, so there is nothing to seek to or cut. The
             // vector gets neither -ss nor -t, keeps its chapters, and the run length is 0.
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimEndPercent(0.5f);
         },
         {},
         {"-ss", "-t", "-map_chapters"},
         0},
        {"keep origin at 29.97 fps keeps the rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setFps(29.97f); },
         {},
         {"-r"},
         10},
        {"keep origin of frames a few milliseconds off their places keeps each frame's time",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // 29.97 fps in the row above simply passes without -r. Here each frame also has to
             // keep its own time, so frames are passed through on a time base of 1:1000, whose
             // millisecond ticks can hold offsets of a few milliseconds.
             n.selectedVideoTrack()->setFps(30.2f);
             // The highest rate lies far above the 30.2 fps of the track. The next row shows the
             // other outcome: a track rate of 240 is replaced by 24000/1001.
             n.selectedVideoTrack()->setHighestFps(120);
         },
         {{"-i", kSource, "-fps_mode", "passthrough", "-enc_time_base:v", "1:1000", "-b:v"}},
         {"-r", "-filter_complex"},
         10},
        {"keep origin at an implausible rate",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setFps(240); },
         {{"-r", "24000/1001", "-b:v"}},
         {},
         10},
        {"profile rate from the table",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoFrameRate()->setCurrentValue("29.97"); },
         {{"-i", kSource, "-r", "30000/1001", "-b:v"}},
         {},
         10},
        {"profile rate of 50 stays 50",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoFrameRate()->setCurrentValue("50"); },
         {{"-r", "50"}},
         {},
         10},
        {"aspect keep origin",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoAspect()->setCurrentValue("keep origin"); },
         {{"-b:v", "1200k", "-c:v", "libx264"}},
         {"-aspect"},
         10},
        {"VBR phase 0",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
         {{"-coder", "0", "-crf", "24", "-qmin", "2", "-qmax", "41", "-maxrate", "2000k", "-bufsize", "1835k",
           "-c:a"}},
         {"-minrate"},
         10},
        {"VBR phase 2",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
         {{"-crf", "15", "-qmin", "2", "-qmax", "15", "-maxrate", "2000k"}},
         {},
         10},
        {"CBR",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 1, 1); },
         {{"-coder", "0", "-minrate", "1200k", "-maxrate", "1200k", "-bufsize", "1835k", "-c:a"}},
         {"-crf", "-qmax"},
         10},
        {"profile resolution adds the graph and the map",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoResolution()->setCurrentValue("640x480"); },
         {{"-bufsize", "1835k", "-filter_complex", "[0:#1]scale=640:360,setsar=1[video]", "-c:a"},
          {"genre=Video", "-map", "[video]", "-map", "0:#2", "-sn"}},
         {},
         10},
        {"no audio with a graph",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // A change of size needs a filter graph, and its output must then be mapped by name.
             // 1280x720 fitted into 640x480 is halved to 640x360, as the row for the profile's
             // resolution shows.
             n.profile()->videoResolution()->setCurrentValue("640x480");
             // An index of -1 means no sound and is not an error, unlike an index past the last
             // track. The map of the sound gives way to -an, while the encoder options for the
             // sound stay in the vector.
             n.setting()->setAudioIndex(-1);
         },
         {{"-map", "[video]", "-an", "-sn"},
          {"-c:a", "libfdk_aac", "-b:a", "128k", "-ar", "44100", "-ac", "2"}},
         {},
         10},
        {"a file whose streams the engine counts differently is mapped",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setSameStreams(false); },
         {{"-map", "0:#1", "-map", "0:#2", "-sn"}},
         {"-filter_complex"},
         10},
        {"safe mode renumbers frames",
         10,
         [](DNFileNode&, DNEncoderConfig& c) { c.safeMode = 1; },
         {{"-filter_complex", "[0:#1]null[VDAPD];[VDAPD]setpts=STARTPTS+N/(FRAME_RATE*TB)[video]"}},
         {},
         10},
        {"half the volume",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setVolume(50); },
         {{"-ac", "2", "-filter:a", std::string(kSoundPlacement) + ",volume=0.5[audio]", "-metadata"}},
         {},
         10},
        {"MOV suffix",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->setFileNameSuffix("MOV"); },
         {{"-f", "mov"}},
         {},
         10},
        {"iPod format",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->setFileFormat("iPod"); },
         {{"-f", "ipod"}},
         {},
         10},
        {"2vuy source",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("2VUY"); },
         {{"-f", "mp4", "-pix_fmt", "yuv420p"}},
         {},
         10},
        {"tags without text are left out",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // A tag with empty text is skipped altogether instead of being written as "title=".
             // With title and genre empty, only the artist stands between the sound filter and
             // -sn.
             n.nodeInfo()->setDisplayName("");
             n.nodeInfo()->setGenre("");
         },
         {{kSoundPlacement, "-metadata", "artist=A", "-sn"}},
         {"-map"},
         10},
        {"an audio bitrate that is no number is left to the encoder",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->audioQuality()->setCurrentValue("Smart Match"); },
         {{"-c:a", "libfdk_aac", "-ar", "44100"}},
         {"-b:a"},
         10},
    };
    return table;
}

}  // namespace

TEST(H264Builder, WorkedExampleGivesTheWholeVector) {
    // A new folder holds no Clip.mp4, so the output name comes out without a number added.
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const std::string output = folder + "/Clip.mp4";
    // The vector is cut where the two builders differ: this head and the tail below are common to
    // both, and only the rate control between them changes.
    const Arguments head = {"encoder", "-d",   "-y",    "-ss",     "25.000", "-i",   kSource,  "-t",
                            "50.000",  "-b:v", "1200k", "-aspect", "16:9",   "-c:v", "libx264"};
    // -map_chapters -1 is there because the example is trimmed; an untrimmed item of whole seconds
    // would end with the output path right after the pixel format.
    const Arguments tail = {"-c:a",        "libfdk_aac",    "-b:a",      "128k",      "-ar",
                            "44100",       "-ac",           "2",         "-filter:a", kSoundPlacement,
                            "-metadata",   "title=Clip",    "-metadata", "artist=A",  "-metadata",
                            "genre=Video", "-sn",           "-f",        "mp4",       "-pix_fmt",
                            "yuv420p",     "-map_chapters", "-1",        output};
    struct Case {
        DNArgvAssembler builder;
        Arguments expected;
    };
    const Case cases[] = {
        {Video_To_H264_With_DAZuruziv,
         joined({head,
                 x264TuningAtLevel("31"),
                 {"-crf", "22", "-qmin", "2", "-qmax", "30", "-maxrate", "2000k", "-bufsize", "1835k"},
                 tail})},
        {Video_To_HD_H264_With_DAZuruziv,
         joined({head, {"-preset", "slow", "-crf", "20", "-qp", "0"}, tail})},
    };
    // Each builder gets its own node, since a build records the output name on the node it was
    // given.
    for (const Case& c : cases) {
        auto node = exampleNode();
        DNArgvRecordPtr record = c.builder(node, 0, config(folder));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->arguments(), c.expected);
        // 100 s trimmed from 0.25 to 0.75 leaves 50 s, the same number as behind -t.
        EXPECT_EQ(record->runLength, 50);
        EXPECT_EQ(node->outputName(), output);
        // Nothing in this item needs a helper file; a subtitle from a separate file would add one.
        EXPECT_TRUE(record->temporaryFiles.empty());
    }

    auto node = exampleNode();
    // The first 1 selects constant bitrate, as in the CBR row of the table. The HD builder then
    // keeps only its preset, and the options for constant quality disappear.
    useBitrateModel(*node, 1, 1);
    DNArgvRecordPtr record = Video_To_HD_H264_With_DAZuruziv(node, 0, config(folder));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->arguments(), joined({head, {"-preset", "slow"}, tail}))
        << "CBR: the bitrate alone governs";
}

TEST(H264Builder, StepsFollowTheNodeProfileAndEdits) {
    // The lambda makes a node for the duration of a row, so the frame of 1280x720 is fixed for the
    // whole table and the expected scale and aspect values depend on it.
    expectScenarios(Video_To_H264_With_DAZuruziv, scenarios(),
                    [](float duration) { return fileNode(kSource, 1280, 720, duration); });
}

// The expected runs of the table belong to the H.264 builder, so the other builders are held only
// to the invariants that are common to all. Every row of the assembler table runs through every
// scenario, and a new builder is covered as soon as it is listed there.
TEST(H264Builder, EveryFileBuilderKeepsTheVectorInvariantsInEveryScenario) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    int builders = 0;
    for (const DNArgvAssemblerRow& row : DNDAZuruzivArgvAssemblerRows()) {
        // A row without a function has nothing to call, and it is not counted either.
        if (row.assembler == nullptr) continue;
        ++builders;
        for (const BuilderScenario& s : scenarios()) {
            auto node = fileNode(kSource, 1280, 720, s.duration);
            // The profile has to name the builder that is about to run, because the node comes
            // with a default profile.
            node->profile()->setArgvAssembler(row.name);
            // Made anew for each scenario: some edits change the configuration, such as the thread
            // count or safe mode, and must not carry over to the next one.
            DNEncoderConfig configuration = config(folder);
            s.edit(*node, configuration);
            DNArgvRecordPtr record = row.assembler(node, 0, configuration);
            ASSERT_NE(record, nullptr) << row.name << ", " << s.name;
            SCOPED_TRACE(std::string(row.name) + ", " + s.name);
            expectVectorInvariants(*record, *node);
        }
    }
    // Guards against a table that has become nearly empty, in which case the loop would pass
    // without checking anything.
    EXPECT_GE(builders, 2);
}

TEST(H264Builder, AFileGroupIsJoinedInstead) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    auto first = fileNode("/media/a.mov", 640, 480, 3);
    auto second = fileNode("/media/b.mov", 640, 480, 4);
    // No conversion runs here, so the members get their output names by hand, as finished members
    // would have them.
    first->setOutputName("/tmp/a.mp4");
    second->setOutputName("/tmp/b.mp4");
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(h264Profile());
    // Both builders must hand a group over to the join. The expected vector comes from
    // Video_Concat_With_DAZuruziv itself, so this test checks the handover and not the content of
    // the join.
    for (DNArgvAssembler builder : {Video_To_H264_With_DAZuruziv, Video_To_HD_H264_With_DAZuruziv}) {
        DNArgvRecordPtr joined = builder(group, 0, config(folder));
        DNArgvRecordPtr expected = Video_Concat_With_DAZuruziv(group, 0, config(folder));
        ASSERT_NE(joined, nullptr);
        ASSERT_NE(expected, nullptr);
        Arguments got = joined->arguments(), want = expected->arguments();
        ASSERT_EQ(got.size(), want.size());
        // The path of the list stands at index 6 of the join's vector. An option added before it
        // moves the path, and this index has to follow.
        got[6] = want[6] = "<list>";  // each join writes its own list file
        EXPECT_EQ(got, want);
        // The members' lengths add up: 3 + 4 seconds.
        EXPECT_EQ(joined->runLength, 7);
    }
}

TEST(H264Builder, OutputNeverReplacesAnExistingFileAndTemporaryFilesGoWithTheRecord) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // Takes the name the builder would choose first, which forces it to move on to "Clip (1).mp4".
    vantrel::testing::writeFile(folder + "/Clip.mp4", "earlier");
    auto node = fileNode(kSource, 640, 480, 10);
    // The subtitle has to exist on disk, since the builder makes a temporary copy of it. The text
    // contains a character outside ASCII.
    auto subtitle = DNTExtSubtitle::extSubtitleTrack(vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("subs") + "/in.srt", "1\n00:00:01,000 --> 00:00:02,000\nHé\n"));
    // Replaces the whole list, so index 0 below refers to this external track.
    node->subtitleTracks() = {subtitle};
    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(0);

    DNArgvRecordPtr record = Video_To_H264_With_DAZuruziv(node, 0, config(folder));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(node->outputName(), folder + "/Clip (1).mp4");
    EXPECT_EQ(vantrel::testing::readFile(folder + "/Clip.mp4"), "earlier");
    ASSERT_EQ(record->temporaryFiles.size(), 1u);
    // The path is copied out first because it is still needed after the record has been freed.
    const std::string copy = record->temporaryFiles[0];
    EXPECT_TRUE(FileManager::fileExists(copy));
    // Freeing the record is what deletes the temporary copy; up to this call the file must exist,
    // since the engine would read it during the run.
    DNFreeArgvRecord(record.get());
    EXPECT_FALSE(FileManager::fileExists(copy));
}

TEST(H264Builder, ItemsThatCannotBeBuiltFailWithAReason) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The reason is searched for as a part of the log text, so it has to match only the piece that
    // tells this failure from the others.
    struct Case {
        const char* name;
        std::function<void(DNFileNode&, DNEncoderConfig&)> edit;
        const char* reason;
    };
    // Tracks count from 0, so video index 1 asks for a second picture track. For the long path,
    // the folder plus a slash plus MaxCharLength - 2 - folder.size() letters comes to
    // MaxCharLength - 1 characters, which the configuration still accepts; "/Clip.mp4" adds 9 more
    // and goes over the limit.
    const Case cases[] = {
        {"missing video track", [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setVideoIndex(1); },
         "it has no video track 1"},
        {"missing audio track", [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setAudioIndex(3); },
         "it has no audio track 3"},
        {"missing subtitle track",
         [](DNFileNode& n, DNEncoderConfig&) {
             // Subtitles are switched on although the node has no subtitle track, so even index 0
             // is out of range.
             n.setting()->setSubtitleEnable(true);
             n.setting()->setSubtitleIndex(0);
         },
         "it has no subtitle track 0"},
        {"no profile", [](DNFileNode& n, DNEncoderConfig&) { n.setProfile(nullptr); },
         "has no output profile"},
        {"no bitrate", [](DNFileNode& n, DNEncoderConfig&) { n.profile()->setVideoQuality(nullptr); },
         "no bitrate for -b:v"},
        {"output path too long",
         [&](DNFileNode&, DNEncoderConfig& c) {
             // The folder itself fits the configuration; the path of a file in it does not.
             ASSERT_TRUE(
                 c.setOutputFolder(folder + "/" + std::string(MaxCharLength - 2 - folder.size(), 'd')));
         },
         "longer than the engine takes"},
        {"tag too long",
         [](DNFileNode& n, DNEncoderConfig&) { n.nodeInfo()->setArtist(std::string(3000, 'a')); },
         "longer than the engine takes"},
    };
    for (const Case& c : cases) {
        auto node = fileNode(kSource, 640, 480, 10);
        DNEncoderConfig configuration = config(folder);
        c.edit(*node, configuration);
        // Starts after the edit and just before the build, so the text it collects belongs to this
        // item alone.
        LogWatch watch;
        EXPECT_EQ(Video_To_H264_With_DAZuruziv(node, 0, configuration), nullptr) << c.name;
        // The log must name both the builder and the source file, so that a failure in a long
        // queue can be traced to its item.
        EXPECT_NE(watch.added().find(std::string("Video_To_H264_With_DAZuruziv: cannot convert ") + kSource),
                  std::string::npos)
            << c.name << ": " << watch.added();
        EXPECT_NE(watch.added().find(c.reason), std::string::npos) << c.name << ": " << watch.added();
        // The name is recorded only for a vector that was built; a leftover name would make a
        // failed item look converted.
        EXPECT_TRUE(node->outputName().empty()) << c.name << ": no output is recorded for a failed item";
    }

    LogWatch watch;
    // A plain media node has no file behind it, and a null item has nothing at all. Both give
    // nullptr instead of a crash, and the reason for the refusal is logged.
    EXPECT_EQ(Video_To_H264_With_DAZuruziv(NXBasicMediaNode::mediaNode(), 0, config(folder)), nullptr);
    EXPECT_EQ(Video_To_H264_With_DAZuruziv(nullptr, 0, config(folder)), nullptr);
    EXPECT_NE(watch.added().find("the item is not a media file"), std::string::npos);
}
