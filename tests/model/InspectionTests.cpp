/*
 * Checks how a media file becomes a file node, from the parsing of single texts up to whole files
 * read through the media-information library and compared with the engine's stream counts. Fixture
 * files show the usual path, while a scripted library supplies facts that are hard to find in a
 * real file. Other tests cover failures: unreadable files, broken libraries and openings that
 * would block for ever. Several tests change process-wide state, such as the locale, the time
 * limits, the thumbnail queue or the recorded profile, and must put it back.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "ModelTestSupport.h"
#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNGeneralEngineMediaInfo.h"
#include "model/DNParseMediaInfo.h"
#include "model/MediaInfo.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

namespace {

using model_testing::media;
using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

TEST(MediaInfoParsingTest, IntegersComeFromTheFirstRunOfDigits) {
    // Digits after the first run are ignored, so 4113-224 gives 4113 and "1 920" gives 1. A digit
    // that follows 127 other characters is not found and gives 0, and 99999999999 is held to the
    // largest 32-bit value, 2147483647.
    struct Case {
        std::string text;
        std::int32_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"4113", 4113},
        {"4113-224", 4113},
        {"4113 (0x1011)", 4113},
        {"1 920", 1},
        {"ID 7", 7},
        {std::string(127, 'x') + "5", 0},
        {"99999999999", 2147483647},
    };
    for (const auto& c : cases) EXPECT_EQ(DNParseMediaInfoInteger(c.text), c.value) << c.text;
}

// An empty text counts as 0, but a sign, a space, a second point or a unit raises an exception.
TEST(MediaInfoParsingTest, DecimalsArePlainNumbersOrRaise) {
    EXPECT_FLOAT_EQ(DNParseMediaInfoFloat(""), 0);
    EXPECT_FLOAT_EQ(DNParseMediaInfoFloat("2000"), 2000);
    EXPECT_FLOAT_EQ(DNParseMediaInfoFloat("2000.000000"), 2000);
    EXPECT_FLOAT_EQ(DNParseMediaInfoFloat("29.970"), 29.97f);
    for (const char* text : {" 1", "-1", "1.2.3", "1 / 2", "25.000 fps"}) {
        try {
            DNParseMediaInfoFloat(text);
            // Reaching this line means that the text was accepted; the failure is noted and the
            // loop goes on to the other texts.
            ADD_FAILURE() << "no exception for " << text;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.name(), "NSException");
            EXPECT_EQ(e.reason(), std::string("convert ") + text + " to float value failed...");
        }
    }
}

TEST(MediaInfoParsingTest, DisplayAspectSplitsAtTheColonAndMalformedTextsAreUnknown) {
    // A number without a colon is read as a ratio to 1, so 1.778 gives 1.778:1. A second colon, a
    // zero height or a part that is no number makes the aspect unknown, and the pair then reads
    // 0:1.
    struct Case {
        const char* text;
        bool known;
        float width;
        float height;
    } cases[] = {
        {"2.35:1", true, 2.35f, 1}, {"1.778", true, 1.778f, 1}, {"16:9", true, 16, 9}, {"", false, 0, 1},
        {"4:3:2", false, 0, 1},     {"wide", false, 0, 1},      {"16:0", false, 0, 1}, {"16:x", false, 0, 1},
    };
    for (const auto& c : cases) {
        DNAspectPair pair;
        EXPECT_EQ(DNParseDisplayAspect(c.text, &pair), c.known) << c.text;
        EXPECT_FLOAT_EQ(pair.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(pair.height, c.height) << c.text;
    }
}

struct ExpectedAudio {
    std::string codec;
    std::string language;
    std::int32_t channels;
    std::int32_t aid;
};

// The numbers follow the container: the fixtures' video id is 1 in Matroska and MPEG-4, 0 in AVI,
// 256 in a transport stream and -1 for a raw stream, which has none.
struct ExpectedFile {
    std::string name;
    std::string format;
    std::string videoCodec;
    std::int32_t vid;
    std::vector<ExpectedAudio> audio;
    std::vector<std::string> subtitleLanguages;
    std::optional<float> fps = 25;  // none: not checked
};

TEST(InspectionTest, FixturesGiveNodesWithTheirTracks) {
    const ExpectedFile files[] = {
        {"h264-aac.mp4", "MPEG-4", "AVC", 1, {{"AAC LC", "", 2, 2}}, {}},
        {"two-audio.mkv",
         "Matroska",
         "AVC",
         1,
         {{"AAC LC", "English", 2, 2}, {"AC3", "French", 6, 3}},
         {"German"}},
        {"mpeg4-mp3.avi", "AVI", "MPEG-4 Visual", 0, {{"MP3", "", 2, 1}}, {}},
        {"mpegts.ts", "MPEG-TS", "MPEG-2 Video", 256, {{"MP2", "", 2, 257}}, {}},
        // The library reads no rate from H.264 in a transport stream: the engine's is taken.
        {"h264-aac.ts", "MPEG-TS", "AVC", 256, {{"AAC LC", "", 2, 257}}, {}},
        // A second twice over, joined end to end and with the clock 30 s ahead at 1 s: the library
        // times them from their first timestamp to their last, the engine as they play.
        {"mpegts-joined.ts", "MPEG-TS", "MPEG-2 Video", 256, {{"MP2", "", 2, 257}}, {}},
        {"mpegts-signal-lost.ts", "MPEG-TS", "MPEG-2 Video", 256, {{"MP2", "", 2, 257}}, {}},
        {"Ünïcödé 视频.mp4", "MPEG-4", "AVC", 1, {{"AAC LC", "", 2, 2}}, {}},
        // Written as they go, their containers record no length: the engine measures it.
        {"vp9-opus-live.webm", "WebM", "V_VP9", 1, {{"Opus", "", 2, 2}}, {}},
        {"h264-aac-live.mkv", "Matroska", "AVC", 1, {{"AAC LC", "", 2, 2}}, {}},
        // The library reads a raw stream's field rate as its frame rate.
        {"h264-raw.h264", "AVC", "AVC", -1, {}, {}, std::nullopt},
    };
    for (const auto& expected : files) {
        SCOPED_TRACE(expected.name);
        // The false keeps the file out of the thumbnail queue, which these tests do not need.
        auto node = DNFileNode::fileNodeWithFile(media(expected.name), false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->path(), media(expected.name));
        EXPECT_EQ(node->fileFormat(), expected.format);
        ASSERT_EQ(node->videoTracks().size(), 1u);
        const DNTVideo& video = *node->videoTracks()[0];
        EXPECT_EQ(video.width(), 160);
        EXPECT_EQ(video.height(), 120);
        // A row without a rate skips this check, as the raw stream does.
        if (expected.fps) {
            EXPECT_FLOAT_EQ(video.fps(), *expected.fps);
        }
        // Two seconds of frames, in whatever container, as the row shows the length, and the
        // file's clock that a trim is placed on.
        EXPECT_EQ(DNShownSecondsOfLength(video.duration()), 2) << video.duration();
        // The shown length is in whole seconds, so this bound catches a length that is too long
        // yet still shows as 2. A joined file timed from its clock, which jumps 30 s ahead, would
        // fail here.
        EXPECT_LT(video.duration(), 2.2f);
        EXPECT_NEAR(node->lengthSeconds(), 2.0, 0.05);
        EXPECT_EQ(video.codec(), expected.videoCodec);
        EXPECT_EQ(video.vid(), expected.vid);
        // 160x120 reduces to 4:3, given both as text and as two numbers.
        EXPECT_EQ(video.aspectRatio(), "4:3");
        EXPECT_FLOAT_EQ(video.aw(), 4);
        EXPECT_FLOAT_EQ(video.ah(), 3);
        ASSERT_EQ(node->audioTracks().size(), expected.audio.size());
        for (std::size_t i = 0; i < expected.audio.size(); ++i) {
            const DNTAudio& audio = *node->audioTracks()[i];
            EXPECT_EQ(audio.codec(), expected.audio[i].codec);
            EXPECT_EQ(audio.language(), expected.audio[i].language);
            EXPECT_EQ(audio.channel(), expected.audio[i].channels);
            EXPECT_EQ(audio.aid(), expected.audio[i].aid);
            EXPECT_EQ(audio.samplingRate(), 48000);
            EXPECT_EQ(audio.duration(), 2.0f);
        }
        // The count is asserted first, because the loop indexes the node's tracks by the expected
        // list.
        ASSERT_EQ(node->subtitleTracks().size(), expected.subtitleLanguages.size());
        for (std::size_t i = 0; i < expected.subtitleLanguages.size(); ++i) {
            EXPECT_EQ(node->subtitleTracks()[i]->language(), expected.subtitleLanguages[i]);
            EXPECT_TRUE(node->subtitleTracks()[i]->isTextformat());
        }
        // The general engine in the bundle counts the same streams.
        EXPECT_TRUE(node->sameStreams());
    }
}

TEST(InspectionTest, EmbeddedTagsAndTheEnglishTrackAreTakenFromTheFile) {
    auto mp4 = DNFileNode::fileNodeWithFile(media("h264-aac.mp4"), false);
    ASSERT_NE(mp4, nullptr);
    EXPECT_EQ(mp4->movie(), "Harbour at dawn");
    EXPECT_EQ(mp4->nodeInfo()->displayName(), "Harbour at dawn");
    // The embedded title becomes the display name, but the output name still comes from the file.
    EXPECT_EQ(mp4->nodeInfo()->outputName(), "h264-aac");
    EXPECT_EQ(mp4->nodeInfo()->comments(), "made for the tests");

    auto mkv = DNFileNode::fileNodeWithFile(media("two-audio.mkv"), false);
    ASSERT_NE(mkv, nullptr);
    EXPECT_EQ(mkv->setting()->audioIndex(), 0);
    EXPECT_EQ(mkv->setting()->subtitleIndex(), -1);
    // The last player argument is the chosen track's index in the list; its id in this Matroska
    // file is 2.
    EXPECT_EQ(mkv->NXQVPlayerPlaybackParameters().back(), "0");
    EXPECT_TRUE(DNIsMatroskaFile(mkv.get()));
}

TEST(InspectionTest, NamesOutsideAsciiOpenWhateverTheProcessLocale) {
    // setlocale returns a pointer into storage that its next call may overwrite, so the name is
    // copied before the locale changes.
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "C");
    auto node = DNFileNode::fileNodeWithFile(media("Ünïcödé 视频.mp4"), false);
    // The locale goes back before the ASSERT, whose early return would otherwise leave the process
    // in the C locale.
    std::setlocale(LC_CTYPE, saved.c_str());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->nodeInfo()->outputName(), "Ünïcödé 视频");
}

TEST(InspectionTest, FilesWithoutVideoOrThatCannotBeReadGiveNoNode) {
    // These three are an empty file, one cut short and one that holds sound but no video; the
    // answer is a null node rather than an exception.
    for (const char* name : {"empty.mp4", "truncated.mp4", "sound-only.mp3"}) {
        EXPECT_EQ(DNFileNode::fileNodeWithFile(media(name), false), nullptr) << name;
    }
    // The name ends in mp4 but the content is plain text, so the extension alone must not be
    // enough.
    std::string text = writeFile(makeTempFolder("notes") + "/notes.mp4", "not a movie at all\n");
    EXPECT_EQ(DNFileNode::fileNodeWithFile(text, false), nullptr);
    EXPECT_EQ(DNFileNode::fileNodeWithFile(makeTempFolder("gone") + "/missing.mkv", false), nullptr);
}

TEST(InspectionTest, ALibraryThatCannotBeLoadedRefusesFilesWithAReason) {
    std::string folder = makeTempFolder("broken");
    // One location has no file at all, the other a file that is no library, so loading fails in
    // two ways.
    for (const std::string& location :
         {folder + "/missing/libmediainfo.so.0", writeFile(folder + "/libmediainfo.so.0", "not a library")}) {
        MediaInfoLibrary library(location);
        EXPECT_FALSE(library.isLoaded());
        EXPECT_FALSE(library.loadError().empty());
        // The refusal has to pass through each layer: the library is not loaded, a reader made
        // from it is invalid and cannot open, and the node does not load.
        MediaInfo info(library);
        EXPECT_FALSE(info.isValid());
        EXPECT_FALSE(info.open(media("h264-aac.mp4")));
        auto node = std::make_shared<DNFileNode>();
        EXPECT_FALSE(node->loadMediaFile(media("h264-aac.mp4"), library, nullptr));
    }
    // The failures above belong to their own library objects and must not affect the shared one.
    EXPECT_TRUE(MediaInfoLibrary::shared().isLoaded()) << MediaInfoLibrary::shared().loadError();
}

// The tracks a scripted file gives, one line a track ("video vid WxH fps bitRate codec aspect aw:ah
// durationString", "audio aid codec bitRate durationString", "text sid 'format'"); "refused" when
// the file does not load, "raises" and the reason when a number cannot be read.
std::vector<std::string> inspectScript(const MediaInfoLibrary& library, const std::string& script) {
    // The script becomes the content of the media file itself, so the library given here must be
    // one that takes its facts from that text.
    const std::string path = writeFile(makeTempFolder("scripted") + "/clip.mkv", script);
    auto node = std::make_shared<DNFileNode>();
    try {
        // Without an engine there is nothing to compare the stream counts with, so the result
        // depends on the library's facts alone.
        if (!node->loadMediaFile(path, library, nullptr)) return {"refused"};
    } catch (const platform::Exception& e) {
        // The exception becomes a line of its own, so a row can expect it just like a list of
        // tracks.
        return {"raises " + e.reason()};
    }
    std::vector<std::string> lines;
    for (const auto& v : node->videoTracks()) {
        std::ostringstream line;
        line << "video " << v->vid() << " " << v->width() << "x" << v->height() << " " << v->fps() << " "
             << v->bitRate() << " " << v->codec() << " " << v->aspectRatio() << " " << v->aw() << ":"
             << v->ah() << " " << v->durationString();
        lines.push_back(line.str());
    }
    for (const auto& a : node->audioTracks()) {
        std::ostringstream line;
        line << "audio " << a->aid() << " " << a->codec() << " " << a->bitRate() << " "
             << a->durationString();
        lines.push_back(line.str());
    }
    for (const auto& t : node->subtitleTracks()) {
        std::ostringstream line;
        line << "text " << t->sid() << " '" << t->format() << "'";
        lines.push_back(line.str());
    }
    return lines;
}

TEST(InspectionTest, StreamFactsFollowTheInspectionRules) {
    MediaInfoLibrary scripted(MODEL_SCRIPTED_MEDIAINFO);
    ASSERT_TRUE(scripted.isLoaded()) << scripted.loadError();
    // The smallest set of facts that makes a video stream count; rows that test something else
    // build on it.
    const std::string picture = "Video 0 Width=320\nVideo 0 Height=240\nVideo 0 FrameRate=25\n";
    // Width, height and frame rate are all zero, which marks a stream to be dropped.
    const std::string emptyPicture = "Video 0 Width=0\nVideo 0 Height=0\nVideo 0 FrameRate=0\n";
    // Absent facts have fixed replacements: id -1, codec undef, aspect 1:1 with the pair 0:1 and
    // duration 0, while a subtitle gets id 0 and a blank format. Codec texts are turned into short
    // names, so MPA1L3 becomes MP3 and 161 becomes WMA. A file needs a video stream to load, but
    // that stream may itself be dropped, which leaves a node with sound tracks alone.
    struct Row {
        const char* name;
        std::string script;
        std::vector<std::string> tracks;
    } rows[] = {
        {"every fact given",
         "Video 0 ID=4113 (0x1011)\nVideo 0 Width=1920\nVideo 0 Height=1080\nVideo 0 FrameRate=29.970\n"
         "Video 0 BitRate=8000000\nVideo 0 Codec/String=AVC\nVideo 0 DisplayAspectRatio/String=16:9\n"
         "Video 0 Duration/String=1 min 2 s\nAudio 0 ID=2\nAudio 0 Codec=AC3\nAudio 0 BitRate=448000\n"
         "Audio 0 Duration/String=1 min 2 s\nText 0 ID=3\nText 0 Format=UTF-8\n",
         {"video 4113 1920x1080 29.97 8000000 AVC 16:9 16:9 1 min 2 s", "audio 2 AC3 448000 1 min 2 s",
          "text 3 'UTF-8'"}},
        {"absent facts fall back",
         picture + "Audio 0 SamplingRate=48000\nText 0 Language/String=German\n",
         {"video -1 320x240 25 -1 undef 1:1 0:1 0", "audio -1 undef 0 0", "text 0 ' '"}},
        {"audio codec names",
         picture + "Audio 0 Codec=MPA1L3\nAudio 1 Codec=MPA2L3\nAudio 2 Codec=MPA1L2\nAudio 3 Codec=161\n"
                   "Audio 4 Codec=A_AAC/MPEG4/LC\nAudio 5 Codec=AC3\n",
         {"video -1 320x240 25 -1 undef 1:1 0:1 0", "audio -1 MP3 0 0", "audio -1 MP3 0 0",
          "audio -1 MP2 0 0", "audio -1 WMA 0 0", "audio -1 AAC 0 0", "audio -1 AC3 0 0"}},
        {"an empty video stream is dropped",
         emptyPicture +
             "Video 0 ID=1\nVideo 1 ID=2\nVideo 1 Width=320\nVideo 1 Height=240\nVideo 1 FrameRate=25\n",
         {"video 2 320x240 25 -1 undef 1:1 0:1 0"}},
        {"a file whose only video stream is dropped still loads",
         emptyPicture + "Audio 0 Codec=AC3\n",
         {"audio -1 AC3 0 0"}},
        {"a file without video streams is refused", "Audio 0 Codec=AC3\n", {"refused"}},
        {"malformed aspects are unknown",
         picture + "Video 0 DisplayAspectRatio/String=4:3:2\nVideo 1 Width=320\nVideo 1 Height=240\n"
                   "Video 1 FrameRate=25\nVideo 1 DisplayAspectRatio/String=16:x\n",
         {"video -1 320x240 25 -1 undef 1:1 0:1 0", "video -1 320x240 25 -1 undef 1:1 0:1 0"}},
        {"a duration that is not a plain number",
         picture + "Video 0 Duration=2000 / 1000\n",
         {"raises convert 2000 / 1000 to float value failed..."}},
    };
    for (const auto& row : rows) EXPECT_EQ(inspectScript(scripted, row.script), row.tracks) << row.name;
}

TEST(InspectionTest, StreamCountsAreComparedWithTheEnginesAndADifferenceIsLogged) {
    DNGeneralEngineMediaInfo engine(MODEL_TEST_ENGINE);
    auto same = std::make_shared<DNFileNode>();
    // The engine is passed by pointer into the load, so its counts are compared while the file is
    // being read.
    ASSERT_TRUE(same->loadMediaFile(media("h264-aac.mp4"), MediaInfoLibrary::shared(), &engine));
    EXPECT_TRUE(same->sameStreams());

    auto different = std::make_shared<DNFileNode>();
    // A difference in the counts is logged and kept in the node, but the file still loads.
    ASSERT_TRUE(different->loadMediaFile(media("two-audio.mkv"), MediaInfoLibrary::shared(), &engine));
    EXPECT_FALSE(different->sameStreams());
    EXPECT_NE(readFile(DNLogFilePath())
                  .find("Warning: The streams number read by dazuruziv is not equal the number parsed by "
                        "medianinfo."),
              std::string::npos);

    std::string unanswered = makeTempFolder("engine") + "/no-record.mp4";
    // The content is the same as before; the copy's new name is what leaves this engine without an
    // answer.
    ASSERT_TRUE(platform::FileManager::copyItem(media("h264-aac.mp4"), unanswered));
    auto silent = std::make_shared<DNFileNode>();
    ASSERT_TRUE(silent->loadMediaFile(unanswered, MediaInfoLibrary::shared(), &engine));
    // No answer from the engine counts as a difference, not as agreement.
    EXPECT_FALSE(silent->sameStreams());

    DNGeneralEngineMediaInfo missing(makeTempFolder("engine") + "/dazuruziv.so");
    // An engine that does not exist gives no counts instead of throwing.
    EXPECT_FALSE(missing.streamCounts(media("h264-aac.mp4")).has_value());
}

TEST(InspectionTest, FilesThatCannotBeReadToTheEndAreAnsweredInTimeAndLaterFilesLoad) {
    // Live playlists (no end tag). One names the start of a transport stream: the media-information
    // library sees a video stream in it, the engine's reader waits for segments that never come.
    // The other names a FIFO, whose opening blocks the media-information library.
    std::string folder = makeTempFolder("live");
    // The first 4000 bytes are enough for the library to see a video stream, which is why this
    // playlist still yields a node.
    writeFile(folder + "/segment.ts", readFile(media("mpegts.ts")).substr(0, 4000));
    // Opening a FIFO for reading blocks until somebody opens it for writing, and nobody does so
    // until the end of the test.
    ASSERT_EQ(::mkfifo((folder + "/pipe.ts").c_str(), 0600), 0);
    // No #EXT-X-ENDLIST is written, so a reader takes the playlist for a live one and keeps
    // waiting for more segments.
    auto playlist = [&](const std::string& segment) {
        return writeFile(folder + "/" + segment + ".m3u8",
                         "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\n" + segment + "\n");
    };
    // Long enough for the segment to be read on a loaded machine, short against for ever.
    ASSERT_EQ(::setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", "4000", 1), 0);
    // The library's limit is process-wide, so the usual value is remembered here and restored at
    // the end.
    const auto usualLimit = MediaInfo::openTimeLimit();
    MediaInfo::setOpenTimeLimit(std::chrono::milliseconds(4000));

    struct Row {
        std::string playlist;
        bool node;  // made on the media-information library's facts alone
    };
    for (const Row& row : {Row{playlist("segment.ts"), true}, Row{playlist("pipe.ts"), false}}) {
        // A steady clock is used because it does not jump when the system time is changed.
        const auto started = std::chrono::steady_clock::now();
        auto node = DNFileNode::fileNodeWithFile(row.playlist, false);
        // Generous for a loaded machine, and far below for ever.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << row.playlist;
        EXPECT_EQ(node != nullptr, row.node) << row.playlist;
        // The engine gives no counts for either playlist, so the node of the first one rests on
        // the library's facts.
        EXPECT_FALSE(DNGeneralEngineMediaInfo::shared().streamCounts(row.playlist).has_value())
            << row.playlist;
    }
    // After two openings that ran out of time, an ordinary file must still load; a lock or worker
    // held by a stuck reading would show here.
    EXPECT_NE(DNFileNode::fileNodeWithFile(media("h264-aac.mp4"), false), nullptr);
    // The reading left behind on the FIFO ends, and cleans up after itself, once a writer comes.
    if (int writer = ::open((folder + "/pipe.ts").c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
        ::close(writer);
    MediaInfo::setOpenTimeLimit(usualLimit);
    ::unsetenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
}

TEST(InspectionTest, SubtitleFilesNamedAfterTheMediaFileAreOfferedInListingOrder) {
    std::string folder = makeTempFolder("beside");
    // For Holiday.mov the first two match, since case is ignored and more may follow the name. The
    // third has another name and the fourth another extension.
    for (const char* name : {"holiday.srt", "Holiday.en.SRT", "other.srt", "holiday.txt"}) {
        writeFile(folder + "/" + name, "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    }
    // This folder matches by name and extension, so it is left out only if folders are told apart
    // from files.
    platform::FileManager::createDirectory(folder + "/holiday.folder.srt");
    auto node = std::make_shared<DNFileNode>();
    node->setPath(folder + "/Holiday.mov");
    node->loadExtraSubtitleAtPath(folder);
    std::vector<std::string> paths;
    for (const auto& track : node->subtitleTracks()) {
        auto external = std::dynamic_pointer_cast<DNTExtSubtitle>(track);
        ASSERT_NE(external, nullptr);
        paths.push_back(external->path());
    }
    // The capital H sorts before the small h in byte order, so the file with the longer name comes
    // first.
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/Holiday.en.SRT", folder + "/holiday.srt"}));
    // The subtitles are offered without being chosen, yet the type below already reads external
    // because there is no embedded track.
    EXPECT_EQ(node->setting()->subtitleIndex(), -1);
    EXPECT_EQ(node->indexOfSubtitleType(), 1u);

    // Names differ in case the ASCII way whatever the desktop's language.
    const std::string other = makeTempFolder("beside");
    writeFile(other + "/clip.srt", "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n");
    auto clip = std::make_shared<DNFileNode>();
    clip->setPath(other + "/CLIP.MKV");
    clip->loadExtraSubtitleAtPath(other);
    ASSERT_EQ(clip->subtitleTracks().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<DNTExtSubtitle>(clip->subtitleTracks()[0])->path(), other + "/clip.srt");
}

TEST(InspectionTest, ThumbnailJobsGoToTheInstalledQueue) {
    std::vector<std::shared_ptr<DNFileNode>> queued;
    // The callback holds a reference to the local list, so it must be removed before the test
    // returns.
    DNFileNode::setThumbnailQueue([&](const std::shared_ptr<DNFileNode>& node) { queued.push_back(node); });
    // Leaving out the second argument asks for a thumbnail, so this node is queued, while the next
    // one, made with false, is not.
    auto withSnapshot = DNFileNode::fileNodeWithFile(media("h264-aac.mp4"));
    auto without = DNFileNode::fileNodeWithFile(media("mpegts.ts"), false);
    DNFileNode::setThumbnailQueue(nullptr);
    ASSERT_EQ(queued.size(), 1u);
    // The queue receives the very node that the caller gets, not a copy.
    EXPECT_EQ(queued[0], withSnapshot);
}

TEST(InspectionTest, BitrateAdviceFollowsTheFilesOwnFrameOnTheNodesCopy) {
    auto& manager = DNProfileManager::profileManager();
    // The profile has to be recorded before the file is opened, because the new node takes its
    // profile from the manager.
    manager.recordCurrentUsingProfile(model_testing::adviceProfile("1280x720", 100, 20000),
                                      DNProfileTypeVideo);

    auto node = DNFileNode::fileNodeWithFile(media("h264-aac.mp4"), false);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->profile(), nullptr);
    // 160x120 fitted into 1280x720 is 960x720: 2250 kbps, times 0.8 for quality phase 0.
    EXPECT_EQ(node->profile()->videoQuality()->currentValue(), "1800");
    // The manager's profile still reads 1000, so the advice went to the node's own copy.
    EXPECT_EQ(manager.lastProfileOfType(DNProfileTypeVideo)->videoQuality()->currentValue(), "1000");

    // A later choice of profile is taken as it is.
    node->setProfile(model_testing::adviceProfile("1280x720", 100, 20000));
    // The advice belongs to the loading of the file; setting a profile afterwards leaves its 1000
    // unchanged.
    EXPECT_EQ(node->profile()->videoQuality()->currentValue(), "1000");
    // Clearing the record keeps this profile from reaching nodes in later tests.
    manager.recordCurrentUsingProfile(nullptr, DNProfileTypeVideo);
}

}  // namespace
