// The facts the information window lists: trees of hand-made files and DVDs that show each rule
// (bit rates, unknown languages, chosen titles, the main title, disc subtitles only, a stream
// choice past the list), and the trees of real media compared with what ffprobe reads.
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "DVDTestSupport.h"
#include "InfoTreeSupport.h"
#include "Utilities/Utilities.h"
#include "app/mediaInfo/NXMediaInfoTree.h"
#include "model/DNDVDTExtSubtitle.h"
#include "model/DNDVDTSubtitle.h"
#include "model/DNDVDTVideo.h"
#include "model/DNDVDTitleSetting.h"
#include "model/DNFileNode.h"
#include "model/DNTAudio.h"
#include "model/DNTExtSubtitle.h"
#include "model/DNTSubtitle.h"
#include "model/DNTVideo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/Task.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

using Lines = std::vector<std::string>;

namespace {

// Checks the trees that NXMediaInfoTreeOfFile and NXMediaInfoTreeOfDVD build, by flattening them
// into lines and comparing these whole, by index, or by heading and key through value(). The first
// tests use tracks and titles made by the helpers here. The tests on real media first run the
// fixture script, then load its files and hold the tree against ffprobe or against known facts.
// The preferred interface language outlives a test, so those that change it set it back to the
// empty list, since the others expect English words.
std::shared_ptr<DNTVideo> video(int bitRate, int width, int height) {
    auto track = std::make_shared<DNTVideo>();
    track->setCodec("AVC");
    track->setBitRate(bitRate);
    track->setWidth(width);
    track->setHeight(height);
    track->setAspectRatio("16:9");
    track->setFps(29.97f);
    track->setDurationString("00:01:05");
    return track;
}

// Takes the bit rate in bits per second, as the tracks hold it: 128000 is listed as "128 Kbps". A
// rate of 0 is listed as "0 Kbps", not as unknown.
std::shared_ptr<DNTAudio> audio(const std::string& language, int channels, int bitRate) {
    auto track = std::make_shared<DNTAudio>();
    track->setCodec("AAC LC");
    track->setLanguage(language);
    track->setChannel(channels);
    track->setBitRate(bitRate);
    return track;
}

std::shared_ptr<DNTSubtitle> subtitle(const std::string& format, const std::string& language) {
    auto track = std::make_shared<DNTSubtitle>();
    track->setFormat(format);
    track->setLanguage(language);
    return track;
}

TEST(MediaInfoTree, FileListsEveryStreamWithItsFacts) {
    DNFileNode file;
    // The second video has no bit rate but still gets all five facts. Both carry the same duration
    // text, which is listed once, under General.
    file.setVideoTracks({video(1500000, 1920, 1080), video(0, 640, 360)});
    // A language of a single character, like an empty one, is listed as "Unknown", so only the
    // first of these tracks keeps its own.
    file.setAudioTracks({audio("English", 2, 128000), audio("E", 6, 0), audio("", 1, 64000)});
    // The added file is known by its path alone. Its format comes out as "SRT", and its language
    // as English in spite of the "fr" in its name.
    file.subtitleTracks() = {subtitle("SubRip", "Deutsch"), subtitle("S", ""),
                             DNTExtSubtitle::extSubtitleTrack("/films/clip.fr.srt")};
    EXPECT_EQ(infotest::lines(NXMediaInfoTreeOfFile(file)), (Lines{"General",
                                                                   "  Total Video Streams = 2",
                                                                   "  Total Audio Streams = 3",
                                                                   "  Total Subtitle Streams = 3",
                                                                   "  Duration = 00:01:05",
                                                                   "Video 1",
                                                                   "  Video Codec = AVC",
                                                                   "  Stream BitRate = 1500 Kbps",
                                                                   "  Frame Size = 1920x1080 pixels",
                                                                   "  Aspect Ratio = 16:9",
                                                                   "  Frame Rate = 29.97 fps",
                                                                   "Video 2",
                                                                   "  Video Codec = AVC",
                                                                   "  Stream BitRate = 0 Kbps",
                                                                   "  Frame Size = 640x360 pixels",
                                                                   "  Aspect Ratio = 16:9",
                                                                   "  Frame Rate = 29.97 fps",
                                                                   "Audio 1",
                                                                   "  Audio Codec = AAC LC",
                                                                   "  Channels = 2",
                                                                   "  Stream BitRate = 128 Kbps",
                                                                   "  Language = English",
                                                                   "Audio 2",
                                                                   "  Audio Codec = AAC LC",
                                                                   "  Channels = 6",
                                                                   "  Stream BitRate = 0 Kbps",
                                                                   "  Language = Unknown",
                                                                   "Audio 3",
                                                                   "  Audio Codec = AAC LC",
                                                                   "  Channels = 1",
                                                                   "  Stream BitRate = 64 Kbps",
                                                                   "  Language = Unknown",
                                                                   "Subtitle 1",
                                                                   "  Format = SubRip",
                                                                   "  Language = Deutsch",
                                                                   "Subtitle 2",
                                                                   "  Format = Unknown",
                                                                   "  Language = Unknown",
                                                                   // An added file: its given language.
                                                                   "Subtitle 3",
                                                                   "  Format = SRT",
                                                                   "  Language = English"}));

    // No video track at all still gives a tree; a two-character language in any script counts.
    DNFileNode bare;
    // The second language is one character but three bytes in UTF-8. It must come out as
    // "Unknown", which shows that the rule counts characters and not bytes.
    bare.setAudioTracks({audio("中文", 2, 0), audio("中", 2, 0)});
    // Without video the audio follows General at once: Audio 1 is at 5 with its language at 9,
    // Audio 2 at 10 with its language at 14.
    const Lines bareLines = infotest::lines(NXMediaInfoTreeOfFile(bare));
    EXPECT_EQ(bareLines[4], "  Duration = Unknown");
    EXPECT_EQ(bareLines[9], "  Language = 中文");
    EXPECT_EQ(bareLines[14], "  Language = Unknown");
}

// Frame size and aspect are listed as the viewer sees them. A quarter turn in either direction
// swaps both pairs, while a half turn leaves them as stored.
TEST(MediaInfoTree, AFrameTurnedAQuarterIsGivenAsItIsShown) {
    struct Case {
        int width, height;
        const char* aspect;
        double rotation;
        const char* size;
        const char* shownAspect;
    };
    // Turns of 90, 270 and -90 swap the sides, 0 and 180 do not. The aspect is turned as text
    // around its colon, so "2.35:1" becomes "1:2.35" with its decimals kept. Without a colon there
    // is nothing to swap, though the frame size still turns.
    const Case cases[] = {
        {1920, 1080, "16:9", 0, "1920x1080 pixels", "16:9"},
        {1920, 1080, "16:9", 90, "1080x1920 pixels", "9:16"},
        {1920, 1080, "16:9", 180, "1920x1080 pixels", "16:9"},
        {1920, 1080, "16:9", 270, "1080x1920 pixels", "9:16"},
        {1920, 1080, "16:9", -90, "1080x1920 pixels", "9:16"},
        {1998, 850, "2.35:1", 90, "850x1998 pixels", "1:2.35"},
        // An aspect that is no pair of sides is given as read.
        {640, 480, "1.333", 90, "480x640 pixels", "1.333"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{}x{} turned {}", c.width, c.height, c.rotation));
        auto track = video(1500000, c.width, c.height);
        // Replaces the 16:9 that the helper gives each track.
        track->setAspectRatio(c.aspect);
        track->setRotation(c.rotation);
        DNFileNode file;
        file.setVideoTracks({track});
        const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(file));
        // In a file with one video its frame size is at index 8 and its aspect at 9, after
        // General's five lines, the heading, the codec and the bit rate.
        EXPECT_EQ(lines[8], std::string("  Frame Size = ") + c.size);
        EXPECT_EQ(lines[9], std::string("  Aspect Ratio = ") + c.shownAspect);
    }
}

// The words the tree adds to what the file says, and the numbers with decimals, are in the
// interface language.
TEST(MediaInfoTree, ItsOwnWordsAreInTheInterfaceLanguage) {
    // The file is made once, before the loop chooses a language. The words and the decimal sign
    // can therefore change only when the tree is built, not when the tracks are filled.
    DNFileNode file;
    auto wide = video(1500000, 1920, 800);
    wide->setAspectRatio("2.40:1");
    file.setVideoTracks({wide});
    file.setAudioTracks({audio("", 2, 128000)});
    // German and French write the decimals with a comma, in the aspect as in the frame rate, while
    // Japanese keeps the point. Whole numbers such as 1920x800 stay the same in all four.
    const struct {
        const char* language;
        const char* frameSize;
        const char* aspect;
        const char* rate;
        const char* language_;
    } cases[] = {{"en", "  Frame Size = 1920x800 pixels", "2.40:1", "29.97 fps", "  Language = Unknown"},
                 {"de", "  Bildgröße = 1920x800 Pixel", "2,40:1", "29,97 fps", "  Sprache = Unbekannt"},
                 {"fr", "  Taille d'image = 1920x800 pixels", "2,40:1", "29,97 fps", "  Langue = Inconnu"},
                 {"ja", "  フレームサイズ = 1920x800 ピクセル", "2.40:1", "29.97 fps", "  言語 = 不明"}};
    // The keys are translated as well, so the value is taken from behind the first " = ", which is
    // three characters long, whatever the key says.
    const auto valueOf = [](const std::string& line) { return line.substr(line.find(" = ") + 3); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The language has to be set before the tree is built, because the lines already hold
        // finished text.
        platform::LocalizedStrings::setPreferredLanguages({c.language});
        const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(file));
        ASSERT_GE(lines.size(), 11u);
        EXPECT_EQ(lines[8], c.frameSize);
        EXPECT_EQ(valueOf(lines[9]), c.aspect);
        EXPECT_EQ(valueOf(lines[10]), c.rate);
        // The file has no subtitles, so the last line is the language of its only audio track.
        EXPECT_EQ(lines.back(), c.language_);
    }
    // Goes back to no stated preference; without this, later tests would meet Japanese words.
    platform::LocalizedStrings::setPreferredLanguages({});
}

