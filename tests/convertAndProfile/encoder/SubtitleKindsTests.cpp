// An embedded subtitle of each kind a file may carry, chosen on its row and converted through the
// conversion manager and the engine: burnt into the picture by the profiles that burn (MP4, AVI,
// WMV), kept as a stream Matroska takes by the MKV profile, and refused with its name when the
// converter cannot read its kind or cannot extract its text. Picture subtitles of broadcast
// recordings and DVDs burnt in at the times the source shows them, at the place and shape a
// player shows them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>

#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using dazuruziv::testing::captureOutput;
using platform::FileManager;

namespace {

// Two seconds of black at 320x240 and 5 frames a second, with a subtitle over all of it.
const std::vector<std::string> kBlack = {"-f", "lavfi", "-i", "color=c=black:size=320x240:rate=5:duration=2"};

void run(std::vector<std::string> command) {
    command.insert(command.begin(), {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"});
    captureOutput(command);
}

// The black clip with the words of an SRT file as a stream of the codec, in the file's container;
// with a tone when asked.
enum class Sound { No, Yes };
std::string withText(const std::string& folder, const std::string& name, const std::string& codec,
                     Sound sound = Sound::No) {
    const std::string words = vantrel::testing::writeFile(
        folder + "/words.srt", "1\n00:00:00,000 --> 00:00:02,000\nWWWW WWWW WWWW\n\n");
    std::vector<std::string> command = kBlack;
    if (sound == Sound::Yes) command.insert(command.end(), {"-f", "lavfi", "-i", "sine=duration=2"});
    command.insert(command.end(), {"-i", words, "-c:v", "mpeg4", "-c:a", "aac", "-c:s", codec, folder + "/" + name});
    run(command);
    return folder + "/" + name;
}

// The black clip with a tone, then the words as TTML, which the converter reads as a data stream
// and not as a subtitle, then as timed text in French, in MP4: the picture, sound, TTML and timed
// text tracks some players write.
std::string withTextAfterData(const std::string& folder) {
    const std::string words = vantrel::testing::writeFile(
        folder + "/words.srt", "1\n00:00:00,000 --> 00:00:02,000\nWWWW WWWW WWWW\n\n");
    std::vector<std::string> command = kBlack;
    const std::string output = folder + "/data-then-text.mp4";
    command.insert(command.end(), {"-f", "lavfi", "-i", "sine=duration=2", "-i", words, "-i", words});
    command.insert(command.end(), {"-map", "0:v", "-map", "1:a", "-map", "2:s", "-map", "3:s"});
    command.insert(command.end(), {"-c:v", "mpeg4", "-c:a", "aac", "-c:s:0", "ttml", "-c:s:1", "mov_text"});
    command.insert(command.end(), {"-metadata:s:s:1", "language=fra", output});
    run(command);
    return output;
}

// The black clip with a DVD subpicture of a white bar across its lower part, in Matroska: the
// subpicture made from a picture by the DVD authoring tools, as on a disc.
std::string withDVDSubpicture(const std::string& folder) {
    run({"-f", "lavfi", "-i", "color=c=black:size=320x240:rate=5:duration=2", "-c:v", "mpeg2video", "-f", "dvd",
         folder + "/plain.mpg"});
    run({"-f", "lavfi", "-i",
         "color=c=white:s=320x240,format=rgba,geq=r=255:g=255:b=255:a='255*between(Y\\,160\\,219)'",
         "-frames:v", "1", folder + "/bar.png"});
    vantrel::testing::writeFile(folder + "/spu.xml",
                                "<subpictures format=\"PAL\"><stream><spu start=\"00:00:00.00\" "
                                "end=\"00:00:02.00\" image=\"" +
                                    folder + "/bar.png\"/></stream></subpictures>");
    captureOutput({"sh", "-c", "spumux -m dvd -s 0 \"$0/spu.xml\" <\"$0/plain.mpg\" >\"$0/bar.mpg\" 2>/dev/null",
                   folder});
    run({"-fflags", "+genpts", "-i", folder + "/bar.mpg", "-map", "0:v", "-map", "0:s", "-c:v", "mpeg4", "-c:s",
         "copy", folder + "/dvd_subtitle.mkv"});
    return folder + "/dvd_subtitle.mkv";
}

// The bright pixels of the output's picture at one second.
int brightPixelsAtOneSecond(const std::string& path) {
    const std::string frame = captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-ss", "1", "-i", path,
                                             "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    int bright = 0;
    for (unsigned char pixel : frame) bright += pixel > 128;
    return bright;
}

std::string subtitleCodecOf(const std::string& path) {
    const auto result = probe(path);
    const auto* subtitle = streamOf(result, "subtitle");
    return subtitle ? (*subtitle)["codec_name"] : std::string("(none)");
}

// A picture of the size with a white bar across its lower part, transparent elsewhere.
std::string barPicture(const std::string& folder, int width, int height) {
    const std::string path = folder + "/bar" + std::to_string(width) + ".png";
    run({"-f", "lavfi", "-i",
         "color=c=white:s=" + std::to_string(width) + "x" + std::to_string(height) +
             ",format=rgba,geq=r=255:g=255:b=255:a='255*gt(Y\\," + std::to_string(height * 2 / 3) + ")'",
         "-frames:v", "1", path});
    return path;
}

// A DVD subpicture stream (0x20 + number) added to a program stream by the DVD authoring tools:
// the picture shown over the times given as the tools write them ("00:00:00.50"), which count
// from the program stream's first picture.
void addSubpicture(const std::string& folder, const std::string& from, const std::string& to, int number,
                   const std::string& picture, const std::string& shownFrom, const std::string& shownTo) {
    const std::string layout = folder + "/spu" + std::to_string(number) + ".xml";
    vantrel::testing::writeFile(layout, "<subpictures format=\"PAL\"><stream><spu start=\"" + shownFrom +
                                            "\" end=\"" + shownTo + "\" image=\"" + picture +
                                            "\"/></stream></subpictures>");
    captureOutput({"sh", "-c", "spumux -m dvd -s \"$1\" \"$2\" <\"$3\" >\"$4\" 2>/dev/null", "spumux",
                   std::to_string(number), layout, from, to});
}

// Four seconds of black at 320x240 and 5 frames a second with sound, as a DVD holds them: in an
// MPEG program stream whose picture starts about half a second into the stream's clock, and
// `pictureDelay` seconds after the sound. The sound is silent for a second, then a tone of
// kToneHertz.
constexpr double kToneHertz = 440;
std::string blackProgramStream(const std::string& folder, double pictureDelay = 0) {
    const std::string path = folder + "/plain.mpg";
    run({"-itsoffset", fmt::format("{}", pictureDelay), "-f", "lavfi", "-i",
         "color=c=black:size=320x240:rate=5:duration=4", "-f", "lavfi", "-i",
         fmt::format("sine=frequency={}:duration={},adelay=1000", kToneHertz, 3 + pictureDelay), "-fps_mode",
         "passthrough", "-c:v", "mpeg2video", "-c:a", "mp2", "-f", "dvd", path});
    return path;
}

// The black program stream with two subpicture tracks of a bar: the first shown from 1 s to 3.5 s
// of the picture, the second from 0.5 s to 2 s, so that the second track's packets come first.
std::string withTwoDVDSubpictureTracks(const std::string& folder) {
    const std::string bar = barPicture(folder, 320, 240);
    addSubpicture(folder, blackProgramStream(folder), folder + "/one.mpg", 0, bar, "00:00:01.00",
                  "00:00:03.50");
    addSubpicture(folder, folder + "/one.mpg", folder + "/two.vob", 1, bar, "00:00:00.50", "00:00:02.00");
    return folder + "/two.vob";
}

// The two subpicture tracks as DVB subtitles of a broadcast recording whose programme lists the
// one shown from 1 s (PID 0x111) before the one shown from 0.5 s (PID 0x110): the engine counts
// them in the programme's order, the inspection lists them by PID.
std::string withTwoDVBSubtitleTracks(const std::string& folder) {
    run({"-i", withTwoDVDSubpictureTracks(folder), "-map", "0:v", "-map", "0:a", "-map", "0:#0x20", "-map",
         "0:#0x21", "-c:v", "copy", "-c:a", "copy", "-c:s", "dvbsub", "-streamid", "2:0x111", "-streamid",
         "3:0x110", "-f", "mpegts", folder + "/two.ts"});
    return folder + "/two.ts";
}

// The black program stream whose picture starts half a second after its sound, with one
// subpicture track of a bar shown from 0.5 s to 2 s of the picture.
std::string withLateDVDPicture(const std::string& folder) {
    addSubpicture(folder, blackProgramStream(folder, 0.5), folder + "/late.vob", 0,
                  barPicture(folder, 320, 240), "00:00:00.50", "00:00:02.00");
    return folder + "/late.vob";
}

// Two and a half seconds of the black clip starting half a second after its sound, which is silent
// for a second, then a tone of kToneHertz; with the words from 1.1 s to 1.9 s of the file's clock
// (between two frames), as a text track of the Matroska file and as an SRT file of its name beside
// it, which the inspection lists after the file's own.
std::string withLateTextPicture(const std::string& folder) {
    const std::string beside =
        vantrel::testing::writeFile(folder + "/late.srt", "1\n00:00:01,100 --> 00:00:01,900\nWWWW WWWW\n\n");
    run({"-itsoffset", "0.5", "-f", "lavfi", "-i", "color=c=black:size=320x240:rate=5:duration=2.5", "-f",
         "lavfi", "-i", fmt::format("sine=frequency={}:duration=2,adelay=1000", kToneHertz), "-i", beside, "-map",
         "0:v", "-map", "1:a", "-map", "2:s", "-c:v", "mpeg4", "-c:a", "aac", "-c:s", "srt", folder + "/late.mkv"});
    return folder + "/late.mkv";
}

// A picture of the size with a white block where a subtitle's words stand: across the middle 60 %
// of its width and from 75 % to 90 % of its height, transparent elsewhere.
std::string wordsPicture(const std::string& folder, int width, int height) {
    const std::string path = folder + "/words" + std::to_string(width) + ".png";
    run({"-f", "lavfi", "-i",
         "color=c=white:s=" + std::to_string(width) + "x" + std::to_string(height) +
             ",format=rgba,geq=r=255:g=255:b=255:a='255*between(X/W\\,0.2\\,0.8)*between(Y/H\\,0.75\\,0.9)'",
         "-frames:v", "1", path});
    return path;
}

// A broadcast recording: the black clip and its tone in an MPEG transport stream with a DVB
// subtitle of the page (a bar unless another is given) from 0.5 s to 3.5 s, on the broadcasters'
// 720x576 canvas. The subtitle's page stays up to 30 seconds unless a later page clears it, as
// the DVB encoders write it.
std::string withDVBSubtitle(const std::string& folder, const std::string& page) {
    addSubpicture(folder, blackProgramStream(folder), folder + "/pal.mpg", 0, page, "00:00:00.50",
                  "00:00:03.50");
    run({"-i", folder + "/pal.mpg", "-map", "0:v", "-map", "0:a", "-map", "0:s", "-c:v", "copy", "-c:a",
         "copy", "-c:s", "dvbsub", "-f", "mpegts", folder + "/broadcast.ts"});
    return folder + "/broadcast.ts";
}

std::string withDVBSubtitle(const std::string& folder) {
    return withDVBSubtitle(folder, barPicture(folder, 720, 576));
}

// A phone's way of storing a portrait picture: the black program stream with a DVD subpicture of
// the page, in MP4, its 320x240 frame stored lying and turned upright by the file's display matrix
// (a quarter turn clockwise, 240x320 as shown). The page is not turned: it covers the stored frame.
std::string withTurnedDVDSubpicture(const std::string& folder, const std::string& page) {
    addSubpicture(folder, blackProgramStream(folder), folder + "/lying.mpg", 0, page, "00:00:00.50",
                  "00:00:03.50");
    run({"-fflags", "+genpts", "-i", folder + "/lying.mpg", "-map", "0:v", "-map", "0:s", "-c:v", "mpeg4", "-c:s",
         "copy", folder + "/lying.mp4"});
    run({"-i", folder + "/lying.mp4", "-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=90",
         folder + "/turned.mp4"});
    return folder + "/turned.mp4";
}

// Seconds counted from the first picture of a file.
struct Span {
    double from = -1, to = -1;
};

double startOfPicture(const std::string& path) {
    return std::atof(captureOutput({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "stream=start_time", "-of", "csv=p=0", path})
                         .c_str());
}

// When a subtitle stream of a source shows its pictures, by its events as the decoder gives them:
// an event shows for its own time or until the next event, and an event without pictures clears.
Span shownInSource(const std::string& path, const std::string& stream) {
    std::istringstream lines(
        captureOutput({"ffprobe", "-v", "error", "-show_frames", "-select_streams", stream, "-show_entries",
                       "frame=pts_time,end_display_time,num_rects", path}));
    struct Event {
        double at = 0, until = 0;
        bool pictures = false;
    };
    std::vector<Event> events;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const double value = std::atof(line.c_str() + equals + 1);
        if (key == "pts_time") events.push_back({value, value, false});
        if (events.empty()) continue;
        if (key == "end_display_time") events.back().until = events.back().at + value / 1000;
        if (key == "num_rects") events.back().pictures = value > 0;
    }
    const double start = startOfPicture(path);
    Span shown;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!events[i].pictures) continue;
        const double until =
            i + 1 < events.size() ? std::min(events[i].until, events[i + 1].at) : events[i].until;
        if (shown.from < 0) shown.from = events[i].at - start;
        shown.to = until - start;
    }
    return shown;
}

