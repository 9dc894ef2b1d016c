// The functions the file builders share: output paths, stream selectors, the volume filter,
// subtitle copies in UTF-8, escaping for the engine's syntaxes, and the join of a file group.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "support/TestEnvironment.h"

using namespace builders_test;
using platform::FileManager;
using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

namespace {

// The length goes along with the data, so a zero byte inside `bytes` does not end the file early;
// the UTF-16 subtitle below depends on that. The path comes back so that a case can write its file
// and name it in one step.
std::string writeBytes(const std::string& path, const std::string& bytes) {
    FileManager::writeAtomically(path, bytes.data(), bytes.size());
    return path;
}

}  // namespace

TEST(OutputPath, NameAndSuffixMakeAPathInTheFolderThatIsNeverTaken) {
    const std::string folder = makeTempFolder("out");
    struct Case {
        const char* name;
        const char* suffix;
        const char* expected;
    };
    // The first three rows keep an extension that already fits the wanted container: the capitals
    // of "MP4" stay, and m4v and mp4 pass for one another in both directions. A mov under an mp4
    // suffix is replaced, not extended.
    const Case cases[] = {
        {"Clip.MP4", "mp4", "Clip.MP4"},
        {"clip.m4v", "mp4", "clip.m4v"},
        {"clip.mp4", "m4v", "clip.mp4"},
        {"Clip.mov", "mp4", "Clip.mp4"},
        {"Clip", "mov", "Clip.mov"},
        {"", "mp4", "Untitled.mp4"},
        // A dotted title keeps all its parts; only media extensions are extensions.
        {"Show.S01E02.720p", "mp4", "Show.S01E02.720p.mp4"},
        {"Ünïcode 'name'", "mkv", "Ünïcode 'name'.mkv"},
        // A name cannot lead out of the folder, nor name a hidden file in it.
        {"../up/evil", "mp4", "_up_evil.mp4"},
        {".secret", "mp4", "secret.mp4"},
        {"Recording at PM 02.14.03", "mp4", "Recording at PM 02.14.03.mp4"},
        {"Clip", "", "Clip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GenOutputFilePath(folder, c.name, c.suffix), folder + "/" + c.expected) << c.name;

    // With "a.mp4" taken, the function must step aside to "a (1).mp4"; the read afterwards shows
    // that looking for a free name leaves the bytes of the existing file alone.
    writeFile(folder + "/a.mp4", "user's file");
    EXPECT_EQ(GenOutputFilePath(folder, "a", "mp4"), folder + "/a (1).mp4");
    EXPECT_EQ(readFile(folder + "/a.mp4"), "user's file");
    // An empty folder means the home folder, not a path at the root such as "/b.mp4".
    EXPECT_EQ(GenOutputFilePath("", "b", "mp4"), platform::StandardFolders::homeFolder() + "/b.mp4");
}

TEST(StreamSelectors, ByIdentifierWhenTheEngineCanElseByIndex) {
    auto node = fileNode("/media/in.mp4", 640, 480, 10, 2);
    // The index counts from 0, so 1 chooses the second sound track. Its identifier is 3 and the
    // picture's is 1, the numbers that stand after "#" below.
    node->setting()->setAudioIndex(1);
    DNEncoderConfig configuration = config("");
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, false), "0:#1");
    // The flag adds the square brackets that a filter graph needs around an input.
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, true), "[0:#1]");
    EXPECT_EQ(GenAudioStreamMark(*node, configuration, false), "0:#3");

    // An identifier of -1 counts as none, and the selector names the track by its place among the
    // sound tracks, again from 0.
    node->audioTracks()[1]->setAid(-1);
    EXPECT_EQ(GenAudioStreamMark(*node, configuration, false), "0:a:1");
    EXPECT_EQ(GenAudioStreamMark(*node, configuration, true), "[0:a:1]");

    // Streams without identifiers of their own, as in a raw DV file (the library numbers its sound
    // 0, the engine knows both streams as 0), or sharing one, all go by their places: "0:#0"
    // would pick the picture with the sound.
    struct Identifiers {
        std::int32_t video, firstAudio, secondAudio;
    };
    // First a picture without an identifier, then two sounds sharing 3, then the chosen sound
    // sharing 2 with the picture. In the second set the picture's own 1 is unique, yet it must go
    // by its place too: one clash settles the matter for both selectors.
    for (const Identifiers& identifiers : {Identifiers{-1, 0, 3}, Identifiers{1, 3, 3}, Identifiers{2, 1, 2}}) {
        node->videoTracks()[0]->setVid(identifiers.video);
        node->audioTracks()[0]->setAid(identifiers.firstAudio);
        node->audioTracks()[1]->setAid(identifiers.secondAudio);
        const std::string ids = ::testing::PrintToString(
            std::vector<std::int32_t>{identifiers.video, identifiers.firstAudio, identifiers.secondAudio});
        EXPECT_EQ(GenVideoStreamMark(*node, configuration, false), "0:v:0") << ids;
        EXPECT_EQ(GenAudioStreamMark(*node, configuration, false), "0:a:1") << ids;
    }
    // Distinct identifiers again, so that the checks below go by place because of safe mode or the
    // file format and not because of a clash left from the loop.
    node->videoTracks()[0]->setVid(1);
    node->audioTracks()[0]->setAid(2);
    node->audioTracks()[1]->setAid(3);

    configuration.engineSafeMode = 1;
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, false), "0:v:0");
    configuration.engineSafeMode = 0;
    node->setFileFormat("Matroska");
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, true), "[0:v:0]");
    // An Ogg file's identifiers are its streams' serial numbers, which the engine does not know.
    node->setFileFormat("Ogg");
    // This number differs from the sounds' 2 and 3, so no clash is involved and the format alone
    // decides.
    node->videoTracks()[0]->setVid(262387388);
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, true), "[0:v:0]");
    EXPECT_EQ(GenAudioStreamMark(*node, configuration, false), "0:a:1");
    node->videoTracks()[0]->setVid(1);
    node->setFileFormat("Matroska");

    auto subtitle = std::make_shared<DNTSubtitle>();
    subtitle->setSid(4);
    node->subtitleTracks().push_back(subtitle);
    node->setting()->setSubtitleEnable(true);
    node->setting()->setSubtitleIndex(0);
    // The format is still Matroska here, so the identifier 4 is passed over for the place; the
    // same track becomes "#4" once the format is MPEG-4.
    EXPECT_EQ(GenSubtitleStreamMark(*node, configuration, true), "[0:s:0]");
    node->setFileFormat("MPEG-4");
    EXPECT_EQ(GenSubtitleStreamMark(*node, configuration, true), "[0:#4]");
    // A DVD subpicture ("189-33") by its own number, which the engine knows it by in a program
    // stream, whatever the order of the file's packets; in safe mode too, where the picture and
    // the sound go by their places.
    subtitle->setSubstreamID(33);
    node->setFileFormat("MPEG-PS");
    // The last argument is the number of the input that holds the subtitle, 0 when left out. The
    // substream's 33 wins over the identifier 4 set above.
    EXPECT_EQ(GenSubtitleStreamMark(*node, configuration, true, 1), "[1:#33]");
    configuration.engineSafeMode = 1;
    EXPECT_EQ(GenSubtitleStreamMark(*node, configuration, false), "0:#33");
    EXPECT_EQ(GenVideoStreamMark(*node, configuration, false), "0:v:0");
    configuration.engineSafeMode = 0;

    node->setting()->setSubtitleIndex(3);
    EXPECT_EQ(GenSubtitleStreamMark(*node, configuration, false), "") << "no such track";
}

