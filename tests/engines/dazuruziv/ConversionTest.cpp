// Real conversions through the engine, with the argument vectors that the program's builders and
// one-shot jobs write, checked with ffprobe.
#include <gtest/gtest.h>

#include <functional>

#include "EngineTestSupport.h"
#include "support/TestEnvironment.h"

namespace dazuruziv::testing {
namespace {

using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

// What one stream of the output must look like. An empty tag is not checked either, so the helpers
// below fill in only what matters for their type.
struct ExpectedStream {
    std::string type, codec, tag;
    int width, height;  // 0: not checked
};

ExpectedStream video(const std::string& codec, int width, int height, const std::string& tag = "") {
    return {"video", codec, tag, width, height};
}
ExpectedStream sound(const std::string& codec) {
    return {"audio", codec, "", 0, 0};
}
ExpectedStream subtitle(const std::string& codec) {
    return {"subtitle", codec, "", 0, 0};
}

// One vector and the result it must give. The vector is a function because it needs the test's
// fresh folder, and because media() may run the fixture script, which should happen when a test
// runs and not when the cases are listed.
struct ConversionCase {
    std::string name;
    std::string output;  // file name in a fresh folder
    std::function<std::vector<std::string>(const std::string& folder, const std::string& out)> vector;
    std::vector<ExpectedStream> streams;
    double duration;           // -1: not checked
    std::string textInOutput;  // for text outputs
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the object's
// bytes.
void PrintTo(const ConversionCase& conversion, std::ostream* out) {
    *out << conversion.name;
}

// The H.264 builder's 24 tuning pairs, old spellings included.
const char* const kH264Tuning =
    "-flags +loop -cmp chroma -deblock 0:0 -bt 256k -me_method full -me_range 16 -subq 5 "
    "-partitions +parti4x4+parti8x8+partp8x8 -g 250 -keyint_min 25 -trellis 0 -sc_threshold 40 "
    "-i_qfactor 0.71 -b_strategy 1 -qcomp 0.6 -qdiff 4 -refs 2 -direct-pred 1 -wpredp 2 -rc_lookahead 30 "
    "-profile:v baseline -level 30 -bf 0 -coder 0";

using Folder = const std::string&;
using Out = const std::string&;

// The names become test names, so they must be unique and consist of letters, digits and
// underscores. The list is built once, on the first call.
const std::vector<ConversionCase>& cases() {
    static const std::vector<ConversionCase> all = {
        {"H264Mp4WithTrimAndTags",
         "Clip.mp4",
         [](Folder, Out out) {
             // "-ss 1 -t 1" stands before "-i" and so limits the input: one second is read from
             // second 1, hence a duration of 1.0. "-aspect" changes the display shape only, so the
             // frame stays 160x120. The missing encoder libfdk_aac is rewritten to aac.
             return vectorOf({words("encoder -d -y -ss 1 -t 1 -i"),
                              {media("clip.mp4")},
                              words("-b:v 1200k -aspect 16:9 -c:v libx264"),
                              words(kH264Tuning),
                              words("-crf 22 -qmin 2 -qmax 30 -maxrate 2000k -bufsize 1835k -c:a libfdk_aac "
                                    "-b:a 128k -ar 44100 -ac 2 -metadata title=Clip -metadata artist=A "
                                    "-metadata genre=Video -sn -f mp4 -map_chapters -1"),
                              {out}});
         },
         {video("h264", 160, 120), sound("aac")},
         1.0,
         ""},
        {"Mpeg4AviWithFilterGraph",
         "Clip.avi",
         [](Folder, Out out) {
             // "#1" and "#2" choose streams by id, not by index, and here mean the video and the
             // sound. The graph scales to 80x60, and hflip keeps that size. With a mapped graph
             // output the sound must be mapped as well, or it would be left out.
             return vectorOf(
                 {words("encoder -d -y -ss 1 -t 1 -i"),
                  {media("clip.mp4")},
                  words("-threads 2 -r 25 -b:v 1200k -aspect 16:9 -c:v mpeg4 -mbd 2 -flags +mv4+aic "
                        "-trellis 2 -cmp 2 -subcmp 2 -bf 0 -g 250 -profile:v 1 -level 3 "
                        "-minrate 1200k -maxrate 1200k -bufsize 1835k "
                        "-filter_complex [0:#1]scale=80:60,hflip[video] -c:a libmp3lame -b:a 128k "
                        "-ar 44100 -ac 2 -metadata title=Clip -map [video] -map 0:#2 -sn "
                        "-tag:v XVID -f avi -map_chapters -1"),
                  {out}});
         },
         {video("mpeg4", 80, 60, "XVID"), sound("mp3")},
         1.0,
         ""},
        {"Mpeg2VobWithOldMotionVectorFlag",
         "Clip.vob",
         [](Folder, Out out) {
             // "-flags +mv0" is an old spelling that has to arrive as "-mpv_flags +mv0". The null
             // filter passes frames unchanged, so the size stays 160x120, and without a trim the
             // whole 3 seconds remain.
             return vectorOf({words("encoder -d -y -i"),
                              {media("clip.mp4")},
                              words("-b:v 6000k -c:v mpeg2video -g 12 -mbd rd -trellis 1 -flags +mv0 -cmp 0 "
                                    "-subcmp 2 -qscale:v 4 -qmin 2 -qmax 30 -maxrate 9000k -bufsize 1835k "
                                    "-filter_complex [0:#1]null[video] -c:a mp2 -b:a 192k -ar 48000 -ac 2 "
                                    "-map [video] -map 0:#2 -sn -f vob -map_chapters -1"),
                              {out}});
         },
         {video("mpeg2video", 160, 120), sound("mp2")},
         3.0,
         ""},
        {"Mp3AudioOnlyWithVolume",
         "Clip.mp3",
         [](Folder, Out out) {
             // "-vn" and "-sn" leave the sound as the single stream, so the expected list has one
             // entry.
             return vectorOf({words("encoder -d -y -i"),
                              {media("clip.mp4")},
                              words("-vn -sn -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 -af volume=2[audio] "
                                    "-metadata title=Clip -map 0:a:0 -f mp3"),
                              {out}});
         },
         {sound("mp3")},
         3.0,
         ""},
        {"JoinOfTwoFilesByStreamCopy",
         "Mix.mp4",
         [](Folder folder, Out out) {
             // The list names its files by full path, which the concat demuxer refuses by default.
             // The vector carries no "-safe", so this depends on the engine adding "-safe 0". The
             // durations add up: 3 seconds of clip.mp4 and 2 of clip2.mp4 give 5.0.
             std::string list = writeFile(folder + "/kofl-list", "file '" + media("clip.mp4") + "'\nfile '" +
                                                                     media("clip2.mp4") + "'\n");
             return vectorOf(
                 {words("encoder -d -y -f concat -i"), {list}, words("-c copy -metadata title=Mix"), {out}});
         },
         {video("h264", 160, 120), sound("aac")},
         5.0,
         ""},
        {"JoinOfTwoSoundFilesWithConcatFilter",
         "Mix.m4a",
         [](Folder, Out out) {
             // Hides the helper sound() inside this lambda only; the expected streams below still
             // call the function. The same 3 second file is joined to itself, which gives 6.0.
             std::string sound = media("T[AudioStream].data");
             // The filter text contains blanks and must stay one argument, so it is a part of its
             // own and does not go through words(), which would split it.
             return vectorOf({words("encoder -d -y -i"),
                              {sound, "-i", sound},
                              words("-c:a libfaac -b:a 128k -ar 44100 -ac 2 -filter_complex"),
                              {"[0:0] [1:0] concat=n=2:v=0:a=1"},
                              words("-metadata title=Mix -f mp4"),
                              {out}});
         },
         {sound("aac")},
         6.0,
         ""},
        {"MergeOfSeparateVideoAndSoundStreams",
         "T.mp4",
         [](Folder, Out out) {
             // Two inputs without "-map": ffmpeg then picks one video and one sound stream by
             // itself, here one from each file.
             return vectorOf({words("AVED -d -y -i"),
                              {media("T[VideoStream].mp4"), "-i"},
                              {media("T[AudioStream].data")},
                              words("-c copy"),
                              {out}});
         },
         {video("h264", 160, 120), sound("aac")},
         3.0,
         ""},
        {"FrameGrabAsJpeg",
         "koimg.jpg",
         [](Folder, Out out) {
             // A height of -1 keeps the proportions: 160x120 scaled to a width of 80 gives 60.
             return vectorOf({words("AVED -d -y -ss 1 -i"),
                              {media("clip.mp4")},
                              words("-vf scale=80:-1 -frames:v 1 -f mjpeg"),
                              {out}});
         },
         {video("mjpeg", 80, 60)},
         -1,
         ""},
        {"SubtitleStreamAsSrt",
         "kosubsrt.srt",
         [](Folder, Out out) {
             // The encoder is called srt, but the probe reports the codec as subrip. The text
             // check shows that the words themselves came through.
             return vectorOf({words("AVED -d -y -i"),
                              {media("subtitled.mkv")},
                              words("-vn -an -map 0:s:0 -c srt"),
                              {out}});
         },
         {subtitle("subrip")},
         -1,
         "Hello subtitle"},
    };
    return all;
}

class DazuruzivConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(DazuruzivConversionTest, ProducesTheExpectedOutput) {
    const ConversionCase& conversion = GetParam();
    std::string folder = makeTempFolder("conversion");
    std::string out = folder + "/" + conversion.output;
    // Must exist before the run, since it clears earlier lines and installs the callback; the
    // failure message below quotes its last line.
    LogRecorder log;

