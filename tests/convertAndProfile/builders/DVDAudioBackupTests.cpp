// The single-title disc builders that make no picture of their own: the audio extractions (MP3,
// AAC, AC3) and the four backups (stream dump, main-title copy, ISO image, MKV), each with its own
// engine's vector, and the merged nodes that they serve or refuse.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNHBDVDArgv+FullBackup+MKV.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AudioExtract.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FullBackup+ISO+Folder.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FullBackup+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MainBackup+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "support/TestEnvironment.h"

using namespace dvd_builders_test;
using builders_test::LogWatch;
using vantrel::testing::makeTempFolder;

namespace {

using Vector = std::vector<std::string>;
using Edit = std::function<void(DNDVDNode&, DNEncoderConfig&)>;

// One argument, quotation marks included. The MP3, AAC, AC3 and MKV vectors end with it or nearly
// so; the dump, the main-title copy and the image carry no tags.
const std::string kTags = "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"";

struct GoldenCase {
    const char* what;
    DNArgvAssembler builder;
    const char* suffix;
    Edit edit;
    int titleIndex;
    Vector expected;
    int runLength;
};

// expectGolden() calls the edit of every case without testing it, and an empty std::function would
// throw, so a case without changes still needs this one.
void noEdit(DNDVDNode&, DNEncoderConfig&) {}

// Trim points are fractions of the title's length. For a title of 1000 s they give a start of 100
// and an end of 600, thus a run of 500 s.
void trimTenthToSixTenths(DNDVDNode& node, DNEncoderConfig&) {
    trim(*node.titleAtIndex(0), 0.1f, 0.6f);
}

// With the length at 3600 s the points fall at 900 and 2700, which gives a start of 900 and a run
// of 1800. Both fractions are exact in binary, so no rounding can shift these numbers.
void trimQuarterToThreeQuartersOfAnHour(DNDVDNode& node, DNEncoderConfig&) {
    node.titleAtIndex(0)->setLength(3600);
    trim(*node.titleAtIndex(0), 0.25f, 0.75f);
}

// -1 means that no stream is chosen, though the title still has its streams. The MP3 builder then
// leaves "-aid" out, while the main-title copy writes "-nosound" in its place.
void noAudioChoice(DNDVDNode& node, DNEncoderConfig&) {
    node.titleAtIndex(0)->setting()->setAudioIndex(-1);
}

// Returns an edit for the table. The percentage is captured by value because the edit runs long
// after this call has returned.
Edit volume(unsigned percent) {
    return
        [percent](DNDVDNode& node, DNEncoderConfig&) { node.titleAtIndex(0)->setting()->setVolume(percent); };
}

// The only edit here that touches the configuration and not the node, which is why edits receive
// both.
void safeMode(DNDVDNode&, DNEncoderConfig& config) {
    config.safeMode = 1;
}

// Each case runs on three titles of a disc in a drive, output folder /Movies, the first audio
// stream (number 128) chosen, volume 100, no trim.
void expectGolden(const GoldenCase& c) {
    SCOPED_TRACE(c.what);
    DVDProfileValues values;
    values.suffix = c.suffix;
    auto node = dvdNode(3, values);
    DNEncoderConfig config = dvdConfig();
    // Has to come before the build: the builder reads lengths, trim points, choices and flags when
    // it is called.
    c.edit(*node, config);
    DNArgvRecordPtr record = c.builder(node, c.titleIndex, config);
    // On failure an ASSERT leaves only this helper, so the remaining cases of the calling loop
    // still run.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->arguments(), c.expected);
    // argc counts the real arguments only and not the closing entry.
    EXPECT_EQ(record->argc, static_cast<int>(c.expected.size()));
    EXPECT_EQ(record->runLength, c.runLength);
    // The entry behind the last argument must exist and be an empty string; a null pointer there
    // would fail this check. Whoever walks argv has to stop at argc or at the empty text, not at
    // null.
    EXPECT_STREQ(record->argv[record->argc], "");
    // The path the vector writes is the one stored on the title.
    const std::string& stored = node->titleAtIndex(c.titleIndex)->outputName();
    // The stored name must equal one whole argument. For the image that is /Movies/MOVIE.iso,
    // without a title part, although it is stored on a title.
    EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), stored), c.expected.end()) << stored;
}

