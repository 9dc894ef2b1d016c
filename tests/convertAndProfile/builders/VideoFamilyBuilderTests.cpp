// The MPEG-4, WMV, AVI, MP4-with-MP3, MPEG-1, MPEG-2, VOB and DVD-Video builders: their worked
// examples as whole vectors, and the steps in which each family differs from the H.264 frame as
// one table of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AVI.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG4.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

const char* kSource = "/media/in.mov";

// The tuning block shared by the MPEG-1, MPEG-2 and VOB vectors. In the VOB example it stands
// between the video encoder and the rate control options, and table rows that name "-subcmp", "2"
// before a rate option check that joint.
const Arguments kMPEGTuning = {"-g",     "12",   "-mbd", "rd", "-trellis", "1",
                               "-flags", "+mv0", "-cmp", "0",  "-subcmp",  "2"};

// Both halves are needed: "keep origin" makes the builder look at the source's rate, and the track
// supplies it. With a rate in the profile, that rate would be written and the source's would not
// matter.
void keepOriginRate(DNFileNode& node, float fps) {
    node.profile()->videoFrameRate()->setCurrentValue("keep origin");
    node.selectedVideoTrack()->setFps(fps);
}

using Edit = std::function<void(DNFileNode&, DNEncoderConfig&)>;

// One row of the table. The edit is applied to a fresh node and configuration before the builder
// runs, so a row states what differs from the plain conversion and nothing else.
struct Case {
    const char* name;
    DNArgvAssembler builder;
    Edit edit;
    std::vector<Arguments> present;  // each stands in the vector as one run
    // Single options, not a run: none of them may occur at any place in the vector.
    Arguments absent;
};

const DNArgvAssembler kMPEGFamily[] = {Video_To_MPEG2_With_DAZuruziv, Video_To_MPEG2AC3_With_DAZuruziv,
                                       Video_To_MPEG1_With_DAZuruziv, Video_To_VOB_With_DAZuruziv};

