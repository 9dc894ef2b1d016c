// An embedded subtitle of each kind a file may carry, chosen on its row and converted through the
// conversion manager and the engine: burnt into the picture by the profiles that burn (MP4, AVI,
// WMV), kept as a stream Matroska takes by the MKV profile, and refused with its name when the
// converter cannot read its kind or cannot extract its text.
#include <gtest/gtest.h>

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
            auto node = nodeWithSubtitle(c.source, c.subtitle, profile, name);
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->subtitleTracks().size(), 1u);
            LogWatch log;
            if (DNVideoZadodededStart(node, 0, nullptr, nullptr) != 0) {
                ADD_FAILURE() << "not converted: " << ::testing::PrintToString(DNVideoZadodededLastFailure())
                              << log.added();
                continue;
            }
            const std::string output = node->outputName();
            if (std::string(profile) == "MKV_profile") {
                EXPECT_EQ(subtitleCodecOf(output), c.keptInMatroska) << log.added();
                EXPECT_EQ(brightPixelsAtOneSecond(output), 0) << "kept as a stream, not burnt in";
            } else {
                EXPECT_EQ(subtitleCodecOf(output), "(none)");
                if (c.subtitle < 0) {
                    EXPECT_EQ(brightPixelsAtOneSecond(output), 0);
                } else {
                    EXPECT_GT(brightPixelsAtOneSecond(output), 100) << log.added();
                }
            }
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
        auto node = nodeWithSubtitle(source, 0, profile, profile);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->subtitleTracks().size(), 1u);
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
        auto node = nodeWithSubtitle(source, 1, profile, profile);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->subtitleTracks().size(), 2u);
        ASSERT_EQ(node->subtitleTracks()[1]->kind().codec, "mov_text");
        LogWatch log;
        if (DNVideoZadodededStart(node, 0, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "not converted: " << ::testing::PrintToString(DNVideoZadodededLastFailure())
                          << log.added();
            continue;
        }
        const std::string output = node->outputName();
        if (std::string(profile) == "MKV_profile") {
            EXPECT_EQ(subtitleCodecOf(output), "subrip") << log.added();
            EXPECT_EQ(brightPixelsAtOneSecond(output), 0) << "kept as a stream, not burnt in";
        } else {
            EXPECT_EQ(subtitleCodecOf(output), "(none)");
            EXPECT_GT(brightPixelsAtOneSecond(output), 100) << log.added();
        }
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