// Concatenates the parts in the order given, so that cases can share their common stretches and
// spell out only what differs.
Vector join(std::initializer_list<Vector> parts) {
    Vector all;
    for (const Vector& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Ends before "-ss" because the start varies with the trim. The stream dump, the image and the MKV
// copy can't use it: the first two have no "encoder" entry and the last names its source with
// "-i".
const Vector kSource = {"encoder", "dvd://1", "-dvd-device", "/dev/disk2"};

}  // namespace

TEST(DVDAudioExtraction, VectorsOfTheThreeMembers) {
    // Holds an untrimmed start, so the trimmed case and the one for the third title write their
    // opening out themselves.
    const Vector mp3Head =
        join({kSource, {"-ss", "0", "-srate", "44100", "-ovc", "frameno", "-oac", "mp3lame"}});
    // The tags follow the output path here, unlike in the video builders, and a trimmed title's
    // "-endpos" comes after them.
    const Vector mp3Tail = {"-of", "rawaudio", "-aid", "128", "-o", "/Movies/MOVIE_T1.mp3", "-info", kTags};
    const Vector aacCodec = {"-ovc", "frameno", "-oac", "faac", "-faacopts", "br=128:mpeg=4:object=2"};
    // The four MP3 volumes fit the percentage divided by 20 with the fraction dropped: 100 gives
    // 5, 200 gives 10, 50 gives 2 and 0 gives 0. "-endpos" holds a duration and not a position:
    // the trim from 100 to 600 s is written as 500, and the run length is the same 500. It adds
    // two arguments to the 22.
    const GoldenCase cases[] = {
        {"MP3 at the default volume: vol=5, 22 arguments", DVD_To_MP3_Default_With_QVEncoder, "mp3", noEdit,
         0, join({mp3Head, {"-lameopts", "vbr=0:br=128:vol=5:mode=0"}, mp3Tail}), 0},
        // The volume number is the volume block's, as written: the engine reads 10 as double, 2 as half.
        {"MP3 at 200 %", DVD_To_MP3_Default_With_QVEncoder, "mp3", volume(200), 0,
         join({mp3Head, {"-lameopts", "vbr=0:br=128:vol=10:mode=0"}, mp3Tail}), 0},
        {"MP3 at 50 %", DVD_To_MP3_Default_With_QVEncoder, "mp3", volume(50), 0,
         join({mp3Head, {"-lameopts", "vbr=0:br=128:vol=2:mode=0"}, mp3Tail}), 0},
        {"MP3 muted", DVD_To_MP3_Default_With_QVEncoder, "mp3", volume(0), 0,
         join({mp3Head, {"-lameopts", "vbr=0:br=128:vol=0:mode=0"}, mp3Tail}), 0},
        {"MP3 trimmed from 0.1 to 0.6 of 1000 s: 24 arguments", DVD_To_MP3_Default_With_QVEncoder, "mp3",
         trimTenthToSixTenths, 0,
         join({kSource,
               {"-ss", "100", "-srate", "44100", "-ovc", "frameno", "-oac", "mp3lame", "-lameopts",
                "vbr=0:br=128:vol=5:mode=0"},
               mp3Tail,
               {"-endpos", "500"}}),
         500},
        {"MP3 without an audio choice: no -aid and nothing in its place", DVD_To_MP3_Default_With_QVEncoder,
         "mp3", noAudioChoice, 0,
         join({mp3Head,
               {"-lameopts", "vbr=0:br=128:vol=5:mode=0", "-of", "rawaudio", "-o", "/Movies/MOVIE_T1.mp3",
                "-info", kTags}}),
         0},
        {"MP3 of the third title", DVD_To_MP3_Default_With_QVEncoder, "mp3", noEdit, 2,
         join({{"encoder",     "dvd://3",
                "-dvd-device", "/dev/disk2",
                "-ss",         "0",
                "-srate",      "44100",
                "-ovc",        "frameno",
                "-oac",        "mp3lame",
                "-lameopts",   "vbr=0:br=128:vol=5:mode=0",
                "-of",         "rawaudio",
                "-aid",        "128",
                "-o",          "/Movies/MOVIE_T3.mp3",
                "-info",       kTags}}),
         0},
        {"AAC ignores the volume", DVD_To_AAC_Default_With_QVEncoder, "aac", volume(200), 0,
         join({kSource,
               {"-ss", "0", "-srate", "44100"},
               aacCodec,
               {"-of", "rawaudio", "-aid", "128", "-o", "/Movies/MOVIE_T1.aac", "-info", kTags}}),
         0},
        {"AC3 copies the stream: no rate, -aid before -of, 20 arguments", DVD_To_AC3_Default_With_QVEncoder,
         "ac3", volume(200), 0,
         join({kSource,
               {"-ss", "0", "-ovc", "frameno", "-oac", "copy", "-aid", "128", "-of", "rawaudio", "-o",
                "/Movies/MOVIE_T1.ac3", "-info", kTags}}),
         0},
        {"AC3 in safe mode ends with -mc 0", DVD_To_AC3_Default_With_QVEncoder, "ac3", safeMode, 0,
         join({kSource,
               {"-ss", "0", "-ovc", "frameno", "-oac", "copy", "-aid", "128", "-of", "rawaudio", "-o",
                "/Movies/MOVIE_T1.ac3", "-info", kTags, "-mc", "0"}}),
         0},
    };
    for (const GoldenCase& c : cases) expectGolden(c);
}

TEST(DVDBackups, VectorsOfTheFourEngines) {
    // The run length depends on the engine. The dump reports the title's 1000 s even untrimmed,
    // the copy and the MKV report 0 until a trim makes it 1800, and the image keeps the full 3600
    // because the whole disc is copied whatever the trim. The MKV vector has a "--start" but no
    // end, so there the run length alone carries the end of the trim.
    const GoldenCase cases[] = {
        {"stream dump: the player's own arguments, run length the title's",
         DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder,
         "vob",
         noEdit,
         0,
         {"dvd://1", "-dvd-device", "/dev/disk2", "-ss", "0", "-dumpstream", "-dumpfile",
          "/Movies/MOVIE_T1.vob"},
         1000},
        {"stream dump trimmed",
         DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder,
         "vob",
         trimQuarterToThreeQuartersOfAnHour,
         0,
         {"dvd://1", "-dvd-device", "/dev/disk2", "-ss", "900", "-dumpstream", "-dumpfile",
          "/Movies/MOVIE_T1.vob", "-endpos", "1800"},
         1800},
        {"main-title copy", DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder, "mpg", noEdit, 0,
         join({kSource,
               {"-ss", "0", "-ovc", "copy", "-oac", "copy", "-of", "mpeg", "-mpegopts", "format=dvd:tsaf",
                "-aid", "128", "-o", "/Movies/MOVIE_T1.mpg"}}),
         0},
        {"main-title copy trimmed, without sound", DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder, "mpg",
         [](DNDVDNode& node, DNEncoderConfig& config) {
             // Two edits in one case show that they don't disturb each other: the start and
             // "-endpos" come from the first, "-nosound" from the second.
             trimQuarterToThreeQuartersOfAnHour(node, config);
             noAudioChoice(node, config);
         },
         0,
         join({kSource,
               {"-ss", "900", "-ovc", "copy", "-oac", "copy", "-of", "mpeg", "-mpegopts", "format=dvd:tsaf",
                "-nosound", "-o", "/Movies/MOVIE_T1.mpg", "-endpos", "1800"}}),
         1800},
        {"ISO image: no title part, the trim ignored",
         DVD_To_DVD_MainBackup_ISO,
         "iso",
         trimQuarterToThreeQuartersOfAnHour,
         0,
         {"/dev/disk2", "/Movies/MOVIE.iso", "iso"},
         3600},
        {"MKV of the third title: the source's path, all streams, the tags",
         DVD_To_DVD_MainBackup_MKV,
         "mkv",
         [](DNDVDNode& node, DNEncoderConfig&) {
             // Must be the title that the case builds, index 2; streams set on another title would
             // not show in the vector.
             DNDVDTitle& title = *node.titleAtIndex(2);
             // The helper's own track goes first, so that the list in "-a" consists of the three
             // added below and nothing else.
             title.audioTracks().clear();
             for (int i = 0; i < 3; ++i) {
                 auto audio = std::make_shared<DNDVDTAudio>();
                 // The MKV engine counts streams from 1, so the indexes 0, 1 and 2 are written as
                 // 1,2,3. The trimmed case follows the same rule: its one stream, number 128,
                 // becomes 129.
                 audio->setIndex(i);
                 title.audioTracks().push_back(audio);
             }
             // Two subtitle streams of the disc give "-s 1,2". The external file added next must
             // not make it 1,2,3, since the engine can only pick streams that it finds on the
             // disc.
             addDiscSubtitles(title, {"English", "German"});
             addSubtitleFile(title, "/home/u/extra.srt", "UTF-8", "en");  // no stream of the disc
         },
         2,
         {"encoder",      "-i",
          "/media/MOVIE", "-m",
          "-f",           "mkv",
          "-e",           "ffmpeg4",
          "-b",           "1500",
          "-E",           "copy:aac",
          "-t",           "3",
          "-a",           "1,2,3",
          "-s",           "1,2",
          "-info",        kTags,
          "-o",           "/Movies/MOVIE_T3.mkv"},
         0},
        {"MKV trimmed: the trim's start, and the run length ends it",
         DVD_To_DVD_MainBackup_MKV,
         "mkv",
         trimQuarterToThreeQuartersOfAnHour,
         0,
         {"encoder",      "-i",
          "/media/MOVIE", "-m",
          "-f",           "mkv",
          "-e",           "ffmpeg4",
          "-b",           "1500",
          "-E",           "copy:aac",
          "-t",           "1",
          "--start",      "900",
          "-a",           "129",
          "-info",        kTags,
          "-o",           "/Movies/MOVIE_T1.mkv"},
         1800},
    };
    for (const GoldenCase& c : cases) expectGolden(c);
}

TEST(DVDBackups, FolderAndImageSourcesAreReadThroughTheirPath) {
    // For both kinds of source the path takes the place that the device has for a disc in a drive.
    for (NXDVDSourceType type : {NXDVDSourceTypeFolder, NXDVDSourceTypeISO}) {
        DVDProfileValues values;
        values.suffix = "iso";
        auto node = dvdNode(1, values);
        readFrom(*node, type, "/home/u/DISC");
        DNEncoderConfig config = dvdConfig();
        config.useDVDNavigation = 1;
        EXPECT_EQ(argumentsOf(DVD_To_DVD_MainBackup_ISO(node, 0, config)),
                  (Vector{"/home/u/DISC", "/Movies/MOVIE.iso", "iso"}));
        // The dump writes MOVIE_T1.iso because the suffix comes from the profile, which this test
        // sets to iso for the image's sake. Only the title part keeps the two outputs of this node
        // apart.
        EXPECT_EQ(argumentsOf(DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder(node, 0, config)),
                  (Vector{"dvdnav://1", "-dvd-device", "/home/u/DISC", "-ss", "0", "-dumpstream", "-dumpfile",
                          "/Movies/MOVIE_T1.iso"}));
    }
}

TEST(DVDBackups, OutputsNeverReplaceAnExistingFile) {
    // A real folder is needed: a free name can be found only by looking at files that exist, so
    // both clashing files are written before any builder runs.
    const std::string folder = makeTempFolder("backups");
    vantrel::testing::writeFile(folder + "/MOVIE.iso", "an earlier image");
    vantrel::testing::writeFile(folder + "/MOVIE_T1.mp3", "an earlier extraction");
    DVDProfileValues values;
    values.suffix = "iso";
    auto node = dvdNode(1, values);
    DNArgvRecordPtr image = DVD_To_DVD_MainBackup_ISO(node, 0, dvdConfig(folder));
    ASSERT_NE(image, nullptr);
    // The number goes between the name and the suffix. The output path is the second entry of the
    // image vector, after the source.
    EXPECT_EQ(image->arguments()[1], folder + "/MOVIE (1).iso");
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), folder + "/MOVIE (1).iso");

    // The node is used again with another suffix. The second build has to replace the name that
    // the first one stored on the title, not keep it or number it further.
    node->profile()->setFileNameSuffix("mp3");
    DNArgvRecordPtr sound = DVD_To_MP3_Default_With_QVEncoder(node, 0, dvdConfig(folder));
    ASSERT_NE(sound, nullptr);
    expectDiscVectorInvariants(*sound, node->titleAtIndex(0)->outputName());
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), folder + "/MOVIE_T1 (1).mp3");
}