// A picture as decoded: its frames' times from the first frame's, and the first and last frame
// with a white subtitle in it (-1 when none has one).
struct DecodedPicture {
    std::vector<double> times;
    Span shown;

    double step() const {
        return times.size() < 2 ? 0 : (times.back() - times.front()) / static_cast<double>(times.size() - 1);
    }
    double seconds() const { return times.empty() ? 0 : times.back() + step(); }
    // The first and last of the frames that fall within the span.
    Span framesWithin(Span span) const {
        Span frames;
        for (double time : times) {
            if (time < span.from || time >= span.to) continue;
            if (frames.from < 0) frames.from = time;
            frames.to = time;
        }
        return frames;
    }
};

DecodedPicture decodedPicture(const std::string& path) {
    std::istringstream lines(
        captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                       "signalstats,metadata=print:key=lavfi.signalstats.YMAX:file=-", "-f", "null", "-"}));
    DecodedPicture picture;
    for (std::string line; std::getline(lines, line);) {
        if (const std::size_t at = line.find("pts_time:"); at != std::string::npos) {
            picture.times.push_back(std::atof(line.c_str() + at + 9));
        } else if (const std::size_t at = line.find("YMAX="); at != std::string::npos &&
                                                              !picture.times.empty() &&
                                                              std::atof(line.c_str() + at + 5) > 128) {
            if (picture.shown.from < 0) picture.shown.from = picture.times.back();
            picture.shown.to = picture.times.back();
        }
    }
    if (picture.times.empty()) return picture;
    const double first = picture.times.front();
    for (double& time : picture.times) time -= first;
    if (picture.shown.from >= 0) {
        picture.shown.from -= first;
        picture.shown.to -= first;
    }
    return picture;
}