// Puts the titles on a disc with a fixed source path, which the tree lists as its first general
// fact.
std::shared_ptr<DNDVDNode> disc(const std::vector<std::shared_ptr<DNDVDTitle>>& titles) {
    auto node = dvd_testing::makeNode(titles);
    node->setSourceInfo(NXDVDSourceInfo::sourceInfoWithPath("/media/discs/HOLIDAY"));
    return node;
}

std::shared_ptr<DNDVDTitle> title(int index, bool selected, bool main = false) {
    auto t = dvd_testing::makeTitle(index, 3725, {720, 576}, {{"English", "ac3", 6}, {"?", "mp2", 2}},
                                    {"French", "??"});
    t->videoTracks()[0]->setVideoCodec("mpeg2");
    // Being chosen decides whether the title is listed at all. Being the main title only sets the
    // number under General, and the two do not depend on each other.
    t->setIsSelected(selected);
    t->setIsMainTitle(main);
    return t;
}

TEST(MediaInfoTree, DVDListsTheChosenTitlesAfterItsGeneralFacts) {
    // With no main title marked the number falls back to 1. With titles 2 and 3 both marked it is
    // 3. In the second case title 2 is named as the main title although it is not chosen and so
    // not listed.
    const struct {
        const char* what;
        std::vector<bool> selected;
        std::vector<bool> main;
        Lines topLevel;
        std::string mainTitleLine;
    } cases[] = {
        {"titles 1 and 3 chosen, none main",
         {true, false, true},
         {false, false, false},
         {"General", "Title 1", "Title 3"},
         "  MainTitle = 1"},
        {"none chosen", {false, false, false}, {false, true, false}, {"General"}, "  MainTitle = 2"},
        {"the last main title wins",
         {false, true, false},
         {false, true, true},
         {"General", "Title 2"},
         "  MainTitle = 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<DNDVDTitle>> titles;
        for (int i = 0; i < 3; ++i) titles.push_back(title(i, c.selected[i], c.main[i]));
        const auto tree = NXMediaInfoTreeOfDVD(*disc(titles));
        Lines top;
        // Only the headings at the top are compared here; the facts below them would hide which
        // titles were taken.
        for (const auto& node : tree) top.push_back(node->key());
        EXPECT_EQ(top, c.topLevel);
        const Lines all = infotest::lines(tree);
        // The first four lines are General and its facts, the same whatever is chosen: all 3
        // titles are counted even when none is listed.
        EXPECT_EQ(Lines(all.begin(), all.begin() + 4),
                  (Lines{"General", "  Source = /media/discs/HOLIDAY", "  Titles = 3", c.mainTitleLine}));
    }
}

// A title's streams are numbered by kind from 1, while the Index of a subtitle counts from 0. The
// subtitle file added to the title must leave no trace in the list.
TEST(MediaInfoTree, DVDTitleShowsItsStreamsAndOnlyTheDiscSubtitles) {
    auto chosen = title(0, true);
    const std::string extra = vantrel::testing::makeTempFolder("subtitles") + "/extra.srt";
    // The file holds one complete cue, so that it can be read as a real subtitle file.
    vantrel::testing::writeFile(extra, "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    // This makes a third subtitle on the title, yet the expected lines end with the second, the
    // last one from the disc.
    chosen->subtitleTracks().push_back(DNDVDTExtSubtitle::dvdExtraSubtitleWithFile(extra));
    EXPECT_EQ(infotest::lines(NXMediaInfoTreeOfDVD(*disc({chosen}))),
              (Lines{"General",
                     "  Source = /media/discs/HOLIDAY",
                     "  Titles = 1",
                     "  MainTitle = 1",
                     "Title 1",
                     "  Codec = mpeg2",
                     "  Resolution = 720x576",
                     "  Duration = 01:02:05",
                     "  Audio 1",
                     "    Codec = ac3",
                     "    Channels = 6",
                     "    Language = English",
                     "  Audio 2",
                     "    Codec = mp2",
                     "    Channels = 2",
                     "    Language = Unknown",
                     "  Subtitle 1",
                     "    Index = 0",
                     "    Language = French",
                     "  Subtitle 2",
                     "    Index = 1",
                     "    Language = ??"}));

    // A stream choice past the title's list reads nothing of it.
    for (int index : {1, 7, -2}) {
        // The title has one video track, so 0 is the only index that fits. 1 is just past the
        // list, 7 far past it and -2 before its start.
        chosen->setting()->setVideoIndex(index);
        const Lines lines = infotest::lines(NXMediaInfoTreeOfDVD(*disc({chosen})));
        // The title and its other streams are still listed, so codec and resolution keep their
        // places at 5 and 6 and say "Unknown".
        EXPECT_EQ(lines[5], "  Codec = Unknown") << index;
        EXPECT_EQ(lines[6], "  Resolution = Unknown") << index;
    }
}

// What ffprobe says of one stream entry: "key=value" lines between [STREAM] and [/STREAM].
std::vector<std::map<std::string, std::string>> probeStreams(const std::string& path) {
    std::string output;
    // nw=0 keeps the marks around each stream, and the keys stay in front of the values. Tags get
    // a prefix of their own, so the language is found under "TAG:language".
    EXPECT_EQ(
        platform::Task::run("/usr/bin/ffprobe",
                            {"-v", "error", "-show_entries",
                             "stream=codec_type,width,height,avg_frame_rate,channels:stream_tags=language",
                             "-of", "default=nw=0", path},
                            &output),
        0);
    std::vector<std::map<std::string, std::string>> streams;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // Each opening mark starts a new map, and the lines after it go into the last one. The
        // marks hold no equals sign and are not stored, nor is anything that comes before the
        // first stream.
        if (line == "[STREAM]") streams.emplace_back();
        // Split at the first equals sign, so a value may contain more of them.
        const auto equals = line.find('=');
        if (equals != std::string::npos && !streams.empty())
            streams.back()[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return streams;
}

// Finds one fact under one heading. A line without two leading blanks is a heading and opens or
// closes the section, so the same key under another stream is not taken. Only facts directly below
// the heading are found, since the key must follow exactly two blanks.
std::string value(const Lines& lines, const std::string& heading, const std::string& key) {
    bool inside = false;
    for (const auto& line : lines) {
        if (line.rfind("  ", 0) != 0) inside = line == heading;
        // The 5 covers the two blanks before the key and the " = " after it: for "Channels" the
        // value of "  Channels = 2" starts at 8 + 5 = 13.
        if (inside && line.rfind("  " + key + " = ", 0) == 0) return line.substr(key.size() + 5);
    }
    // Lets a failed comparison show that the line was not there, rather than an empty value.
    return "(missing)";
}

TEST(MediaInfoTree, RealFileAgreesWithFfprobe) {
    // The quotes keep paths with blanks in one piece for the shell. The script is run by each test
    // that needs its media, so none relies on another having run before.
    const std::string command =
        std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + MEDIA_INFO_FIXTURE_DIR + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string path = std::string(MEDIA_INFO_FIXTURE_DIR) + "/two-audio.mkv";
    auto file = DNFileNode::fileNodeWithFile(path, false);
    ASSERT_TRUE(file);
    const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(*file));
    const auto streams = probeStreams(path);
    // One counter for each kind, raised before it is used, because the headings count from 1
    // within their kind and not over all streams.
    int videos = 0, audios = 0, subtitles = 0;
    for (const auto& stream : streams) {
        const std::string type = stream.at("codec_type");
        if (type == "video") {
            const std::string heading = "Video " + std::to_string(++videos);
            EXPECT_EQ(value(lines, heading, "Frame Size"),
                      stream.at("width") + "x" + stream.at("height") + " pixels");
            // ffprobe gives the rate as a fraction: 30000/1001 divides to 29.97, in the two
            // decimals the window shows.
            const std::string rate = stream.at("avg_frame_rate");
            const double fps =
                std::stod(rate.substr(0, rate.find('/'))) / std::stod(rate.substr(rate.find('/') + 1));
            EXPECT_EQ(value(lines, heading, "Frame Rate"), fmt::format("{:.2f} fps", fps));
        } else if (type == "audio") {
            const std::string heading = "Audio " + std::to_string(++audios);
            EXPECT_EQ(value(lines, heading, "Channels"), stream.at("channels"));
            EXPECT_NE(value(lines, heading, "Language"), "Unknown") << stream.at("TAG:language");
        } else if (type == "subtitle") {
            EXPECT_NE(value(lines, "Subtitle " + std::to_string(++subtitles), "Language"), "Unknown");
        }
    }
    EXPECT_EQ(value(lines, "General", "Total Video Streams"), std::to_string(videos));
    EXPECT_EQ(value(lines, "General", "Total Audio Streams"), std::to_string(audios));
    EXPECT_EQ(value(lines, "General", "Total Subtitle Streams"), std::to_string(subtitles));
    // The fixture's own counts are fixed here. Without this, a probe and a tree that both lacked a
    // stream would still agree.
    EXPECT_EQ((std::vector<int>{videos, audios, subtitles}), (std::vector<int>{1, 2, 1}));
    // The duration is the media library's text of the video stream ("2 s 0 ms"); the container
    // runs on a few milliseconds with the sound.
    std::string seconds;
    ASSERT_EQ(
        platform::Task::run(
            "/usr/bin/ffprobe",
            {"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", path}, &seconds),
        0);
    int shownSeconds = 0, shownMilliseconds = 0;
    const std::string shown = value(lines, "General", "Duration");
    // Both numbers must be read, which also checks the form of the text before the times are
    // compared.
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d s %d ms", &shownSeconds, &shownMilliseconds), 2) << shown;
    // The text "2 s 0 ms" becomes 2.0; a tenth of a second is left for the sound that runs on.
    EXPECT_NEAR(shownSeconds + shownMilliseconds / 1000.0, std::stod(seconds), 0.1);
}

// The languages of a real file's streams (tagged "eng", "fre" and "ger"), of a subtitle file given
// German and of a disc's streams, in the interface's language: one name for one language.
TEST(MediaInfoTree, LanguagesAreNamedInTheInterfaceLanguageWhateverTheTrack) {
    const std::string command =
        std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + MEDIA_INFO_FIXTURE_DIR + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto file = DNFileNode::fileNodeWithFile(std::string(MEDIA_INFO_FIXTURE_DIR) + "/two-audio.mkv", false);
    ASSERT_TRUE(file);
    const std::string extra = vantrel::testing::makeTempFolder("subtitles") + "/words.srt";
    vantrel::testing::writeFile(extra, "1\n00:00:00,500 --> 00:00:01,500\nHallo\n\n");
    // The added file comes after the file's own subtitle and so is listed as Subtitle 2.
    file->subtitleTracks().push_back(DNTExtSubtitle::extSubtitleTrack(extra));
    file->setExtraSubtitleLanguage("de");
    // Japanese sound, Chinese, Dutch, Czech and Polish subtitles: beyond the subtitle-file list.
    const auto more = DNFileNode::fileNodeWithFile(std::string(MEDIA_INFO_FIXTURE_DIR) + "/more-languages.mkv", false);
    ASSERT_TRUE(more);
    const auto dvd = disc({title(0, true)});  // sound in English, subtitles in French
    // Each row names the same languages in another interface language. The files and the disc are
    // loaded once, before the loop, so the names must be found when the tree is built.
    const struct {
        const char* interface;
        const char* english;
        const char* french;
        const char* german;
        Lines more;  // the other file's sound and subtitles
    } cases[] = {{"en", "English", "French", "German", {"Japanese", "Chinese", "Dutch", "Czech", "Polish"}},
                 {"de", "Englisch", "Französisch", "Deutsch",
                  {"Japanisch", "Chinesisch", "Niederländisch", "Tschechisch", "Polnisch"}},
                 {"fr", "Anglais", "Français", "Allemand", {"Japonais", "Chinois", "Néerlandais", "Tchèque", "Polonais"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interface);
        platform::LocalizedStrings::setPreferredLanguages({c.interface});
        // Heading and key are translated too, so both are looked up in the language now set. The
        // number is filled into the translated heading, as the tree does for "Audio %d".
        const auto languageOf = [&](const Lines& lines, const char* heading, int n) {
            return value(lines, DNFilledFormat(platform::localizedString(heading), {std::to_string(n)}),
                         platform::localizedString("Language"));
        };
        const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(*file));
        // The last two are the subtitle tagged in the file and the one given "de" by hand: both
        // must come out under the same German name.
        EXPECT_EQ((Lines{languageOf(lines, "Audio %d", 1), languageOf(lines, "Audio %d", 2),
                         languageOf(lines, "Subtitle %d", 1), languageOf(lines, "Subtitle %d", 2)}),
                  (Lines{c.english, c.french, c.german, c.german}));
        const Lines moreLines = infotest::lines(NXMediaInfoTreeOfFile(*more));
        EXPECT_EQ((Lines{languageOf(moreLines, "Audio %d", 1), languageOf(moreLines, "Subtitle %d", 1),
                         languageOf(moreLines, "Subtitle %d", 2), languageOf(moreLines, "Subtitle %d", 3),
                         languageOf(moreLines, "Subtitle %d", 4)}),
                  c.more);
        const Lines discLines = infotest::lines(NXMediaInfoTreeOfDVD(*dvd));
        // A disc's stream facts lie one level deeper than a file's, with four blanks, where
        // value() does not look. Whole lines are searched for instead.
        const auto said = [&](const std::string& fact) {
            return std::find(discLines.begin(), discLines.end(), "    Language = " + fact) != discLines.end();
        };
        EXPECT_TRUE(said(c.english)) << "the disc's sound";
        EXPECT_TRUE(said(c.french)) << "the disc's subtitle";
    }
    // Leaves no interface language behind for the tests that follow.
    platform::LocalizedStrings::setPreferredLanguages({});
}

// Bytes of a file's first picture, from the sizes of its packets.
double pictureBytes(const std::string& path) {
    std::string packets;
    // Asks for the packets of the first video stream only. The csv form with p=0 leaves off the
    // section name, so each line starts with a bare number of bytes.
    EXPECT_EQ(platform::Task::run("/usr/bin/ffprobe",
                                  {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size", "-of",
                                   "csv=p=0", path},
                                  &packets),
              0);
    double bytes = 0;
    std::istringstream in(packets);
    // atof reads the number at the start of the line and ignores what follows, and a line without
    // a number adds 0.
    for (std::string line; std::getline(in, line);) bytes += std::atof(line.c_str());
    return bytes;
}

// Recordings whose container records no length: the information window gives the length their
// row shows, measured from the packets, and a picture rate from the file's size over it, at least
// the picture's own and at most the whole file's.
TEST(MediaInfoTree, RealFileMeasuredFromItsPacketsGivesTheLengthItsRowShows) {
    const std::string command =
        std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + MEDIA_INFO_FIXTURE_DIR + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"vp9-opus-live.webm", "h264-aac-live.mkv", "h264-raw.h264"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(MEDIA_INFO_FIXTURE_DIR) + "/" + name;
        auto file = DNFileNode::fileNodeWithFile(path, false);
        // A file that does not load is counted as a failure and passed over, so the remaining
        // names are still tried.
        if (!file || file->videoTracks().empty()) {
            ADD_FAILURE() << "not loaded";
            continue;
        }
        const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(*file));
        int shownSeconds = 0, shownMilliseconds = 0;
        const std::string shown = value(lines, "General", "Duration");
        if (std::sscanf(shown.c_str(), "%d s %d ms", &shownSeconds, &shownMilliseconds) == 2) {
            // Two limits: the length must lie within 0.05 s of the fixture's 2 s, and within a
            // millisecond of the track's own duration.
            EXPECT_NEAR(shownSeconds + shownMilliseconds / 1000.0, 2, 0.05) << shown;
            // The row shows the picture's length.
            EXPECT_NEAR(shownSeconds + shownMilliseconds / 1000.0, file->videoTracks().front()->duration(), 0.001)
                << shown;
        } else {
            ADD_FAILURE() << "Duration " << shown;
        }
        // Over the 2 s the fixture lasts.
        const double pictureKbps = pictureBytes(path) * 8 / 2 / 1000;
        // The upper bound takes the whole file over the same 2 seconds, with sound and container
        // included.
        const double fileKbps = static_cast<double>(std::filesystem::file_size(path)) * 8 / 2 / 1000;
        int kbps = 0;
        const std::string rate = value(lines, "Video 1", "Stream BitRate");
        EXPECT_EQ(std::sscanf(rate.c_str(), "%d Kbps", &kbps), 1) << rate;
        // The window shows whole Kbps, so the bounds are widened to whole numbers: 812.4 and 901.2
        // would accept 812 to 902.
        EXPECT_GE(kbps, std::floor(pictureKbps)) << rate;
        EXPECT_LE(kbps, std::ceil(fileKbps)) << rate;
    }
}

// A phone clip shot upright, read from the file: given as the list's row gives it, as it shows.
TEST(MediaInfoTree, RealPortraitClipIsGivenUpright) {
    const std::string command =
        std::string("'") + MODEL_FIXTURE_SCRIPT + "' '" + MEDIA_INFO_FIXTURE_DIR + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto file = DNFileNode::fileNodeWithFile(std::string(MEDIA_INFO_FIXTURE_DIR) + "/portrait.mp4", false);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->videoTracks().size(), 1u);
    // 90 and 270 both leave 90 here, so either quarter turn will do. Without a turn in the file
    // the sizes below would prove nothing about turning.
    EXPECT_EQ(file->videoTracks()[0]->rotation() % 180, 90);
    const Lines lines = infotest::lines(NXMediaInfoTreeOfFile(*file));
    // The picture is 192x108 before the turn, and its aspect is turned with it from 16:9 to 9:16.
    EXPECT_EQ(value(lines, "Video 1", "Frame Size"), "108x192 pixels");
    EXPECT_EQ(value(lines, "Video 1", "Aspect Ratio"), "9:16");
}

}  // namespace
