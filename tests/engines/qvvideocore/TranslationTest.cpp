// The translation of the old dialect into ffmpeg's, where a fault would not show in a probe of
// a one-second title: the scale sizes, which of two rates counts, the container, the tags and the
// facts that cross from the reader child.
#include <gtest/gtest.h>

#include <algorithm>

#include "CodecOptions.h"
#include "DiscArguments.h"
#include "FfmpegCommand.h"
#include "TitleDescription.h"
#include "VideoFilters.h"

namespace qvvideocore {
namespace {

struct FilterCase {
    std::string chain;
    Picture input;
    double forcedAspect;
    std::string filters;
    int width, height;
};

void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << c.chain;
}

class VideoFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(VideoFilterTest, TranslatesAndFollowsThePicture) {
    const FilterCase& c = GetParam();
    std::string error;
    const auto result = translateVideoFilters(c.chain, c.input, c.forcedAspect, error);
    ASSERT_TRUE(result) << error;
    EXPECT_EQ(result->filters, c.filters);
    EXPECT_EQ(result->picture.width, c.width);
    EXPECT_EQ(result->picture.height, c.height);
}

const Picture kWidePAL{720, 576, 16.0 / 9.0};
const Picture kNTSC{720, 480, 4.0 / 3.0};

INSTANTIATE_TEST_SUITE_P(
    Chains, VideoFilterTest,
    ::testing::Values(
        FilterCase{"pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts", kWidePAL, 0, "pp,scale=320:180,setsar=1",
                   320, 180},
        FilterCase{"pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts", kNTSC, 0, "pp,scale=320:240,setsar=1", 320,
                   240},
        FilterCase{"scale=-2:720", kWidePAL, 0, "scale=1280:720,setsar=1", 1280, 720},
        // The aspect the vector asks for is the one in force.
        FilterCase{"scale=320:-2", kWidePAL, 4.0 / 3.0, "scale=320:240,setsar=1", 320, 240},
        FilterCase{"crop=720:480:0:0,scale=320:214", kNTSC, 0, "crop=720:480:0:0,scale=320:214", 320, 214},
        // A crop of the left half of a 16:9 picture shows at 8:9.
        FilterCase{"crop=360:576:0:0,scale=-2:288", kWidePAL, 0, "crop=360:576:0:0,scale=256:288,setsar=1",
                   256, 288},
        FilterCase{"scale=720:-2,expand=720:406", kWidePAL, 0,
                   "scale=720:406,setsar=1,pad=720:406:(ow-iw)/2:(oh-ih)/2,setsar=1", 720, 406},
        FilterCase{"yadif=0,rotate=1,eq2=1:1:0:1", kNTSC, 0, "yadif=0,transpose=clock", 480, 720},
        FilterCase{"rotate=2,flip,mirror", kNTSC, 0, "transpose=cclock,vflip,hflip", 480, 720},
        FilterCase{"eq2=1.2:1:0.1:1", kNTSC, 0, "eq=gamma=1.2:brightness=0.1", 720, 480}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(VideoFilterErrorTest, UnknownFiltersAndNumbersAreRefused) {
    std::string error;
    EXPECT_FALSE(translateVideoFilters("pp,denoise3d", kNTSC, 0, error));
    EXPECT_EQ(error, "The video filter denoise3d is unknown.");
    EXPECT_FALSE(translateVideoFilters("scale=a:b", kNTSC, 0, error));
    EXPECT_EQ(error, "The video filter scale=a:b has unreadable numbers.");
}

// The command for a 3 s 16:9 title whose disc lists one English sound, carried in stream 0x80 (0
// when the title does not carry it).
std::vector<std::string> commandFor(const std::string& options, const std::string& output = "/o/x.mp4",
                                    int soundStream = 0x80) {
    std::vector<std::string> vector = {"dvd://1", "-dvd-device", "/disc"};
    std::string word;
    for (char c : options + " ") {
        if (c != ' ') {
            word += c;
        } else if (!word.empty()) {
            vector.push_back(word);
            word.clear();
        }
    }
    vector.insert(vector.end(), {"-o", output});
    std::string error;
    const auto job = parseDiscArguments(vector, error);
    EXPECT_TRUE(job) << error;
    iforead::TitlePlayback title;
    title.width = 720;
    title.height = 576;
    title.displayAspect = 16.0 / 9.0;
    title.seconds = 3;
    title.cells.push_back({0, 10, 3});
    title.audio.push_back({soundStream, 0, "en", 6});
    CommandInput input{"/pipe", &title, 0, "/o/.x.part", 0, false, "", {}};
    const auto command = buildCommand(*job, input, error);
    EXPECT_TRUE(command) << error;
    return command ? command->arguments : std::vector<std::string>{};
}

std::string valueAfter(const std::vector<std::string>& arguments, const std::string& option) {
    const auto found = std::find(arguments.begin(), arguments.end(), option);
    return found == arguments.end() || found + 1 == arguments.end() ? "" : *(found + 1);
}

TEST(EncoderOptionTest, TheLaterOfTwoX264RatesCounts) {
    const auto bitrateLast =
        commandFor("-ovc x264 -x264encopts crf=22:sar=1/1:bitrate=1500:profile=baseline:level=30");
    EXPECT_EQ(valueAfter(bitrateLast, "-b:v"), "1500k");
    EXPECT_EQ(valueAfter(bitrateLast, "-crf"), "");
    EXPECT_EQ(valueAfter(bitrateLast, "-level"), "3.0");
    const auto crfLast = commandFor("-ovc x264 -x264encopts bitrate=1500:crf=20");
    EXPECT_EQ(valueAfter(crfLast, "-crf"), "20");
    EXPECT_EQ(valueAfter(crfLast, "-b:v"), "");
}

// vbitrate above 16000 is bit/s; the rate cap and buffer are kbit/s and kbit at any size.
TEST(EncoderOptionTest, LavcRateCapAndBufferAreKilobitsAtAnySize) {
    const auto arguments =
        commandFor("-ovc lavc -lavcopts vcodec=mpeg2video:vbitrate=6000:vrc_maxrate=20000:vrc_buf_size=1835");
    EXPECT_EQ(valueAfter(arguments, "-b:v"), "6000k");
    EXPECT_EQ(valueAfter(arguments, "-maxrate"), "20000k");
    EXPECT_EQ(valueAfter(arguments, "-bufsize"), "1835k");
    EXPECT_EQ(valueAfter(commandFor("-ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800000"), "-b:v"), "800000");
}

TEST(EncoderOptionTest, GlobalHeadersGoToTheirOwnEncoder) {
    const auto videoAndAudio = commandFor("-ovc lavc -lavcopts aglobal=1:vglobal=1:vcodec=mpeg4:v4mv");
    EXPECT_EQ(valueAfter(videoAndAudio, "-flags:v"), "+mv4+global_header");
    EXPECT_EQ(valueAfter(videoAndAudio, "-flags:a"), "+global_header");
    const auto audioOnly = commandFor("-ovc lavc -lavcopts aglobal=1:vcodec=mpeg4");
    EXPECT_EQ(valueAfter(audioOnly, "-flags:v"), "");
    EXPECT_EQ(valueAfter(audioOnly, "-flags"), "");
    EXPECT_EQ(valueAfter(commandFor("-ovc x264 -x264encopts global_header:bitrate=900"), "-flags:v"),
              "+global_header");
}

TEST(EncoderOptionTest, AudioTrackPositionBecomesItsStreamAndLanguage) {
    const auto arguments = commandFor("-oac faac -faacopts br=128 -aid 0 -af volume=2.5");
    EXPECT_EQ(valueAfter(arguments, "-metadata:s:a:0"), "language=eng");
    EXPECT_EQ(valueAfter(arguments, "-b:a"), "128k");
    EXPECT_EQ(valueAfter(arguments, "-af"), "volume=0.5000");
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "0:i:0x80"), arguments.end());
    EXPECT_EQ(demuxerAudioID(0xC1), 0x1C1);
    EXPECT_EQ(demuxerAudioID(0xA0), 0xA0);
}

// A picture padded into a larger frame keeps its shape in there: the frame shows at its own aspect.
// At the one asked for the picture, 720x406 padded to 720x576 at 16:9 would show at 2.52:1. A frame
// of square pixels is set so in the graph, since "-aspect" would give 720:406 as 227:128.
TEST(EncoderOptionTest, APicturePaddedIntoItsFrameShowsTheFrameAtItsOwnAspect) {
    const std::string options = "-ovc lavc -lavcopts vcodec=mpeg4 -aspect 16:9 -vf ";
    const auto square = commandFor(options + "scale=720:-2,expand=720:576");
    EXPECT_EQ(valueAfter(square, "-aspect"), "");
    EXPECT_TRUE(valueAfter(square, "-filter_complex").ends_with("setsar=1[video]"))
        << valueAfter(square, "-filter_complex");
    EXPECT_EQ(valueAfter(commandFor(options + "scale=720:576,expand=720:720"), "-aspect"), "1.422222");
    EXPECT_EQ(valueAfter(commandFor(options + "scale=720:-2"), "-aspect"), "16:9");
}

// A title whose disc lists a sound it does not carry (the reader marks it not played) converts
// without sound, and as a title of a merge writes no sound beside its picture: the join gives it
// silence.
TEST(EncoderOptionTest, ASoundTheTitleDoesNotCarryLeavesItSilent) {
    const std::string options = "-oac faac -faacopts br=128 -ovc lavc -lavcopts vcodec=mpeg4 -aid 0";
    for (const std::string& extra : {std::string(), std::string(" -joinedsound")}) {
        SCOPED_TRACE(extra);
        const auto arguments = commandFor(options + extra, "/o/M_T1.mp4", 0);
        ASSERT_FALSE(arguments.empty());
        EXPECT_EQ(std::count(arguments.begin(), arguments.end(), "-map"), 1) << "the picture alone";
        EXPECT_NE(std::find(arguments.begin(), arguments.end(), "-an"), arguments.end());
        EXPECT_EQ(arguments.back(), "/o/.x.part");
    }
}

struct ContainerCase {
    std::string options;
    std::string output;
    std::string muxer;
};

void PrintTo(const ContainerCase& c, std::ostream* out) {
    *out << c.output;
}

class ContainerTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerTest, FollowsTheFileNameWhereItSettlesIt) {
    std::string error;
    const auto job = parseDiscArguments(
        {"a.avi", "-o", GetParam().output, "-of", "lavf", "-lavfopts", GetParam().options}, error);
    ASSERT_TRUE(job) << error;
    EXPECT_EQ(outputMuxer(*job, error).value_or(error), GetParam().muxer);
}