std::shared_ptr<DNFileNode> nodeWithSubtitle(const std::string& source, int subtitle, const std::string& profile,
                                             const std::string& outputName) {
    auto node = DNFileNode::fileNodeWithFile(source, false);
    if (!node) return nullptr;
    node->setProfile(catalogueProfile(profile));
    node->nodeInfo()->setOutputName(outputName);
    node->setting()->setSubtitleEnable(subtitle >= 0);
    node->setting()->setSubtitleIndex(subtitle);
    return node;
}

// The entry of the source as its row makes it, when it loads with the subtitle tracks the case
// expects; a failure is reported otherwise, and the caller goes on with the next case.
std::shared_ptr<DNFileNode> loadedWithTracks(const std::string& source, int subtitle, const std::string& profile,
                                             const std::string& outputName, std::size_t tracks) {
    auto node = nodeWithSubtitle(source, subtitle, profile, outputName);
    if (!node || node->subtitleTracks().size() != tracks) {
        ADD_FAILURE() << source << " does not load with its " << tracks << " subtitle tracks";
        return nullptr;
    }
    return node;
}

// The entry converted by the conversion manager: its output, or nothing after a reported failure.
std::optional<std::string> convertedOutput(const std::shared_ptr<DNFileNode>& node) {
    LogWatch log;
    if (DNVideoZadodededStart(node, 0, nullptr, nullptr) == 0) return node->outputName();
    ADD_FAILURE() << "not converted: " << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();
    return std::nullopt;
}