TEST(VolumeFilter, FactorIsExact) {
    auto node = fileNode("/media/in.mp4", 640, 480, 10);
    struct Case {
        std::uint32_t volume;
        const char* expected;
    };
    // The percentage becomes a factor without trailing zeros: 150 gives 1.5, 200 gives 2 and 5
    // gives 0.05. Silence still needs its filter, so 0 gives "volume=0".
    const Case cases[] = {{50, "volume=0.5[audio]"}, {150, "volume=1.5[audio]"}, {120, "volume=1.2[audio]"},
                          {200, "volume=2[audio]"},  {300, "volume=3[audio]"},   {5, "volume=0.05[audio]"},
                          {0, "volume=0[audio]"},    {101, "volume=1.01[audio]"}};
    for (const Case& c : cases) {
        node->setting()->setVolume(c.volume);
        EXPECT_EQ(GenAudioFilter(*node).value_or("none"), c.expected) << c.volume;
    }
    // A factor of 1 would change nothing, so 100 yields no filter at all.
    node->setting()->setVolume(100);
    EXPECT_FALSE(GenAudioFilter(*node));
}

TEST(SubtitleCopy, LegacyCodePagesArriveAsUTF8) {
    const std::string folder = makeTempFolder("subs");
    struct Case {
        const char* file;
        std::string bytes;
        const char* codePage;
        // Null when the copy must equal the source byte for byte.
        const char* expectedText;  // the copy's text
        const char* expectedPage;  // the code page afterwards
        bool charenc;              // the drawing step names the code page
    };
    const std::string line = "1\n00:00:01,000 --> 00:00:02,000\n";
    // The UTF-16 text is built with explicit lengths, 2 bytes for the mark and 4 for "Hi", because
    // a plain C string would end at its first zero byte.
    const Case cases[] = {
        // UTF-16 (little-endian with its mark), Big5 and Shift_JIS are re-encoded whatever their case.
        {"a.srt", std::string("\xFF\xFE", 2) + std::string("H\0i\0", 4), "utf-16", "Hi", "UTF-8", false},
        {"b.srt", line + "\xA4\xA4\xA4\xE5", "BIG5", "中文", "UTF-8", false},
        {"c.srt", line + "\x93\xFA\x96\x7B", "Shift_JIS", "日本", "UTF-8", false},
        // The engine decodes other code pages of SRT files itself.
        {"d.srt", line + "\xC4\xE3\xBA\xC3", "GB18030", nullptr, "GB18030", true},
        // Other subtitle formats must arrive in UTF-8.
        {"e.ass", "Dialogue: caf\xE9", "windows-1252", "Dialogue: café", "UTF-8", false},
        {"f.srt", line + "plain", "UTF-8", nullptr, "UTF-8", false},
    };
    for (const Case& c : cases) {
        const std::string path = writeBytes(folder + "/" + c.file, c.bytes);
        DNTemporaryFileList temporaries;
        // The page goes in as the source's encoding and comes out as the copy's, so each case
        // starts from a fresh string.
        std::string page = c.codePage;
        auto copy = GenUTF8SubtitleFile(path, page, temporaries);
        ASSERT_TRUE(copy) << c.file;
        EXPECT_TRUE(FileManager::lastPathComponent(*copy).starts_with("kosub")) << *copy;
        EXPECT_EQ(FileManager::pathExtension(*copy), FileManager::pathExtension(path));
        EXPECT_EQ(temporaries, DNTemporaryFileList{*copy});
        std::string text = readFile(*copy);
        if (c.expectedText) {
            EXPECT_NE(text.find(c.expectedText), std::string::npos) << c.file << ": " << text;
            // Zero bytes would be left behind if UTF-16 units were carried over undecoded.
            EXPECT_EQ(text.find('\0'), std::string::npos) << c.file;
        } else {
            EXPECT_EQ(text, c.bytes) << c.file << " is copied as it is";
        }
        EXPECT_EQ(page, c.expectedPage) << c.file;

        // The filter starts again from the source and its original code page, since `page` may
        // already say UTF-8. Its files go to a list of their own, which leaves the check of
        // `temporaries` above to one copy.
        DNTemporaryFileList stepFiles;
        auto step = GenSubtitlesFilter(path, c.codePage, stepFiles);
        ASSERT_TRUE(step);
        EXPECT_TRUE(step->starts_with("[VA]subtitles=filename=")) << *step;
        // Comparing the two truth values covers both directions: the option must be there for
        // GB18030 and must be missing for text that arrives in UTF-8.
        EXPECT_EQ(step->find(":charenc=") != std::string::npos, c.charenc) << *step;
        if (c.charenc) {
            EXPECT_TRUE(step->ends_with(":charenc=GB18030")) << *step;
        }
        // These lists belong to no run record, so the test itself removes the files they name.
        for (const std::string& file : temporaries) FileManager::removeItem(file);
        for (const std::string& file : stepFiles) FileManager::removeItem(file);
    }

    DNTemporaryFileList temporaries;
    std::string page = "UTF-8";
    EXPECT_FALSE(GenUTF8SubtitleFile(folder + "/missing.srt", page, temporaries));
    EXPECT_FALSE(GenSubtitlesFilter(folder + "/missing.srt", "UTF-8", temporaries));
}