// Builds the table that the step test walks through. The edits run later, after this function has
// returned, so what they capture is held by value; a reference to a local here would dangle.
std::vector<Case> cases() {
    // One more than the machine has, so the setting differs from the real count wherever the test
    // runs and a builder that uses threads has a reason to write the option.
    const Edit otherCores = [](DNFileNode&, DNEncoderConfig& c) { c.cpuCores = DNCPUCoreCount() + 1; };
    const auto rate = [](float fps) {
        // The same source rate has different answers by family. 15 fps becomes 25 in MPEG-2 but
        // 24000/1001 in VOB, and 200 fps becomes 25 in MPEG-2 but 24000/1001 in VOB. Between those
        // extremes the nearest standard rate is taken: 20 goes to 24000/1001, 48 to 50 and 150 to
        // 60.
        return Edit([fps](DNFileNode& n, DNEncoderConfig&) { keepOriginRate(n, fps); });
    };
    // Frames that do not come at one rate: their mean and the rate of their shortest gap.
    const auto uneven = [](float mean, float highest) {
        // The two numbers decide between a nominal and a varying rate. In AVI a mean of 30.218
        // lies close enough to 30 to be written as "30", while 26.104 is kept as the fraction
        // 3263/125, which is exactly 26.104.
        return Edit([mean, highest](DNFileNode& n, DNEncoderConfig&) {
            keepOriginRate(n, mean);
            n.selectedVideoTrack()->setHighestFps(highest);
        });
    };
    // Passthrough hands each frame on with its own time, and the encoder's time base of 1/1000 s
    // lets those times be stored to the millisecond. The four arguments must stand together in
    // this order.
    const Arguments keepsEachFrameTime = {"-fps_mode", "passthrough", "-enc_time_base:v", "1:1000"};
    std::vector<Case> table = {
        // MPEG-4: the source rate is written where the engine could misread it.
        {"MPEG-4 keeps a 25 fps source as it is", Video_To_MPEG4_With_DAZuruziv, rate(25), {}, {"-r"}},
        {"MPEG-4 keeps the time of each frame of a varying rate, in safe mode too",
         Video_To_MPEG4_With_DAZuruziv,
         [uneven](DNFileNode& n, DNEncoderConfig& c) {
             // Safe mode writes the rate of an even source, as the row with 25 fps below shows.
             // Here it must not, since one fixed rate would move the frames off their times.
             uneven(26.1f, 60)(n, c);
             c.engineSafeMode = 1;
         },
         {keepsEachFrameTime},
         {"-r"}},
        {"AVI makes 30 fps a few milliseconds off their places at 30",
         Video_To_AVI_With_DAZuruziv,
         uneven(30.218f, 120.3f),
         {{"-r", "30", "-b:v"}},
         {"-fps_mode"}},
        {"AVI makes a varying rate at its mean",
         Video_To_AVI_With_DAZuruziv,
         uneven(26.104f, 62.5f),
         {{"-r", "3263/125", "-b:v"}},
         {"-fps_mode"}},
        {"MPEG-4 in MP4 with MP3 keeps the time of each frame of a varying rate",
         Video_To_MP4_MP3Audio_With_DAZuruziv,
         uneven(26.1f, 60),
         {keepsEachFrameTime},
         {"-r"}},
        {"MPEG-4 in engine safe mode writes the source rate",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // The first row has the same 25 fps without safe mode and expects no "-r", so safe
             // mode alone brings the option in.
             keepOriginRate(n, 25);
             c.engineSafeMode = 1;
         },
         {{"-r", "25", "-b:v"}},
         {}},
        {"MPEG-4 writes a RealMedia source's rate",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The format is enough to have the rate written, with safe mode off. 23.976 comes out
             // as 24000/1001, the exact rate that the decimal rounds.
             keepOriginRate(n, 23.976f);
             n.setFileFormat("RealMedia");
         },
         {{"-r", "24000/1001"}},
         {}},
        {"MPEG-4 CBR in an iPod file leaves the rate to the bitrate",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The first number chooses the model, 1 for a constant and 0 for a variable bitrate;
             // the second is the phase, which the VBR rows vary from 0 to 2.
             useBitrateModel(n, 1, 1);
             n.profile()->setFileFormat("iPod");
         },
         {{"-level", "3", "-c:a", "libfdk_aac"}, {"-f", "ipod"}},
         {"-minrate", "-maxrate", "-bufsize"}},
        {"MPEG-4 CBR in an MP4 file",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 1, 1); },
         {{"-level", "3", "-minrate", "1200k", "-maxrate", "1200k", "-bufsize", "1835k"}, {"-f", "mp4"}},
         {}},
        {"MPEG-4 VBR phase 0",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
         {{"-level", "3", "-qmin", "2", "-qmax", "41", "-qscale:v", "10", "-maxrate", "2000k", "-bufsize",
           "1835k"}},
         {}},
        {"MPEG-4 VBR phase 1",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 1); },
         {{"-qmin", "2", "-qmax", "28", "-qscale:v", "3"}},
         {}},
        {"MPEG-4 VBR phase 2",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
         {{"-qmin", "2", "-qmax", "15", "-qscale:v", "1"}},
         {}},
        {"MPEG-4 converts a 2vuy picture",
         Video_To_MPEG4_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("2vuy"); },
         {{"-sn", "-f", "mp4", "-pix_fmt", "yuv420p"}},
         {}},

        // WMV: the bitrate alone governs, the suffix names the container.
        {"WMV takes neither threads, tuning, rate control nor container",
         Video_To_WMV2_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // Both edits would add arguments in MPEG-4. For WMV the thread count must leave no
             // trace, while the 2vuy picture still brings its pixel format, directly after "-sn"
             // because no "-f" comes between.
             c.cpuCores = DNCPUCoreCount() + 1;
             n.selectedVideoTrack()->setCodec("2vuy");
         },
         {{"-b:v", "1200k", "-aspect", "16:9", "-c:v", "wmv2", "-c:a", "wmav2", "-b:a", "128k"},
          {"-sn", "-pix_fmt", "yuv420p"}},
         {"-threads", "-preset", "-crf", "-qscale:v", "-maxrate", "-f"}},
        {"WMV falls back to 23.976 for an implausible source rate",
         Video_To_WMV2_With_DAZuruziv,
         rate(240),
         {{"-r", "24000/1001", "-b:v"}},
         {}},

        // AVI and MP4 with MP3.
        {"AVI with DivX in any letter case",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoCodec()->setCurrentValue("DivX"); },
         {{"-sn", "-tag:v", "DIVX", "-avoid_negative_ts", "disabled", "-f", "avi"}},
         {}},
        {"AVI with any other codec is Xvid",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoCodec()->setCurrentValue("mpeg4"); },
         {{"-sn", "-tag:v", "XVID", "-avoid_negative_ts", "disabled", "-f", "avi"}},
         {}},
        {"AVI without a codec value is Xvid",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->setVideoCodec(nullptr); },
         {{"-tag:v", "XVID"}},
         {}},
        {"AVI converts a 2vuy picture",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("2vuy"); },
         {{"-f", "avi", "-pix_fmt", "yuv420p"}},
         {}},
        {"AVI in engine safe mode writes 29.97 as its fraction",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // 29.97 is a rounded decimal; the fraction 30000/1001 is the rate it stands for.
             // Without safe mode the same source gets no "-r", as the next row shows.
             keepOriginRate(n, 29.97f);
             c.engineSafeMode = 1;
         },
         {{"-r", "30000/1001"}},
         {}},
        {"AVI keeps 29.97 when the engine reads it well",
         Video_To_AVI_With_DAZuruziv,
         rate(29.97f),
         {},
         {"-r"}},
        {"AVI falls back to 23.976 at 240 fps",
         Video_To_AVI_With_DAZuruziv,
         rate(240),
         {{"-r", "24000/1001"}},
         {}},
        {"AVI CBR in an iPod profile",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The spelling "IPOD" differs from the "iPod" of the MPEG-4 row, and the rate limits
             // must still be left out.
             useBitrateModel(n, 1, 0);
             n.profile()->setFileFormat("IPOD");
         },
         {},
         {"-minrate", "-maxrate", "-bufsize"}},
        {"AVI without sound still names its audio encoder",
         Video_To_AVI_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // A size other than the source's 1280x720 calls for a filter graph, so the picture is
             // mapped as "[video]". With the sound index at -1, "-an" stands where the sound's own
             // "-map" would be, and the encoder options before it stay.
             n.profile()->videoResolution()->setCurrentValue("640x480");
             n.setting()->setAudioIndex(-1);
         },
         {{"-c:a", "libmp3lame", "-b:a", "128k"}, {"-map", "[video]", "-an", "-sn"}},
         {}},
        {"MP4 with MP3 decodes an mp2v source as MPEG-2",
         Video_To_MP4_MP3Audio_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The trim of the 10 s source runs from 2.5 to 7.5 s. At 25 fps the frame shown at
             // 2.5 s starts at 2.480, so reading begins a millisecond earlier, at 2.479, and the
             // second "-ss" skips the remaining 0.021. The two add up to 2.500.
             trimQuarterToThreeQuarters(n);
             // An encoder option before "-i" chooses the decoder of that input, and the one after
             // it the encoder of the output, so "-c:v" appears twice with different values. In
             // capitals, "MP2V" does not match and the decoder is left to the engine.
             n.selectedVideoTrack()->setCodec("mp2v");
         },
         {{"-y", "-c:v", "mpeg2video", "-ss", "2.479", "-i", kSource, "-ss", "0.021", "-t", "5.000"},
          {"-c:v", "mpeg4", "-mbd"},
          {"-sn", "-f", "mp4"}},
         {"-tag:v"}},
        {"MP4 with MP3 compares the codec with its case",
         Video_To_MP4_MP3Audio_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("MP2V"); },
         {{"-d", "-y", "-i"}},
         {"mpeg2video"}},

        // MPEG-1 and MPEG-2 carry only the standard rates.
        {"MPEG-2 keeps 23.976", Video_To_MPEG2_With_DAZuruziv, rate(23.976f), {}, {"-r"}},
        {"MPEG-2 keeps 29.97", Video_To_MPEG2_With_DAZuruziv, rate(29.97f), {}, {"-r"}},
        {"MPEG-2 writes the standard rate of 30 fps a few milliseconds off their places",
         Video_To_MPEG2_With_DAZuruziv,
         uneven(30, 120),
         {{"-r", "30", "-b:v"}},
         {}},
        {"MPEG-2 gives a 15 fps source 25",
         Video_To_MPEG2_With_DAZuruziv,
         rate(15),
         {{"-r", "25", "-b:v"}},
         {}},
        {"MPEG-2 gives a 200 fps source 25", Video_To_MPEG2_With_DAZuruziv, rate(200), {{"-r", "25"}}, {}},
        {"MPEG-2 gives 20 fps the nearest standard rate",
         Video_To_MPEG2_With_DAZuruziv,
         rate(20),
         {{"-i", kSource, "-r", "24000/1001", "-b:v"}},
         {}},
        {"MPEG-2 gives 48 fps the nearest standard rate",
         Video_To_MPEG2_With_DAZuruziv,
         rate(48),
         {{"-r", "50"}},
         {}},
        {"MPEG-2 gives 150 fps the nearest standard rate",
         Video_To_MPEG2AC3_With_DAZuruziv,
         rate(150),
         {{"-r", "60"}},
         {}},
        {"MPEG-1 gives 12.5 fps 25", Video_To_MPEG1_With_DAZuruziv, rate(12.5f), {{"-r", "25"}}, {}},
        {"MPEG-1 gives 100 fps the nearest standard rate",
         Video_To_MPEG1_With_DAZuruziv,
         rate(100),
         {{"-r", "60"}},
         {}},
        {"VOB gives 15 fps the nearest standard rate",
         Video_To_VOB_With_DAZuruziv,
         rate(15),
         {{"-r", "24000/1001"}},
         {}},
        {"VOB falls back to 23.976 at 200 fps",
         Video_To_VOB_With_DAZuruziv,
         rate(200),
         {{"-r", "24000/1001"}},
         {}},
        {"VOB falls back to 23.976 for a negative rate",
         Video_To_VOB_With_DAZuruziv,
         rate(-1),
         {{"-r", "24000/1001"}},
         {}},
        {"VOB keeps 25", Video_To_VOB_With_DAZuruziv, rate(25), {}, {"-r"}},
        {"a profile rate is written as the engine's rate",
         Video_To_MPEG1_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.profile()->videoFrameRate()->setCurrentValue("29.97"); },
         {{"-r", "30000/1001"}},
         {}},
        {"MPEG-2 VBR phase 0",
         Video_To_MPEG2_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 0); },
         {{"-subcmp", "2", "-qscale:v", "10", "-qmin", "2", "-qmax", "41", "-maxrate", "2000k", "-bufsize",
           "1835k"}},
         {}},
        {"MPEG-2 VBR phase 2",
         Video_To_MPEG2_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 2); },
         {{"-qscale:v", "2", "-qmin", "2", "-qmax", "15", "-maxrate", "2000k"}},
         {}},
        {"MPEG-1 VBR phase 1",
         Video_To_MPEG1_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { useBitrateModel(n, 0, 1); },
         {{"-c:v", "mpeg1video", "-g", "12"},
          {"-qscale:v", "4", "-qmin", "2", "-qmax", "30"},
          {"-c:a", "mp2"}},
         {"-f"}},
        {"MPEG CBR holds the rate even in an iPod profile",
         Video_To_VOB_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // The same two settings drop the rate limits from MPEG-4 and AVI above; in the MPEG
             // family the limits stay.
             useBitrateModel(n, 1, 1);
             n.profile()->setFileFormat("ipod");
         },
         {{"-subcmp", "2", "-minrate", "1200k", "-maxrate", "1200k", "-bufsize", "1835k"}},
         {}},
        {"MPEG-2 with AC-3 decodes an mp2v source as MPEG-2",
         Video_To_MPEG2AC3_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("mp2v"); },
         {{"-y", "-c:v", "mpeg2video", "-i"},
          {"-aspect", "16:9", "-c:v", "mpeg2video", "-g"},
          {"-c:a", "ac3"}},
         {"-f"}},
        {"MPEG-2 with AC-3 compares the codec with its case",
         Video_To_MPEG2AC3_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("MP2V"); },
         {{"-y", "-i"}},
         {}},
        {"VOB converts a 2vuy picture",
         Video_To_VOB_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) { n.selectedVideoTrack()->setCodec("2vuy"); },
         {{"-sn", "-f", "vob", "-pix_fmt", "yuv420p"}},
         {}},

        // DVD-Video: the target chooses codecs, rates and size.
        {"NTSC DVD",
         Video_To_NTSCDVD_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig& c) {
             // Both edits would add options in AVI: "-threads" for the cores and "-r" for the
             // implausible 240 fps. The DVD target fixes the rate itself, so neither may appear.
             c.cpuCores = DNCPUCoreCount() + 1;
             n.selectedVideoTrack()->setFps(240);
         },
         {{"-sn", "-f", "dvd", "-target", "ntsc-dvd"}},
         {"-threads", "-r", "-b:v", "-c:v", "-c:a", "-b:a", "-ar", "-ac", "-metadata"}},
        {"DVD with the trim after the input when a subtitle is burned in",
         Video_To_PALDVD_With_DAZuruziv,
         [](DNFileNode& n, DNEncoderConfig&) {
             // Without the subtitle the trim would be split around the input, as in the mp2v row.
             // Seeking before "-i" restarts the clock at the cut, and the subtitle's times would
             // no longer match the picture, so the whole 2.500 comes after the input.
             trimQuarterToThreeQuarters(n);
             chooseSubtitle(n);
         },
         {{"-i", kSource, "-ss", "2.500", "-t", "5.000", "-aspect"},
          {"-target", "pal-dvd", "-pix_fmt", "yuv420p", "-map_chapters", "-1"}},
         {}},
    };
    // No member of the MPEG family uses the processor cores.
    for (DNArgvAssembler builder : kMPEGFamily)
        table.push_back({"MPEG family without threads", builder, otherCores, {}, {"-threads"}});
    // These two do write the count, and directly after the input. The expected number is computed
    // as in `otherCores`; the two must be changed together.
    for (DNArgvAssembler builder : {Video_To_MPEG4_With_DAZuruziv, Video_To_AVI_With_DAZuruziv})
        table.push_back({"threads when the cores differ",
                         builder,
                         otherCores,
                         {{"-i", kSource, "-threads", std::to_string(DNCPUCoreCount() + 1)}},
                         {}});
    return table;
}