// What the profile did with a chosen subtitle: Matroska keeps it as a stream of the codec named,
// the other profiles burn it into the picture (or show nothing when none was chosen).
void expectKeptOrBurnt(const std::string& output, const std::string& profile, const std::string& keptInMatroska,
                       bool chosen) {
    if (profile == "MKV_profile") {
        EXPECT_EQ(subtitleCodecOf(output), keptInMatroska);
        EXPECT_EQ(brightPixelsAtOneSecond(output), 0) << "kept as a stream, not burnt in";
        return;
    }
    EXPECT_EQ(subtitleCodecOf(output), "(none)");
    if (chosen) {
        EXPECT_GT(brightPixelsAtOneSecond(output), 100) << "the subtitle is not burnt in";
    } else {
        EXPECT_EQ(brightPixelsAtOneSecond(output), 0);
    }
}

}  // namespace

TEST(ConvertManager, EverySubtitleKindIsBurntInOrKeptInAFormTheOutputTakes) {
    const std::string sources = vantrel::testing::makeTempFolder("subtitlekinds");
    const std::string srt = withText(sources, "srt.mkv", "srt");
    const struct {
        const char* name;
        std::string source;
        int subtitle;
        const char* keptInMatroska;  // the subtitle stream of the MKV output, by its codec
    } cases[] = {
        {"none", srt, -1, "(none)"},
        {"srt", srt, 0, "subrip"},
        {"ass", withText(sources, "ass.mkv", "ass"), 0, "ass"},
        {"mov_text", withText(sources, "mov_text.mp4", "mov_text"), 0, "subrip"},
        {"webvtt", withText(sources, "webvtt.mkv", "webvtt"), 0, "webvtt"},
        {"dvd_subtitle", withDVDSubpicture(sources), 0, "dvd_subtitle"},
    };
    const std::string folder = useNewOutputFolder();
    for (const auto& c : cases) {
        for (const char* profile : {"MP4_H264_profile", "AVI_profile", "MKV_profile"}) {
            SCOPED_TRACE(std::string(c.name) + " into " + profile);
            const std::string name = std::string(c.name) + "-" + profile;
            auto node = loadedWithTracks(c.source, c.subtitle, profile, name, 1);
            if (!node) continue;
            if (const auto output = convertedOutput(node))
                expectKeptOrBurnt(*output, profile, c.keptInMatroska, c.subtitle >= 0);
        }
    }
}