INSTANTIATE_TEST_SUITE_P(Names, ContainerTest,
                         ::testing::Values(ContainerCase{"format=ipod", "/o/Clip_T1.mp4", "ipod"},
                                           ContainerCase{"format=ipod", "/o/Clip_T1.M2TS", "mpegts"},
                                           ContainerCase{"format=ipod", "/o/Clip_T1.mts", "mpegts"},
                                           ContainerCase{"format=ipod", "/o/Phone_T1.3gp", "3gp"},
                                           ContainerCase{"format=wmv", "/o/Clip_T1.wmv", "asf"},
                                           ContainerCase{"format=mov", "/o/Clip_T1.mov", "mov"},
                                           ContainerCase{"format=psp", "/o/Clip_T1.mp4", "psp"},
                                           ContainerCase{"format=mp4", "/o/Clip_T1.mkv", "matroska"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(InfoTagTest, QuotesProtectColonsAndEmptyTagsAreLeftOut) {
    const auto tags = parseInfoTags("name=\"A: B\":artist=\" \":genre=\"unknown\"");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0], std::make_pair(std::string("name"), std::string("A: B")));
    const auto arguments = commandFor("-info name=\"Trip\":artist=\"_\":genre=\"Rock\"");
    EXPECT_EQ(valueAfter(arguments, "-metadata"), "title=Trip");
}

// A title of a merge keeps its sound out of its output, which lays its frames from the output's
// start; its sound goes beside it as PCM from that same start, cut as the picture is, and the
// first of two passes writes none.
TEST(JoinedSoundTest, ATitleOfAMergeWritesItsSoundApartCutAsItsPicture) {
    const std::string options =
        "-of lavf -lavfopts format=mp4 -oac faac -faacopts br=128 -aid 0 -srate 44100 -channels 2 -af volume=2.5 "
        "-ss 1 -endpos 1 -joinedsound";
    const auto arguments = commandFor(options, "/o/M_T1.mp4");
    const auto output = std::find(arguments.begin(), arguments.end(), "/o/.x.part");
    ASSERT_NE(output, arguments.end());
    const std::vector<std::string> picture(arguments.begin(), output), sound(output + 1, arguments.end());
    EXPECT_EQ(valueAfter(picture, "-fps_mode"), "cfr");
    EXPECT_EQ(valueAfter(picture, "-c:a"), "");
    EXPECT_NE(std::find(picture.begin(), picture.end(), "-an"), picture.end());
    ASSERT_FALSE(sound.empty());
    EXPECT_EQ(sound.back(), "/o/M_T1.mp4.wav");
    EXPECT_EQ(valueAfter(sound, "-map"), "0:i:0x80");
    EXPECT_EQ(valueAfter(sound, "-c:a"), "pcm_s16le");
    EXPECT_EQ(valueAfter(sound, "-ar"), "44100");
    EXPECT_EQ(valueAfter(sound, "-ac"), "2");
    EXPECT_EQ(valueAfter(sound, "-af"), "volume=0.5000,aresample=async=1:first_pts=0");
    EXPECT_EQ(valueAfter(sound, "-ss"), valueAfter(picture, "-ss"));
    EXPECT_EQ(valueAfter(sound, "-t"), "1.000");
    EXPECT_EQ(commandFor(options, "/dev/null").back(), "/o/.x.part");
}

TEST(TitleDescriptionTest, CrossesIntactAndRefusesAnAnswerCutShort) {
    iforead::TitlePlayback title;
    title.titleSet = 2;
    title.width = 352;
    title.height = 288;
    title.displayAspect = 4.0 / 3.0;
    title.frameRate = 25;
    title.cells = {{0, 99, 1.5}, {100, 180, 0.5}};
    title.audio = {{0xC0, 2, "de", 2}, {0, 0, "", 6}};
    title.subpictures = {{0x20, "fr"}};
    title.palette[3] = 0x10ff80;
    const std::string text = encodeTitle(title);
    const auto decoded = decodeTitle(text);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->seconds, 2.0);
    EXPECT_EQ(decoded->cells.size(), 2u);
    EXPECT_EQ(decoded->audio[0].language, "de");
    EXPECT_EQ(decoded->audio[1].language, "");
    EXPECT_EQ(decoded->subpictures[0].streamID, 0x20);
    EXPECT_EQ(decoded->palette[3], 0x10ff80u);
    EXPECT_FALSE(decodeTitle(text.substr(0, text.size() - 4)));
    EXPECT_FALSE(decodeTitle("picture 0 0 1 25 1\ncell 0 1 1\nend\n"));
}

}  // namespace
}  // namespace qvvideocore