// Equal vectors, or the first place where they part.
void expectVector(const Arguments& actual, const Arguments& expected) {
    // Walks both vectors up to the first difference or the end of the shorter one.
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    // Only equal vectors leave the index at both ends. If one is a prefix of the other, such as
    // two arguments against three, the index stops at 2 and the shorter side is reported as
    // "(end)", without a read past its last element.
    if (i == actual.size() && i == expected.size()) return;
    ADD_FAILURE() << "vectors part at argument " << i << ": "
                  << (i < actual.size() ? actual[i] : std::string("(end)")) << " instead of "
                  << (i < expected.size() ? expected[i] : std::string("(end)")) << "\n"
                  << ::testing::PrintToString(actual);
}

}  // namespace

// Whole vectors are compared here, so the order of the steps and a surplus argument count as well.
// The table below cannot see a surplus argument unless a row lists it as absent.
TEST(VideoFamilyBuilders, WorkedExamplesGiveTheWholeVector) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const std::string cores = std::to_string(DNCPUCoreCount() + 1);

    // AVI: trimmed, other cores, rate 25, CBR, a graph, a title tag only.
    auto avi = fileNode(kSource, 1280, 720, 100);
    // A quarter to three quarters of 100 s is 25 to 75 s. At 25 fps, 25 s is the start of a frame,
    // so one "-ss" before the input is enough and no second one follows.
    trimQuarterToThreeQuarters(*avi);
    useBitrateModel(*avi, 1, 1);
    avi->profile()->setFileNameSuffix("avi");
    // The profile's rate shows up twice, as "-r" and as the graph's closing fps step.
    avi->profile()->videoFrameRate()->setCurrentValue("25");
    // The 16:9 picture is fitted into 640x480 by its width: 640 * 9 / 16 = 360. Nothing is padded
    // here, unlike in the DVD example.
    avi->profile()->videoResolution()->setCurrentValue("640x480");
    // An empty tag is left out rather than written empty, so the title is the one "-metadata" in
    // the vector.
    avi->nodeInfo()->setArtist("");
    avi->nodeInfo()->setGenre("");
    DNEncoderConfig aviConfig = config(folder);
    aviConfig.cpuCores = DNCPUCoreCount() + 1;
    DNArgvRecordPtr record = Video_To_AVI_With_DAZuruziv(avi, 0, aviConfig);
    ASSERT_NE(record, nullptr);
    expectVector(record->arguments(),
                 joined({{"encoder", "-d", "-y", "-ss", "25.000", "-i", kSource, "-threads", cores, "-t",
                          "50.000", "-r", "25", "-b:v", "1200k", "-aspect", "16:9", "-c:v", "mpeg4"},
                         kMPEG4Tuning,
                         {"-minrate",
                          "1200k",
                          "-maxrate",
                          "1200k",
                          "-bufsize",
                          "1835k",
                          "-filter_complex",
                          "[0:#1]scale=640:360,setsar=1[VDAPD];[VDAPD]fps=25[video]",
                          "-c:a",
                          "libmp3lame",
                          "-b:a",
                          "128k",
                          "-ar",
                          "44100",
                          "-ac",
                          "2",
                          "-filter:a",
                          kSoundPlacement,
                          "-metadata",
                          "title=Clip",
                          "-map",
                          "[video]",
                          "-map",
                          "0:#2",
                          "-sn",
                          "-tag:v",
                          "XVID",
                          "-avoid_negative_ts",
                          "disabled",
                          "-f",
                          "avi",
                          "-pix_fmt",
                          "yuv420p",
                          "-map_chapters",
                          "-1",
                          folder + "/Clip.avi"}}));
    // The length is that of the trim, 50 s, because the run's progress is measured against what is
    // written, not against the 100 s source.
    EXPECT_EQ(record->runLength, 50);

    // VOB: untrimmed 60.5 s, keep origin at 25 fps, VBR phase 1 up to 9000, no tags.
    auto vob = fileNode(kSource, 1280, 720, 60.5f);
    vob->profile()->setFileNameSuffix("vob");
    // The quality is the bitrate in kbit/s, giving "-b:v 6000k", and the maximum below gives
    // "-maxrate 9000k". The quantizer values 4, 2 and 30 are those of VBR phase 1, as in the
    // MPEG-1 row of the table.
    vob->profile()->videoQuality()->setCurrentValue("6000");
    vob->profile()->videoQuality()->setMaxVideoBitrate(9000);
    // Keeping the source's shape drops "-aspect", which the AVI vector has.
    vob->profile()->videoAspect()->setCurrentValue("keep origin");
    // The width of 720 at 16:9 would give a height of 405, which the graph writes as 408. No fps
    // step follows, since the rate is the source's own.
    vob->profile()->videoResolution()->setCurrentValue("720x480");
    vob->profile()->audioQuality()->setCurrentValue("192");
    vob->profile()->audioSampleRate()->setCurrentValue("48000");
    // The empty display name removes the title tag, but the file is still called "Clip.vob": the
    // name of the output does not come from the title.
    vob->nodeInfo()->setDisplayName("");
    vob->nodeInfo()->setArtist("");
    vob->nodeInfo()->setGenre("");
    record = Video_To_VOB_With_DAZuruziv(vob, 0, config(folder));
    ASSERT_NE(record, nullptr);
    expectVector(record->arguments(),
                 joined({{"encoder", "-d", "-y", "-i", kSource, "-b:v", "6000k", "-c:v", "mpeg2video"},
                         kMPEGTuning,
                         {"-qscale:v",
                          "4",
                          "-qmin",
                          "2",
                          "-qmax",
                          "30",
                          "-maxrate",
                          "9000k",
                          "-bufsize",
                          "1835k",
                          "-filter_complex",
                          "[0:#1]scale=720:408,setsar=1[video]",
                          "-c:a",
                          "mp2",
                          "-b:a",
                          "192k",
                          "-ar",
                          "48000",
                          "-ac",
                          "2",
                          "-filter:a",
                          kSoundPlacement,
                          "-map",
                          "[video]",
                          "-map",
                          "0:#2",
                          "-sn",
                          "-f",
                          "vob",
                          "-pix_fmt",
                          "yuv420p",
                          "-map_chapters",
                          "-1",
                          folder + "/Clip.vob"}}));
    // The half second is cut off, not rounded up to 61.
    EXPECT_EQ(record->runLength, 60);

    // PAL DVD: trimmed, a profile size, volume 150; no codec, rate or tag options.
    auto dvd = fileNode(kSource, 1280, 720, 100);
    trimQuarterToThreeQuarters(*dvd);
    // The volume joins the sound placement in one "-filter:a", after a comma, as the factor 1.5.
    dvd->setting()->setVolume(150);
    dvd->profile()->setFileNameSuffix("vob");
    // The 16:9 picture fills the frame completely, because its pixels are not square: 16/9 *
    // 576/720 = 64/45, the value given to setsar. The pad step has nothing to add in this case.
    dvd->profile()->videoResolution()->setCurrentValue("720x576");
    record = Video_To_PALDVD_With_DAZuruziv(dvd, 0, config(folder));
    ASSERT_NE(record, nullptr);
    expectVector(record->arguments(),
                 (Arguments{"encoder",
                            "-d",
                            "-y",
                            "-ss",
                            "25.000",
                            "-i",
                            kSource,
                            "-t",
                            "50.000",
                            "-aspect",
                            "16:9",
                            "-filter_complex",
                            "[0:#1]scale=720:576,pad=720:576:(ow-iw)/2:(oh-ih)/2,setsar=64/45"
                            "[VDAPD];[VDAPD]fps=25[video]",
                            "-filter:a",
                            std::string(kSoundPlacement) + ",volume=1.5[audio]",
                            "-map",
                            "[video]",
                            "-map",
                            "0:#2",
                            "-sn",
                            "-f",
                            "dvd",
                            "-target",
                            "pal-dvd",
                            "-pix_fmt",
                            "yuv420p",
                            "-map_chapters",
                            "-1",
                            folder + "/Clip.vob"}));
    EXPECT_EQ(record->runLength, 50);
}