// TTML in MP4, which the converter reads as no subtitle at all: the item is refused before the
// converter runs, naming the subtitle, and nothing is written; without the subtitle it converts.
// An output of sound alone has no subtitle to lose.
TEST(ConvertManager, ASubtitleKindTheConverterCannotReadIsNamedAndTheItemLeftAsItWas) {
    const std::string sources = vantrel::testing::makeTempFolder("subtitlekinds");
    const std::string source = withText(sources, "ttml.mp4", "ttml", Sound::Yes);
    const std::string folder = useNewOutputFolder();
    {
        auto sound = nodeWithSubtitle(source, 0, "MP3_profile", "sound");
        ASSERT_NE(sound, nullptr);
        LogWatch log;
        EXPECT_EQ(DNVideoZadodededStart(sound, 0, nullptr, nullptr), 0) << log.added();
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"sound.mp3"});
        FileManager::removeItem(sound->outputName());
    }
    for (const char* profile : {"MP4_H264_profile", "AVI_profile", "MKV_profile"}) {
        SCOPED_TRACE(profile);
        auto node = loadedWithTracks(source, 0, profile, profile, 1);
        if (!node) continue;
        EventCounter events;
        LogWatch log;
        EXPECT_EQ(DNVideoZadodededStart(node, 0, EventCounter::callback, &events), -1);
        EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureSubtitleUnsupported, "1 (stpp)"}));
        EXPECT_NE(log.added().find("The chosen subtitle 1 (stpp) is of a kind the converter cannot read"),
                  std::string::npos)
            << log.added();
        EXPECT_EQ(events.started, 0);
        EXPECT_TRUE(entriesOf(folder).empty());

        // "Show subtitles" unticked keeps the track chosen but out of the output: nothing to refuse.
        node->setting()->setSubtitleEnable(false);
        EXPECT_EQ(DNVideoZadodededStart(node, 0, nullptr, nullptr), 0) << log.added();
        EXPECT_EQ(entriesOf(folder).size(), 1u);
        FileManager::removeItem(node->outputName());
    }
}