TEST(Escaping, FileNamesSurviveTheJoinListAndTheFilterGraph) {
    EXPECT_EQ(DNConcatListLine("/out/plain.mp4"), "file '/out/plain.mp4'\n");
    // Nothing can be escaped inside single quotes, so the apostrophe closes the quote, follows as
    // \' and opens a new one.
    EXPECT_EQ(DNConcatListLine("/out/it's é.mp4"), "file '/out/it'\\''s é.mp4'\n");
    // The join list is read line by line, so a name with a line break has no entry and the result
    // is empty.
    EXPECT_FALSE(DNConcatListLine("/out/two\nlines.mp4"));

    EXPECT_EQ(DNFilterGraphValue("/tmp/plain.srt"), "/tmp/plain.srt");
    // Level one escapes \ ' : and blanks; level two escapes \ ' [ ] , ; of the result.
    EXPECT_EQ(DNFilterGraphValue("a b"), "a\\\\ b");
    // Level one turns c:d into c\:d; level two doubles that backslash and leaves the colon alone.
    EXPECT_EQ(DNFilterGraphValue("c:d"), "c\\\\:d");
    // Level one gives it\'s. Level two escapes both the backslash and the quote, which makes three
    // backslashes before the quote.
    EXPECT_EQ(DNFilterGraphValue("it's"), "it\\\\\\'s");
    // Level one passes these characters by, so they gain one backslash each.
    EXPECT_EQ(DNFilterGraphValue("[x],y;z"), "\\[x\\]\\,y\\;z");
}