TEST(VideoFamilyBuilders, StepsDifferFromTheH264FrameWhereTheFamilyDoes) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (const Case& c : cases()) {
        // A new node and configuration for each row, so that no edit reaches the next one. The 10
        // s length is what the trim rows' 2.500 and 5.000 are reckoned from.
        auto node = fileNode(kSource, 1280, 720, 10);
        DNEncoderConfig configuration = config(folder);
        c.edit(*node, configuration);
        DNArgvRecordPtr record = c.builder(node, 0, configuration);
        // A failed build ends the whole test here, as the record is read next; a missing or
        // unwanted argument is noted and the table goes on.
        ASSERT_NE(record, nullptr) << c.name;
        const Arguments arguments = record->arguments();
        for (const Arguments& run : c.present) {
            EXPECT_TRUE(containsRun(arguments, run))
                << c.name << ": missing " << ::testing::PrintToString(run) << " in "
                << ::testing::PrintToString(arguments);
        }
        for (const std::string& option : c.absent)
            EXPECT_FALSE(contains(arguments, option)) << c.name << ": " << option;
        // The rules common to all vectors are checked for every row, including those whose own
        // lists are nearly empty.
        expectVectorInvariants(*record, *node);
    }
}

TEST(VideoFamilyBuilders, DVDRunLengthAndChaptersFollowTheDuration) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // A length with a fraction and one without: 95.8 runs for 95 s and carries "-map_chapters",
    // 96.0 runs for 96 s and does not.
    for (float duration : {95.8f, 96.0f}) {
        auto node = fileNode(kSource, 720, 576, duration);
        DNArgvRecordPtr record = Video_To_NTSCDVD_With_DAZuruziv(node, 0, config(folder));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->runLength, static_cast<int>(duration));
        // The comparison of floats is exact because the loop value comes from the same literal.
        EXPECT_EQ(contains(record->arguments(), "-map_chapters"), duration == 95.8f) << duration;
    }
}