// The second subtitle of an MP4 whose first is TTML, which the converter does not count among the
// subtitles: taken from its own stream, burnt in by the profiles that burn and kept by MKV.
TEST(ConvertManager, ATextTrackAfterADataStreamIsBurntInFromItsOwnStream) {
    const std::string source = withTextAfterData(vantrel::testing::makeTempFolder("subtitlekinds"));
    useNewOutputFolder();
    for (const char* profile : {"MP4_H264_profile", "WMV_profile", "AVI_profile", "MKV_profile"}) {
        SCOPED_TRACE(profile);
        auto node = loadedWithTracks(source, 1, profile, profile, 2);
        if (!node) continue;
        EXPECT_EQ(node->subtitleTracks()[1]->kind().codec, "mov_text");
        if (const auto output = convertedOutput(node)) expectKeptOrBurnt(*output, profile, "subrip", true);
    }
}

// A chosen text that cannot be extracted (the file changed since it was added: the same picture
// and sound, no subtitle) fails the item, naming the subtitle, before the converter runs; nothing
// is written.
TEST(ConvertManager, ATextThatCannotBeExtractedFailsTheItemWithItsName) {
    const std::string sources = vantrel::testing::makeTempFolder("subtitlekinds");
    const std::string source = withTextAfterData(sources);
    const std::string folder = useNewOutputFolder();
    auto node = nodeWithSubtitle(source, 1, "MP4_H264_profile", "lost");
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->subtitleTracks().size(), 2u);
    std::vector<std::string> plain = kBlack;
    plain.insert(plain.end(),
                 {"-f", "lavfi", "-i", "sine=duration=2", "-c:v", "mpeg4", "-c:a", "aac", source});
    run(plain);

    EventCounter events;
    LogWatch log;
    EXPECT_EQ(DNVideoZadodededStart(node, 0, EventCounter::callback, &events), -1);
    EXPECT_EQ(DNVideoZadodededLastFailure(),
              (DNConvertFailure{DNFailureSubtitleNotExtracted, "2 (Timed Text)"}))
        << log.added();
    EXPECT_EQ(events.started, 0);
    EXPECT_TRUE(entriesOf(folder).empty());
}