TEST(DVDAudioAndBackups, MergedTitlesAreRefusedByTheSingleTitleBuildersAndJoinedByTheMainTitleCopy) {
    const std::string folder = makeTempFolder("merged");
    // The names are more than labels: each is searched for in the log below, so it has to match
    // the text by which that builder reports its refusal.
    const std::pair<const char*, DNArgvAssembler> singleTitle[] = {
        {"DVD_To_MP3_Default_With_QVEncoder", DVD_To_MP3_Default_With_QVEncoder},
        {"DVD_To_AAC_Default_With_QVEncoder", DVD_To_AAC_Default_With_QVEncoder},
        {"DVD_To_AC3_Default_With_QVEncoder", DVD_To_AC3_Default_With_QVEncoder},
        {"DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder", DVD_To_DVD_FullBackup_MPEG2_With_QVEncoder},
        {"DVD_To_DVD_MainBackup_ISO", DVD_To_DVD_MainBackup_ISO},
        {"DVD_To_DVD_MainBackup_MKV", DVD_To_DVD_MainBackup_MKV},
    };
    for (const auto& [name, builder] : singleTitle) {
        // Each builder gets a fresh node, so an output name found on it could only have been set
        // by that builder.
        auto merged = mergedNode(2, folder);
        // Created before the call, since it reports what is logged from here on.
        LogWatch log;
        EXPECT_EQ(builder(merged, 0, dvdConfig(folder)), nullptr) << name;
        EXPECT_NE(log.added().find(name), std::string::npos) << log.added();
        // A refusal must leave no trace on the node; a name left behind would point to a file that
        // nobody writes.
        EXPECT_TRUE(merged->outputName().empty()) << name;
    }

    // Two equal nodes are used and not one, so that the output name stored by the first build
    // can't influence the second.
    auto merged = mergedNode(2, folder);
    DNArgvRecordPtr copy = DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder(merged, 0, dvdConfig(folder));
    auto direct = mergedNode(2, folder);
    DNArgvRecordPtr joined = Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder(direct, -1, dvdConfig(folder));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(copy->arguments(), joined->arguments());
    // For a merged node the name is stored on the node itself and not on one of its titles.
    EXPECT_EQ(merged->outputName(), folder + "/Movie.mp4");
}