TEST(VideoFamilyBuilders, DVDPadsToTheProfileWithoutTouchingTheUsersSetting) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    // The DVD graph must pad in both rounds. With the setting off, a builder could get there by
    // switching it on for a moment, which is what the reader thread looks for.
    for (bool expand : {false, true}) {
        auto node = fileNode(kSource, 1280, 720, 10);
        node->profile()->videoResolution()->setCurrentValue("720x480");
        node->setting()->setAutoExpandToProfile(expand);
        // Kept from before the builds, so that the end of the round can tell the same object from
        // a replacement with equal values.
        const auto setting = node->setting();

        // The user's setting belongs to the main thread; a reader there never sees it change.
        std::atomic<bool> running{true}, changed{false};
        // Polls without a pause while the builds run. A value changed and then put back would look
        // untouched afterwards, so it has to be watched from another thread during the work.
        std::thread reader([&] {
            while (running) {
                if (setting->autoExpandToProfile() != expand) changed = true;
            }
        });
        std::string graph;
        // Many builds give the reader more chances to meet a short-lived change. The graph of the
        // last one is compared below.
        for (int i = 0; i < 50; ++i) {
            DNArgvRecordPtr record = Video_To_NTSCDVD_With_DAZuruziv(node, 0, config(folder));
            ASSERT_NE(record, nullptr);
            const Arguments arguments = record->arguments();
            auto found = std::find(arguments.begin(), arguments.end(), "-filter_complex");
            ASSERT_NE(found, arguments.end());
            graph = *(found + 1);
        }
        // The flag must fall before the join, or the reader would loop on and the join would not
        // return. After the join, `changed` has its final value.
        running = false;
        reader.join();
        // The pixel shape follows the NTSC frame: 16/9 * 480/720 = 32/27. The text is the same
        // whether the user's setting is on or off.
        EXPECT_EQ(graph,
                  "[0:#1]scale=720:480,pad=720:480:(ow-iw)/2:(oh-ih)/2,setsar=32/27"
                  "[VDAPD];[VDAPD]fps=30000/1001[video]");
        EXPECT_FALSE(changed) << "expand " << expand;
        EXPECT_EQ(node->setting(), setting);
        EXPECT_EQ(node->setting()->autoExpandToProfile(), expand);
    }
}