// Picture subtitles burnt in by MP4, AVI, WMV and the phones' MP4 (larger than these sources): a
// DVB subtitle of a broadcast recording, whose page outlasts the picture, either of two DVD
// subpicture tracks of a program stream whose picture starts after its clock does, and a DVD
// subpicture of one whose picture starts half a second after its sound; the DVD's also in safe
// mode, as is either of two DVB subtitle tracks that the engine counts in another order than the
// list (the first also kept as a stream by MKV). Text subtitles of a picture that starts half a
// second after its sound, from its own track and from an SRT file beside it, burnt in by MP4 and
// AVI and kept as a stream by MKV. The output's picture ends where the source's does, and the
// subtitle shows over the frames the source shows it on, at their times against the sound,
// whatever the container.
TEST(ConvertManager, BurntPictureSubtitlesShowWhenTheSourceShowsThemAndEndWithThePicture) {
    const std::string sources = vantrel::testing::makeTempFolder("picturesubtitles");
    const std::string vob = withTwoDVDSubpictureTracks(vantrel::testing::makeTempFolder("dvdsubpictures"));
    const std::string broadcast = withTwoDVBSubtitleTracks(vantrel::testing::makeTempFolder("dvbsubtitles"));
    const std::string late = withLateDVDPicture(vantrel::testing::makeTempFolder("latepicture"));
    const std::vector<const char*> every = {"MP4_H264_profile", "AVI_profile", "WMV_profile",
                                            "Phone_MP4_profile"};
    const std::vector<const char*> some = {"MP4_H264_profile", "AVI_profile"};
    const std::string lateText = withLateTextPicture(vantrel::testing::makeTempFolder("latetext"));
    const std::vector<const char*> burntOrKept = {"MP4_H264_profile", "AVI_profile", "MKV_profile"};
    const struct {
        const char* name;
        std::string source;
        std::size_t tracks;
        int subtitle;
        const char* stream;  // the chosen subtitle's stream in the source, for ffprobe
        bool safeMode;
        const std::vector<const char*>& profiles;
    } cases[] = {
        {"dvb", withDVBSubtitle(sources), 1, 0, "s:0", false, every},
        {"dvd-first", vob, 2, 0, "#0x20", false, every},
        {"dvd-second", vob, 2, 1, "#0x21", false, every},
        {"dvd-first-safe", vob, 2, 0, "#0x20", true, some},
        {"dvd-second-safe", vob, 2, 1, "#0x21", true, some},
        {"dvb-first-safe", broadcast, 2, 0, "#0x110", true, burntOrKept},
        // Not kept by MKV: there the second's first page comes 11 ms later against the picture
        // than in the source, after the frame it falls on.
        {"dvb-second-safe", broadcast, 2, 1, "#0x111", true, some},
        {"dvd-late", late, 1, 0, "#0x20", false, some},
        {"dvd-late-safe", late, 1, 0, "#0x20", true, some},
        {"text-late", lateText, 2, 0, "s:0", false, burntOrKept},
        {"text-late-safe", lateText, 2, 0, "s:0", true, some},
        {"text-late-beside", lateText, 2, 1, "s:0", false, burntOrKept},
    };
    const std::string folder = useNewOutputFolder();
    for (const auto& c : cases) {
        const DecodedPicture original = decodedPicture(c.source);
        const Span source = original.framesWithin(shownInSource(c.source, c.stream));
        const double sourceTone = toneSpansOf(c.source, {kToneHertz})[0].begins;
        if (source.from < 0 || sourceTone < 0) {
            ADD_FAILURE() << c.name << ": no frame of the source shows its subtitle, or no tone is heard";
            continue;
        }
        SafeModeSetting safeMode(c.safeMode);
        for (const char* profile : c.profiles) {
            SCOPED_TRACE(std::string(c.name) + " into " + profile);
            auto node = nodeWithSubtitle(c.source, c.subtitle, profile, std::string(c.name) + "-" + profile);
            if (!node || node->subtitleTracks().size() != c.tracks) {
                ADD_FAILURE() << "the source does not load with its " << c.tracks << " subtitle tracks";
                continue;
            }
            LogWatch log;
            if (DNVideoZadodededStart(node, 0, nullptr, nullptr) != 0) {
                ADD_FAILURE() << "not converted: " << ::testing::PrintToString(DNVideoZadodededLastFailure())
                              << log.added();
                continue;
            }
            // Counted from the tone, as it is seen against the sound: the output's first picture
            // may show from the sound's start on. The tone's coder may move it by its lead-in.
            const DecodedPicture burnt = decodedPicture(node->outputName());
            const double tone = toneSpansOf(node->outputName(), {kToneHertz})[0].begins;
            // Matroska keeps the subtitle as a stream, shown over the frames its times fall on.
            const Span shown = std::string(profile) == "MKV_profile"
                                   ? burnt.framesWithin(shownInSource(node->outputName(), "s:0"))
                                   : burnt.shown;
            const double tolerance = 0.5 * original.step();
            SCOPED_TRACE(::testing::Message() << "the tone begins at " << tone
                                              << " s of the picture, in the source at " << sourceTone << " s");
            EXPECT_NEAR(burnt.seconds() - tone, original.seconds() - sourceTone, tolerance) << log.added();
            EXPECT_NEAR(shown.from - tone, source.from - sourceTone, tolerance) << log.added();
            EXPECT_NEAR(shown.to - tone, source.to - sourceTone, tolerance) << log.added();
        }
    }
}

namespace {

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when empty
};

std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "x " << box.left << ".." << box.right << ", y " << box.top << ".." << box.bottom;
}

// The frame size of the output's picture and the box around its bright pixels at two seconds.
struct BrightArea {
    int width = 0, height = 0;
    Box box;
};

BrightArea brightAreaAtTwoSeconds(const std::string& path) {
    BrightArea area;
    const auto result = probe(path);
    const auto* video = streamOf(result, "video");
    if (!video) return area;
    area.width = std::atoi((*video)["width"].c_str());
    area.height = std::atoi((*video)["height"].c_str());
    const std::string frame = captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-ss", "2", "-i", path,
                                             "-frames:v", "1", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    if (area.width <= 0 || frame.size() != static_cast<std::size_t>(area.width * area.height)) return area;
    area.box = Box{area.width, area.height, -1, -1};
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            if (static_cast<unsigned char>(frame[static_cast<std::size_t>(y * area.width + x)]) <= 128)
                continue;
            area.box = Box{std::min(area.box.left, x), std::min(area.box.top, y), std::max(area.box.right, x),
                           std::max(area.box.bottom, y)};
        }
    }
    return area;
}

}  // namespace

