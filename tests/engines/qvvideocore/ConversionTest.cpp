// Titles of the fixture disc converted with vectors in the disc builders' dialect, as the Parts'
// examples write them, and checked by ffprobe. Title 1 plays 3 s, title 2 1 s (both 720x576 at
// 16:9, an English AC-3 5.1 track and a German MPEG-1 Layer II stereo track, title 1 with a French
// subpicture from 0.5 s to 2 s); title 3 plays 2 s at 352x288, 4:3.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>

#include "DiscEngineSupport.h"
#include "VideoFilters.h"

namespace qvvideocore::testing {
namespace {

namespace fs = std::filesystem;

const char* const kH264Options =
    "-of lavf -lavfopts format=ipod -sws 2 -af volnorm=1 -srate 44100 -channels 2 -aspect 16:9 "
    "-vf pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts -ofps 30000/1001 -oac faac -faacopts "
    "br=128:mpeg=4:object=2:raw "
    "-ovc x264 -x264encopts "
    "crf=22:sar=1/1:threads=auto:bitrate=1500:level_idc=30:bframes=0:no8x8dct:frameref=6:"
    "global_header:partitions=all:keyint=60:nocabac:me=umh:subq=9:weightp=0:profile=baseline:level=30 "
    "-info name=\"MOVIE\":artist=\"unknown\":genre=\"Home:Video\" -aid 0";

class DiscConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        output_ = fs::path(std::getenv("TMPDIR")) / "out";
        fs::create_directories(output_);
    }
    void TearDown() override {
        EXPECT_TRUE(childProcesses().empty()) << "a child process was left behind";
        fs::remove_all(output_);
    }
    std::string out(const std::string& name) const { return (output_ / name).string(); }

    fs::path output_;
};

struct SourceCase {
    std::string name;
    bool image;
    std::string scheme;
};

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class DiscSourceTest : public DiscConversionTest, public ::testing::WithParamInterface<SourceCase> {};