TEST(Join, ListsTheMembersOutputsAndAddsTheirWholeSeconds) {
    const std::string folder = makeTempFolder("join");
    auto first = fileNode("/media/one.mov", 640, 480, 10.7f);
    auto second = fileNode("/media/two.mov", 640, 480, 20.6f);
    auto silent = fileNode("/media/still.mov", 640, 480, 5);
    silent->videoTracks().clear();  // a member without video adds nothing
    first->setOutputName(folder + "/it's one.mp4");
    second->setOutputName(folder + "/two.mp4");
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, silent, second});
    group->setProfile(h264Profile());
    group->nodeInfo()->setDisplayName("Mix");
    group->nodeInfo()->setArtist("");
    group->nodeInfo()->setGenre("");
    group->nodeInfo()->setOutputName("Mix");

    DNArgvRecordPtr record = Video_Concat_With_DAZuruziv(group, 0, config(folder));
    ASSERT_NE(record, nullptr);
    expectVectorInvariants(*record, *group);
    // Each length is cut to whole seconds before the sum: 10 + 20 = 30, where 10.7 + 20.6 would
    // give 31. The silent member's 5 seconds do not count.
    EXPECT_EQ(record->runLength, 30);
    ASSERT_EQ(record->temporaryFiles.size(), 1u);
    // A copy of the path, because the record that owns it is destroyed before the last check.
    const std::string list = record->temporaryFiles[0];
    EXPECT_TRUE(FileManager::lastPathComponent(list).starts_with("kofl"));
    EXPECT_EQ(record->arguments(),
              (std::vector<std::string>{"encoder", "-d", "-y", "-f", "concat", "-i", list, "-c", "copy",
                                        "-metadata", "title=Mix", folder + "/Mix.mp4"}));
    // The entries keep the group's order, and the member without video has no line although it
    // stood between the two.
    EXPECT_EQ(readFile(list), "file '" + folder + "/it'\\''s one.mp4'\nfile '" + folder + "/two.mp4'\n");
    EXPECT_EQ(group->outputName(), folder + "/Mix.mp4");

    record.reset();
    EXPECT_FALSE(FileManager::fileExists(list)) << "the join list goes with the run's record";
}

TEST(Join, MembersThatCannotBeJoinedFailTheItemWithAReason) {
    const std::string folder = makeTempFolder("join");
    auto first = fileNode("/media/one.mov", 640, 480, 3);
    auto second = fileNode("/media/two.mov", 640, 480, 3);
    first->setOutputName(folder + "/one.mp4");
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    group->setProfile(h264Profile());

    // The watch must exist before the builds whose messages it collects.
    LogWatch watch;
    EXPECT_EQ(Video_Concat_With_DAZuruziv(group, 0, config(folder)), nullptr);
    EXPECT_NE(watch.added().find("has no converted output"), std::string::npos) << watch.added();

    // Now both members have outputs, but the line break in the second name leaves it without a
    // list line, and the whole build fails.
    second->setOutputName(folder + "/two\n.mp4");
    EXPECT_EQ(Video_Concat_With_DAZuruziv(group, 0, config(folder)), nullptr);
    EXPECT_EQ(Video_Concat_With_DAZuruziv(first, 0, config(folder)), nullptr) << "not a group";
    EXPECT_NE(watch.added().find("is not a group of files"), std::string::npos);
}