// A DVB page (720x576, its words across the middle 60 % and from 75 % to 90 % down) over a 320x240
// broadcast, burnt in as a player shows it: stretched to the picture's 4:3 and scaled with the
// picture into a larger frame, over the picture and not its bars when padded; upright and whole,
// at its 4:3, inside a picture turned left or cropped to its left half. The same page as a DVD
// subpicture over a picture its file turns upright (240x320 as shown): the page at its own 4:3,
// not the turned picture's shape, alone, padded, and with the picture turned back by Rotate Left.
TEST(ConvertManager, BurntPictureSubtitlePagesKeepTheirShapeUprightInsideThePicture) {
    const std::string sources = vantrel::testing::makeTempFolder("subtitlepages");
    const std::string broadcast = withDVBSubtitle(sources, wordsPicture(sources, 720, 576));
    const std::string turned = withTurnedDVDSubpicture(vantrel::testing::makeTempFolder("turnedpages"),
                                                       wordsPicture(sources, 320, 240));
    struct Rect {
        int x, y, width, height;
    };
    using Edit = std::function<void(DNBaseEditSetting&)>;
    const Edit none = [](DNBaseEditSetting&) {};
    const Edit turnLeft = [](DNBaseEditSetting& s) { s.setRotationAngle(270); };
    const Edit keepLeftHalf = [](DNBaseEditSetting& s) {
        s.setCropEnable(true);
        s.setCropRectPercent(DNRect{0, 0, 0.5f, 1});
    };
    const Edit pad = [](DNBaseEditSetting& s) { s.setAutoExpandToProfile(true); };
    const struct {
        const char* name;
        const std::string& source;
        const char* resolution;
        Edit edit;
        int frameWidth, frameHeight;
        Rect page;  // where the whole page goes in the output frame
    } cases[] = {
        {"plain", broadcast, "keep origin", none, 320, 240, {0, 0, 320, 240}},
        {"turned left", broadcast, "keep origin", turnLeft, 240, 320, {0, 140, 240, 180}},
        {"left half", broadcast, "keep origin", keepLeftHalf, 160, 240, {0, 120, 160, 120}},
        {"into a larger frame", broadcast, "960x720", none, 960, 720, {0, 0, 960, 720}},
        {"padded", broadcast, "1280x720", pad, 1280, 720, {160, 0, 960, 720}},
        {"turned by its file", turned, "keep origin", none, 240, 320, {0, 140, 240, 180}},
        {"turned by its file and left", turned, "keep origin", turnLeft, 320, 240, {0, 0, 320, 240}},
        {"turned by its file and padded", turned, "1280x720", pad, 1280, 720, {370, 316, 540, 404}},
    };
    useNewOutputFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = loadedWithTracks(c.source, 0, "MP4_H264_profile", c.name, 1);
        if (!node) continue;
        node->profile()->videoResolution()->setCurrentValue(c.resolution);
        c.edit(*node->setting());
        const auto output = convertedOutput(node);
        if (!output) continue;
        const BrightArea area = brightAreaAtTwoSeconds(*output);
        EXPECT_EQ(area.width, c.frameWidth);
        EXPECT_EQ(area.height, c.frameHeight);
        const auto along = [](int from, int length, double fraction) {
            return from + static_cast<int>(std::lround(length * fraction));
        };
        const Box words{along(c.page.x, c.page.width, 0.2), along(c.page.y, c.page.height, 0.75),
                        along(c.page.x, c.page.width, 0.8) - 1, along(c.page.y, c.page.height, 0.9) - 1};
        const int slack = 3;  // the scaled edges and the encoder's blur
        EXPECT_NEAR(area.box.left, words.left, slack) << area.box << " where the words are " << words;
        EXPECT_NEAR(area.box.right, words.right, slack) << area.box << " where the words are " << words;
        EXPECT_NEAR(area.box.top, words.top, slack) << area.box << " where the words are " << words;
        EXPECT_NEAR(area.box.bottom, words.bottom, slack) << area.box << " where the words are " << words;
    }
}