    ASSERT_EQ(runVector(conversion.vector(folder, out)), 0)
        << "last log line: " << (log.lines().empty() ? "" : log.lines().back());

    Probe result = probe(out);
    // Readable means more than opened: each video and sound stream must also have yielded a
    // decoded frame.
    ASSERT_TRUE(result.readable) << out;
    // Fatal on a mismatch, because the loop indexes both lists by the same position. The order of
    // the streams is therefore checked too.
    ASSERT_EQ(result.streams.size(), conversion.streams.size());
    for (std::size_t i = 0; i < conversion.streams.size(); ++i) {
        const ExpectedStream& expected = conversion.streams[i];
        const ProbedStream& stream = result.streams[i];
        EXPECT_EQ(stream["codec_type"], expected.type) << "stream " << i;
        EXPECT_EQ(stream["codec_name"], expected.codec) << "stream " << i;
        if (!expected.tag.empty()) {
            EXPECT_EQ(stream["codec_tag_string"], expected.tag);
        }
        // Sound and subtitles carry width 0 and skip this. The probe's values are texts, so the
        // numbers are converted before comparing.
        if (expected.width != 0) {
            EXPECT_EQ(stream["width"], std::to_string(expected.width));
            EXPECT_EQ(stream["height"], std::to_string(expected.height));
        }
    }
    if (conversion.duration > 0) {
        // Whole frames and encoder padding move the end a little: for 1.0 anything from 0.85 to
        // 1.15 passes.
        EXPECT_NEAR(result.duration, conversion.duration, 0.15);
    }
    if (!conversion.textInOutput.empty()) {
        EXPECT_NE(readFile(out).find(conversion.textInOutput), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, DazuruzivConversionTest, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dazuruziv::testing