// The H264 builder's example on every kind of source and in both ways of playing a title.
TEST_P(DiscSourceTest, PhoneProfileConvertsTheTitleWithItsPictureSoundAndTags) {
    const SourceCase& source = GetParam();
    const std::string device = source.image ? fixtureImage() : fixtureFolder();
    const std::string path = out("MOVIE_T2.mp4");
    const RunReport report = runVector(
        words(source.scheme + "2 -dvd-device " + device + " -ss 0 " + kH264Options + " -o " + path));
    ASSERT_EQ(report.result, 0) << report.error;
    EXPECT_EQ(report.startedEvents, 1);
    EXPECT_EQ(report.error, "");

    const Probe result = probe(path);
    EXPECT_NE(result.format.find("mp4"), std::string::npos);
    EXPECT_NEAR(result.duration, 1.0, 0.15);
    EXPECT_EQ(result.tags.at("title"), "MOVIE");
    EXPECT_EQ(result.tags.at("artist"), "unknown");
    EXPECT_EQ(result.tags.at("genre"), "Home:Video");
    const auto* video = result.stream("video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->at("codec_name"), "h264");
    // 720x576 shown at 16:9, scaled to 320 wide, keeps that aspect: 320x180.
    EXPECT_EQ(video->at("width"), "320");
    EXPECT_EQ(video->at("height"), "180");
    EXPECT_EQ(video->at("display_aspect_ratio"), "16:9");
    EXPECT_EQ(video->at("avg_frame_rate"), "30000/1001");
    const auto* audio = result.stream("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->at("codec_name"), "aac");
    EXPECT_EQ(audio->at("channels"), "2");
    EXPECT_EQ(audio->at("sample_rate"), "44100");
    EXPECT_EQ(audio->at("tag:language"), "eng");
    // Nothing but the output is left in the folder.
    EXPECT_EQ(filesIn(output_.string()), std::vector<std::string>{"MOVIE_T2.mp4"});
}

INSTANTIATE_TEST_SUITE_P(Sources, DiscSourceTest,
                         ::testing::Values(SourceCase{"FolderByCells", false, "dvd://"},
                                           SourceCase{"FolderByNavigation", false, "dvdnav://"},
                                           SourceCase{"ImageByCells", true, "dvd://"},
                                           SourceCase{"ImageByNavigation", true, "dvdnav://"}),
                         [](const auto& info) { return info.param.name; });

struct VectorCase {
    std::string name;
    int title;
    std::string options;  // after the source and before "-o"
    std::string file;
    std::string format;      // part of ffprobe's format name
    std::string videoCodec;  // "" when the output has no picture
    std::string size;        // "WxH", "" when not checked
    std::string audioCodec;
    std::string channels;
    std::string language;  // "" when the container keeps none
    double duration;
};

void PrintTo(const VectorCase& c, std::ostream* out) {
    *out << c.name;
}

class DiscVectorTest : public DiscConversionTest, public ::testing::WithParamInterface<VectorCase> {};

TEST_P(DiscVectorTest, ConvertsToTheContainerAndCodecsTheVectorAsksFor) {
    const VectorCase& c = GetParam();
    const std::string path = out(c.file);
    const RunReport report = runVector(words("dvd://" + std::to_string(c.title) + " -dvd-device " +
                                             fixtureFolder() + " " + c.options + " -o " + path));
    ASSERT_EQ(report.result, 0) << report.error;
    EXPECT_EQ(report.startedEvents, 1);
    const Probe result = probe(path);
    EXPECT_NE(result.format.find(c.format), std::string::npos) << result.format;
    EXPECT_NEAR(result.duration, c.duration, 0.2);
    const auto* video = result.stream("video");
    if (c.videoCodec.empty()) {
        EXPECT_EQ(video, nullptr);
    } else {
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(video->at("codec_name"), c.videoCodec);
        if (!c.size.empty()) {
            EXPECT_EQ(video->at("width") + "x" + video->at("height"), c.size);
        }
    }
    const auto* audio = result.stream("audio");
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->at("codec_name"), c.audioCodec);
    EXPECT_EQ(audio->at("channels"), c.channels);
    if (!c.language.empty()) {
        EXPECT_EQ(audio->at("tag:language"), c.language);
    }
}

const char* const kChain = "-vf pp,scale=352:-2,eq2=1:1:0:1,harddup,fixpts";

INSTANTIATE_TEST_SUITE_P(
    Builders, DiscVectorTest,
    ::testing::Values(
        // Trimmed: a second from second 1 of the 3-second title, the second audio track.
        VectorCase{
            "TrimmedMPEG4InMP4WithTheSecondTrack", 1,
            std::string("-ss 1 -srate 44100 -of lavf -lavfopts format=ipod -oac lavc -ovc lavc -lavcopts "
                        "aglobal=1:vglobal=1:vcodec=mpeg4:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:"
                        "vbitrate=800:abitrate=96:threads=2 -channels 2 -aspect 16:9 ") +
                kChain + " -aid 1 -endpos 1",
            "Trim_T1.mp4", "mp4", "mpeg4", "352x198", "aac", "2", "ger", 1.0},
        VectorCase{"DivXAVIWithMP3", 2,
                   std::string("-ss 0 -of avi -ffourcc DX50 -ovc lavc -lavcopts "
                               "vcodec=mpeg4:vbitrate=1200:autoaspect:keyint=132:threads=2 ") +
                       kChain +
                       " -aid 1 -channels 2 -af lavcresample=44100,volnorm=1 -oac mp3lame -lameopts "
                       "mode=0:cbr:br=128",
                   "Clip_T2.avi", "avi", "mpeg4", "352x198", "mp3", "2", "", 1.0},
        VectorCase{
            "WMVIsWrittenAsASF", 2,
            std::string("-ss 0 -of lavf -lavfopts format=wmv -ovc lavc -lavcopts "
                        "aglobal=1:vglobal=1:vcodec=wmv2:autoaspect -srate 44100 -channels 2 -oac mp3lame "
                        "-lameopts mode=0:cbr:br=128 -af lavcresample=44100,volnorm=1 ") +
                kChain + " -aid 0",
            "Clip_T2.wmv", "asf", "wmv2", "352x198", "mp3", "2", "", 1.0},
        VectorCase{"FLVWithAverageRateMP3", 3,
                   std::string("-ss 0 -srate 44100 -af volnorm=1 -of lavf -lavfopts format=flv -oac mp3lame "
                               "-channels 2 -lameopts abr:br=96 -ovc lavc -lavcopts "
                               "vcodec=flv:vbitrate=800:mv0:trell:v4mv:cbp:last_pred=3 -sws 2 ") +
                       "-vf pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts -aid 0",
                   "Small_T3.flv", "flv", "flv1", "320x240", "mp3", "2", "", 2.0},
        VectorCase{"DVDProgramStreamCopiesTheAC3Track", 2,
                   "-ss 0 -oac copy -channels 6 -ovc lavc -of mpeg -mpegopts format=dvd:tsaf -lavcopts "
                   "vcodec=mpeg2video:vrc_buf_size=1835:vrc_maxrate=5800:vbitrate=4000:keyint=15:vstrict=0:"
                   "autoaspect:"
                   "vmax_b_frames=2:vb_strategy=1:threads=2 -vf pp,eq2=1:1:0:1,harddup,fixpts -aid 0 -mc 0",
                   "Copy_T2.mpg", "mpeg", "mpeg2video", "720x576", "ac3", "6", "", 1.0},
        // The file's name settles the container: a transport stream, whatever "format=" said.
        VectorCase{"TransportStreamNameGivesATransportStream", 2,
                   std::string(kH264Options).replace(std::string(kH264Options).find("-aid 0"), 6, "-aid 1"),
                   "Clip_T2.m2ts", "mpegts", "h264", "320x180", "aac", "2", "ger", 1.0},
        VectorCase{"ThreeGPProfileGivesThreeGP", 2, kH264Options, "Phone_T2.3gp", "3gp", "h264", "320x180",
                   "aac", "2", "eng", 1.0},
        VectorCase{"MP3ExtractionDropsThePicture", 2,
                   "-ss 0 -ovc frameno -of rawaudio -oac mp3lame -lameopts cbr:br=128:vol=5 -aid 1",
                   "Song_T2.mp3", "mp3", "", "", "mp3", "2", "", 1.0},
        // A raw AC-3 file of an MPEG audio track is encoded to AC-3, not copied under a wrong name.
        VectorCase{"AC3ExtractionOfAnotherCodecEncodesAC3", 2,
                   "-ss 0 -ovc frameno -of rawaudio -oac copy -aid 1", "Song_T2.ac3", "ac3", "", "", "ac3",
                   "2", "", 1.0}),
    [](const auto& info) { return info.param.name; });

// Without "-endpos" the adapter's run length bounds the run; a damaged information file whose
// backup is good (here the file is cut to 1 KiB) reads from the backup.
TEST_F(DiscConversionTest, RunLengthBoundsTheRunAndAGoodBackupStandsInForADamagedFile) {
    const fs::path copy = fs::path(std::getenv("TMPDIR")) / "BACKUP";
    fs::copy(fixtureFolder(), copy, fs::copy_options::recursive);
    fs::resize_file(copy / "VIDEO_TS" / "VIDEO_TS.IFO", 1024);
    const std::string path = out("Short_T1.mp4");
    const RunReport report =
        runVector(words("dvd://1 -dvd-device " + copy.string() + " " + kH264Options + " -o " + path),
                  /*runLength=*/2);
    fs::remove_all(copy);
    ASSERT_EQ(report.result, 0) << report.error;
    EXPECT_NEAR(probe(path).duration, 2.0, 0.15);
}

// The engine's safe mode encodes on one thread with timestamps made anew, and still converts.
TEST_F(DiscConversionTest, SafeModeConvertsTheTitleTheCarefulWay) {
    const std::string path = out("Safe_T2.mp4");
    const RunReport report = runVector(
        words("dvd://2 -dvd-device " + fixtureFolder() + " " + kH264Options + " -mc 0 -o " + path), 0, true);
    ASSERT_EQ(report.result, 0) << report.error;
    bool careful = false;
    for (const std::string& line : report.log)
        careful = careful || (line.find("-fflags +genpts") != std::string::npos &&
                              line.find("-threads 1") != std::string::npos);
    EXPECT_TRUE(careful);
    EXPECT_NEAR(probe(path).duration, 1.0, 0.15);
}

// Two passes: the first writes its statistics and no file, the second the output.
TEST_F(DiscConversionTest, TwoPassTitleWritesTheOutputOnlyOnTheSecondPass) {
    const std::string log = out("QV_pass");
    const std::string vector =
        "dvd://2 -dvd-device " + fixtureFolder() +
        " -ss 0 -srate 44100 -of lavf -lavfopts format=ipod -oac lavc -ovc lavc -lavcopts "
        "aglobal=1:vglobal=1:vcodec=mpeg4:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:"
        "vbitrate=600:abitrate=96:threads=2:vpass=";
    const RunReport first = runVector(words(vector + "1 -passlogfile " + log + " -aid 0 -o /dev/null"));
    ASSERT_EQ(first.result, 0) << first.error;
    EXPECT_EQ(first.startedEvents, 1);
    EXPECT_TRUE(fs::exists(log + "-0.log"));
    const std::string path = out("Two_T2.mp4");
    EXPECT_FALSE(fs::exists(path));
    const RunReport second = runVector(words(vector + "2 -passlogfile " + log + " -aid 0 -o " + path));
    ASSERT_EQ(second.result, 0) << second.error;
    EXPECT_EQ(probe(path).stream("video")->at("codec_name"), "mpeg4");
}

// The merge builders join converted titles into one file of their summed length.
TEST_F(DiscConversionTest, JoinPutsConvertedTitlesOneAfterAnother) {
    const std::string options = std::string("-ss 0 -of avi -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=800 ") +
                                kChain + " -aid 0 -oac mp3lame -lameopts cbr:br=128 -srate 44100 -channels 2";
    const std::string first = out("M_T1.avi"), second = out("M_T2.avi"), joined = out("M.avi");
    ASSERT_EQ(
        runVector(words("dvd://1 -dvd-device " + fixtureFolder() + " " + options + " -o " + first)).result,
        0);
    ASSERT_EQ(
        runVector(words("dvd://2 -dvd-device " + fixtureFolder() + " " + options + " -o " + second)).result,
        0);
    // Progress is read as the program's timer reads it, while the join runs.
    std::atomic<int> lengthSeen{0};
    std::atomic<bool> joining{true};
    std::thread watcher([&] {
        while (joining) {
            lengthSeen = std::max(lengthSeen.load(), engine().videoLength());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const RunReport report =
        runVector(words(first + " " + second + " -of avi -oac copy -ovc copy -o " + joined + " -cache 8192"));
    joining = false;
    watcher.join();
    ASSERT_EQ(report.result, 0) << report.error;
    EXPECT_NEAR(lengthSeen.load(), 4, 1) << "the join did not know its length";
    EXPECT_EQ(report.startedEvents, 1);
    EXPECT_NEAR(probe(joined).duration, 4.0, 0.25);
}

// Tracks and levels: what the user chose is what comes out.
TEST_F(DiscConversionTest, SubpictureIsBurnedInOnlyWhenChosenAndNotWhenOnlyForcedOnesAreWanted) {
    // The subpicture is a bar over rows 480 to 520 from 0.5 s to 2 s, white in the title's palette;
    // none of it is forced.
    const std::string base =
        "dvd://1 -dvd-device " + fixtureFolder() +
        " -ss 0 -of lavf -lavfopts format=mp4 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=4000 "
        "-vf pp,eq2=1:1:0:1,harddup,fixpts -nosound -endpos 1.5";
    const std::string without = out("plain.mp4"), with = out("sub.mp4"), forced = out("forced.mp4");
    ASSERT_EQ(runVector(words(base + " -o " + without)).result, 0);
    const RunReport chosen = runVector(words(base + " -sid 0 -spualign 0 -subpos 100 -o " + with));
    ASSERT_EQ(chosen.result, 0) << chosen.error;
    ASSERT_EQ(runVector(words(base + " -sid 0 -spualign 0 -subpos 100 -forcedsubsonly -o " + forced)).result,
              0);

    const double plain = bandBrightness(without, 1.0, 484, 32);
    EXPECT_GT(bandBrightness(with, 1.0, 484, 32), plain + 40);
    EXPECT_NEAR(bandBrightness(forced, 1.0, 484, 32), plain, 8);
    // Before the subpicture begins the pictures agree.
    EXPECT_NEAR(bandBrightness(with, 0.2, 484, 32), plain, 8);
}

// The box around the pixels where two outputs of the same picture differ clearly at one second:
// what the subpicture drew.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

Box drawnBetween(const std::string& plain, const std::string& burned, int width, int height) {
    const std::string before = grayBand(plain, 1.0, 0, height), after = grayBand(burned, 1.0, 0, height);
    Box box{width, height, -1, -1};
    if (before.size() != after.size() || before.size() != static_cast<std::size_t>(width * height)) return box;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::size_t>(y * width + x);
            if (std::abs(static_cast<unsigned char>(before[at]) - static_cast<unsigned char>(after[at])) <= 60)
                continue;
            box = Box{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                      std::max(box.bottom, y)};
        }
    }
    return box;
}

// The subpicture's page covers the title's 720x576 frame shown at 16:9; the bar is drawn over its
// columns 200 to 519 and rows 480 to 519. Whatever the title's filters do to the picture, the page
// stays upright, at its 16:9, fitted whole into the picture they leave and standing on its foot, as
// a player shows it: under Rotate Left on a 406 wide picture, over a crop that keeps only the
// upper 448 rows (shown at 720x448 with the title's pixels, 64:45), and on the picture, not its
// bars, when the title is padded into 640x480 and turned left. A profile's frame shape is that of
// the upright picture: turned left, the frame shows at its inverse.
TEST_F(DiscConversionTest, SubpictureStaysUprightAndWholeInsideTheTurnedOrCroppedPicture) {
    struct Rect {
        int x, y, width, height;
    };
    const struct {
        const char* name;
        const char* filters;
        int frameWidth, frameHeight;
        Rect page;  // where the whole page goes in the output frame
        const char* asked = "";  // the profile's frame shape, of the upright picture
    } cases[] = {
        {"plain", "pp,scale=720:-2,", 720, 406, {0, 2, 720, 404}},
        {"turned-left", "pp,scale=720:-2,rotate=2,", 406, 720, {0, 492, 406, 228}},
        {"turned-left-at-16:9", "pp,scale=720:-2,rotate=2,", 406, 720, {0, 492, 406, 228}, " -aspect 16:9"},
        {"upper-part", "pp,crop=720:448:0:0,scale=720:448,", 720, 448, {80, 0, 560, 448}},
        {"padded-and-turned-left", "pp,scale=640:-2,expand=640:480,rotate=2,", 480, 640, {60, 438, 360, 202}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = "dvd://1 -dvd-device " + fixtureFolder() +
                                 " -ss 0 -of lavf -lavfopts format=mp4 -ovc lavc -lavcopts "
                                 "vcodec=mpeg4:vbitrate=8000 -vf " +
                                 c.filters + "eq2=1:1:0:1,harddup,fixpts -nosound -endpos 1.5" + c.asked;
        const std::string plain = out(std::string("plain-") + c.name + ".mp4"),
                          burned = out(std::string("burned-") + c.name + ".mp4");
        const RunReport without = runVector(words(base + " -o " + plain));
        const RunReport with = runVector(words(base + " -sid 0 -spualign 0 -subpos 100 -o " + burned));
        if (without.result != 0 || with.result != 0) {
            ADD_FAILURE() << "not converted: " << without.error << with.error;
            continue;
        }
        const Probe probed = probe(burned);
        const auto* video = probed.stream("video");
        if (!video) {
            ADD_FAILURE() << burned << " has no picture";
            continue;
        }
        EXPECT_EQ(video->at("width"), std::to_string(c.frameWidth));
        EXPECT_EQ(video->at("height"), std::to_string(c.frameHeight));
        if (*c.asked) {
            // The turned picture shows upright at its own shape, not squeezed into the shape asked.
            EXPECT_NEAR(readAspect(video->at("display_aspect_ratio")), 9.0 / 16, 0.01)
                << video->at("display_aspect_ratio");
        }
        const auto along = [](int from, int length, int part, int whole) {
            return from + static_cast<int>(std::lround(static_cast<double>(length) * part / whole));
        };
        const Box bar{along(c.page.x, c.page.width, 200, 720), along(c.page.y, c.page.height, 480, 576),
                      along(c.page.x, c.page.width, 520, 720) - 1, along(c.page.y, c.page.height, 520, 576) - 1};
        const Box drawn = drawnBetween(plain, burned, c.frameWidth, c.frameHeight);
        const int slack = 4;  // the scaled edges and the encoder's blur
        EXPECT_NEAR(drawn.left, bar.left, slack) << drawn << " where the bar is " << bar;
        EXPECT_NEAR(drawn.right, bar.right, slack) << drawn << " where the bar is " << bar;
        EXPECT_NEAR(drawn.top, bar.top, slack) << drawn << " where the bar is " << bar;
        EXPECT_NEAR(drawn.bottom, bar.bottom, slack) << drawn << " where the bar is " << bar;
    }
}

// An SRT in a Western code page, burned in: read in the code page given, its accented text
// reaches the picture; read as UTF-8 it would be refused and nothing drawn.
TEST_F(DiscConversionTest, SubtitleFileInALegacyCodePageIsBurnedIn) {
    const std::string subtitles = out("clip.srt");
    std::ofstream(subtitles, std::ios::binary)
        << "1\r\n00:00:00,000 --> 00:00:05,000\r\nCaf\xE9 d\xE9j\xE0 vu\r\n\r\n";
    const std::string base =
        "dvd://2 -dvd-device " + fixtureFolder() +
        " -ss 0 -of lavf -lavfopts format=mp4 -ovc lavc -lavcopts vcodec=mpeg4:vbitrate=4000 "
        "-vf pp,eq2=1:1:0:1,harddup,fixpts -nosound";
    const std::string plain = out("plain.mp4"), burned = out("burned.mp4");
    ASSERT_EQ(runVector(words(base + " -o " + plain)).result, 0);
    const RunReport report = runVector(
        words(base + " -sub " + subtitles +
              " -subfont-text-scale 3.3 -subpos 95 -subwidth 90 -subcp cp1252 -font " +
              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -subfont-text-scale 4.0 -subfont-blur 1 "
              "-subfont-outline 1.5 -ffactor 3 -o " +
              burned));
    ASSERT_EQ(report.result, 0) << report.error;
    for (const std::string& line : report.log)
        EXPECT_EQ(line.find("Invalid UTF-8"), std::string::npos) << line;

    const std::string before = grayBand(plain, 0.5, 400, 176), after = grayBand(burned, 0.5, 400, 176);
    ASSERT_EQ(before.size(), after.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed +=
            std::abs(static_cast<unsigned char>(before[i]) - static_cast<unsigned char>(after[i])) > 40;
    EXPECT_GT(changed, before.size() / 100) << "no text in the lower part of the picture";
}

TEST_F(DiscConversionTest, VolumeLevelsScaleTheSoundByAFifthOfTheLevel) {
    // The builders' level is volume / 20: 50 % is 2.5 and 200 % is 10.
    auto convert = [this](const std::string& filter, const std::string& name) {
        const std::string path = out(name);
        const RunReport report =
            runVector(words("dvd://2 -dvd-device " + fixtureFolder() +
                            " -ss 0 -ovc frameno -of rawaudio -oac lavc -lavcopts acodec=ac3 "
                            "-aid 1 -af " +
                            filter + " -o " + path));
        EXPECT_EQ(report.result, 0) << report.error;
        return meanVolume(path);
    };
    const double unchanged = convert("volnorm=1", "same.ac3");
    EXPECT_NEAR(convert("volume=2.5", "half.ac3") - unchanged, -6.02, 0.6);
    EXPECT_NEAR(convert("volume=10", "double.ac3") - unchanged, 6.02, 0.6);
}

}  // namespace
}  // namespace qvvideocore::testing