TEST(DVDAudioAndBackups, ItemsThatCannotBuildFailWithAReason) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        std::function<void(DNDVDNode&)> edit;
        const char* reason;
    };
    // The reason is looked for as a part of the logged text, so the wording around it may change
    // but these words may not. The path and device rows show which of the two each engine needs:
    // the MKV copy reads the disc through its path, the image through its device.
    const Case cases[] = {
        {"a tag too long for its buffer", DVD_To_MP3_Default_With_QVEncoder,
         [](DNDVDNode& node) { node.nodeInfo()->setArtist(std::string(2100, 'a')); },
         "longer than the engine takes"},
        {"a title without sound to extract", DVD_To_AC3_Default_With_QVEncoder,
         [](DNDVDNode& node) {
             // The streams are removed as well as the choice. Withdrawing the choice alone is no
             // error for the MP3 builder, which then merely omits "-aid".
             node.titleAtIndex(0)->audioTracks().clear();
             node.titleAtIndex(0)->setting()->setAudioIndex(-1);
         },
         "no sound to extract"},
        {"an audio bitrate missing from the profile", DVD_To_AAC_Default_With_QVEncoder,
         [](DNDVDNode& node) { node.profile()->setAudioQuality(nullptr); }, "audio bitrate"},
        {"a video bitrate missing from the profile", DVD_To_DVD_MainBackup_MKV,
         [](DNDVDNode& node) { node.profile()->setVideoQuality(nullptr); }, "video bitrate"},
        {"a folder source without a path", DVD_To_DVD_MainBackup_MKV,
         [](DNDVDNode& node) { node.sourceInfo()->setPath(""); }, "path"},
        {"a disc without a device", DVD_To_DVD_MainBackup_ISO,
         [](DNDVDNode& node) { node.sourceInfo()->setDevicePath(""); }, "device"},
        {"an audio choice beyond the title's streams", DVD_To_DVD_MainBackup_MPEG2_With_QVEncoder,
         [](DNDVDNode& node) { node.titleAtIndex(0)->setting()->setAudioIndex(4); }, "audio stream"},
    };
    for (const Case& c : cases) {
        auto node = dvdNode();
        c.edit(*node);
        // Starts after the edit, so that only the builder's own messages are searched for the
        // reason.
        LogWatch log;
        EXPECT_EQ(c.builder(node, 0, dvdConfig()), nullptr) << c.what;
        EXPECT_NE(log.added().find(c.reason), std::string::npos) << c.what << ": " << log.added();
    }
    LogWatch log;
    // The index counts from 0 and the message from 1, so index 5 is reported as title 6. An index
    // past the end has to end in a null record and not in an access beyond the list of titles.
    EXPECT_EQ(DVD_To_AC3_Default_With_QVEncoder(dvdNode(), 5, dvdConfig()), nullptr);
    EXPECT_NE(log.added().find("no title 6"), std::string::npos) << log.added();
}