TEST(VideoFamilyBuilders, AFileGroupIsJoinedWithoutATarget) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    auto first = fileNode("/media/a.mov", 640, 480, 3);
    auto second = fileNode("/media/b.mov", 640, 480, 4.5f);
    first->setOutputName(folder + "/a.mpg");
    second->setOutputName(folder + "/b.mpg");
    // The first one's picture starts after its sound: its member holds its first frame over the lead.
    first->selectedVideoTrack()->setStart(0.4);
    // The members' outputs are named already, as they would be once converted; the join works from
    // these names and not from the source files.
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(h264Profile());
    // A group joined with sound: each member wrote its sound as PCM beside its output, which the
    // join lists apart and encodes once with the format's own encoder.
    DNEncoderConfig withSound = config(folder);
    // The sound list rounds lengths to frames at this rate, so the durations expected below change
    // with it.
    withSound.setJoinFrameRate("25");
    withSound.joinSound = 1;
    // Each builder with the sound encoder its joined file must get. Several share one, so the
    // expected encoder follows the format and not the builder's place in the list.
    const std::pair<DNArgvAssembler, const char*> builders[] = {
        {Video_To_MPEG4_With_DAZuruziv, "libfdk_aac"}, {Video_To_WMV2_With_DAZuruziv, "wmav2"},
        {Video_To_AVI_With_DAZuruziv, "libmp3lame"},   {Video_To_MP4_MP3Audio_With_DAZuruziv, "libmp3lame"},
        {Video_To_MPEG2_With_DAZuruziv, "mp2"},        {Video_To_MPEG2AC3_With_DAZuruziv, "ac3"},
        {Video_To_MPEG1_With_DAZuruziv, "mp2"},        {Video_To_VOB_With_DAZuruziv, "mp2"},
        {Video_To_NTSCDVD_With_DAZuruziv, "ac3"},      {Video_To_PALDVD_With_DAZuruziv, "ac3"}};
    for (const auto& [builder, encoder] : builders) {
        SCOPED_TRACE(encoder);
        // Without `joinSound` the streams of the members are copied as they are, and an encoder
        // for the sound would contradict that.
        DNArgvRecordPtr copied = builder(group, 0, config(folder));
        ASSERT_NE(copied, nullptr);
        EXPECT_TRUE(containsRun(copied->arguments(), {"-c", "copy"}));
        EXPECT_FALSE(contains(copied->arguments(), "-c:a"));
        DNArgvRecordPtr joined = builder(group, 0, withSound);
        ASSERT_NE(joined, nullptr);
        const Arguments arguments = joined->arguments();
        EXPECT_TRUE(containsRun(arguments, {"encoder", "-d", "-y", "-f", "concat", "-i"}));
        // Two lists this time: the first names the members' outputs, the second their sound files.
        // They become inputs 0 and 1 in the same order.
        ASSERT_EQ(joined->temporaryFiles.size(), 2u);
        // Picture from input 0, sound from input 1; the question mark lets the join go on when
        // there are no subtitles. "-c copy" covers every stream, and the later "-c:a" overrides it
        // for the sound, so their order matters.
        EXPECT_TRUE(
            containsRun(arguments, {"-f", "concat", "-i", joined->temporaryFiles[1], "-map", "0:v", "-map",
                                    "1:a", "-map", "0:s?", "-c", "copy", "-c:a", encoder, "-b:a"}));
        // Read while `joined` is alive, since the lists are removed together with the record.
        const std::string soundList = vantrel::testing::readFile(joined->temporaryFiles[1]);
        // The first member lasts 3 s plus the 0.4 s by which its picture starts late: 3.4 s, or 85
        // whole frames at 25 fps.
        EXPECT_NE(soundList.find("a.mpg.wav'\nduration 3.400000\n"), std::string::npos) << soundList;
        // 4.5 s at 25 fps is 112.5 frames; the member is counted as 113 frames, which last 4.52 s.
        EXPECT_NE(soundList.find("b.mpg.wav'\nduration 4.520000\n"), std::string::npos) << soundList;
        // This matters for the two DVD builders: a target would choose encoders and a size of its
        // own, while the join copies a picture that is finished already.
        EXPECT_FALSE(contains(arguments, "-target"));
        // Whole seconds are added member by member, 3 + 4 = 7; the longer durations in the sound
        // list do not enter into it.
        EXPECT_EQ(joined->runLength, 7);
        expectVectorInvariants(*joined, *group);
    }
}
