// The H.264 and MPEG-4 disc builders: their worked examples as golden vectors, the container
// adapters, the options left out when the profile keeps the source's, both passes of the MPEG-4
// builder, the argument counts at both ends, and merged titles reaching the family's join.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG4.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "support/TestEnvironment.h"

using namespace dvd_builders_test;
using builders_test::LogWatch;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

using Vector = std::vector<std::string>;

// The builder's text is compared with this character by character, so the order of the options
// counts as much as their values. The transport-stream builder writes the same text without
// global_header.
const std::string kBaseline =
    "crf=22:sar=1/1:threads=auto:bitrate=1500:level_idc=30:bframes=0:no8x8dct:frameref=6:global_header:"
    "partitions=all:keyint=60:nocabac:me=umh:subq=9:weightp=0:profile=baseline:level=30";
// This and kTags must stay above the two vectors below. Namespace-scope objects in one file are
// constructed in the order they are written, so a vector placed earlier would copy strings that do
// not exist yet.
const std::string kChain = "pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts";
const std::string kTags = "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"";

const Vector kH264Example = {"encoder",      "dvd://1",
                             "-dvd-device",  "/dev/disk2",
                             "-ss",          "0",
                             "-of",          "lavf",
                             "-lavfopts",    "format=ipod",
                             "-sws",         "2",
                             "-af",          "volnorm=1",
                             "-srate",       "44100",
                             "-channels",    "2",
                             "-aspect",      "4:3",
                             "-vf",          kChain,
                             "-ofps",        "30000/1001",
                             "-oac",         "faac",
                             "-faacopts",    "br=128:mpeg=4:object=2:raw",
                             "-ovc",         "x264",
                             "-x264encopts", kBaseline,
                             "-info",        kTags,
                             "-aid",         "128",
                             "-o",           "/Movies/MOVIE_T1.mp4"};

// The indexes the tests rely on are 11 for the container format, 17 for the -lavcopts text, 18 for
// -passlogfile and 33 for the output. Dropping the pass log pair moves the output from 33 to 31.
// Unlike the H.264 vector, this one puts the volume filter after -o.
const Vector kMPEG4FirstPass = {
    "encoder",
    "dvd://1",
    "-dvd-device",
    "/dev/disk2",
    "-ss",
    "0",
    "-srate",
    "44100",
    "-of",
    "lavf",
    "-lavfopts",
    "format=ipod",
    "-oac",
    "lavc",
    "-ovc",
    "lavc",
    "-lavcopts",
    "aglobal=1:vglobal=1:vcodec=mpeg4:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:vbitrate=1500:"
    "abitrate=128:threads=2:vpass=1",
    "-passlogfile",
    "/tmp/passlog",
    "-channels",
    "2",
    "-aspect",
    "4:3",
    "-vf",
    kChain,
    "-info",
    kTags,
    "-ofps",
    "30000/1001",
    "-aid",
    "128",
    "-o",
    "/dev/null",
    "-af",
    "volnorm=1"};

// Works on its own copy, so the shared example stays whole. For every option named, the first
// match goes together with the element after it, which means the option must have a value. An
// option that is absent is passed over.
Vector without(Vector vector, const std::vector<std::string>& options) {
    for (const std::string& option : options) {
        auto at = std::find(vector.begin(), vector.end(), option);
        if (at != vector.end()) vector.erase(at, at + 2);
    }
    return vector;
}

// Everything a title can add: an aspect, a frame rate, a subtitle file, a trim, safe mode.
void editFully(DNDVDNode& node, const std::string& subtitleFile, DNEncoderConfig& config) {
    // Edits the first title only. The trim keeps the part from 0.1 to 0.6, half the title, which
    // the caller expects to see as a run length of 500.
    DNDVDTitle& title = *node.titleAtIndex(0);
    addSubtitleFile(title, subtitleFile, "UTF-8", "en");
    title.setting()->setSubtitleEnable(true);
    title.setting()->setSubtitleIndex(0);
    trim(title, 0.1f, 0.6f);
    // Safe mode belongs to the configuration and not to the title, so the caller has to hand this
    // same object to the builder for the edit to show.
    config.safeMode = 1;
}

// One codec's entry points. The first four convert a single title into different containers, and
// merged is the join they are expected to fall back on for a merged node.
struct Family {
    const char* name;
    DNArgvAssembler movOrIpod, psp, mp4, fixedMP4;
    DNArgvAssembler merged;
};
// The rows are filled by position and all five functions share one type, so two swapped entries
// would still compile and would test the wrong container.
const Family kFamilies[] = {
    {"H264", DVD_To_H264_MovOrIpod_With_QVEncoder, DVD_To_H264_PSP_With_QVEncoder,
     DVD_To_H264_MP4_With_QVEncoder, DVD_To_PS_H264_With_QVEncoder,
     Merge_DVDTitle_To_H264_Default_With_QVEncoder},
    {"MPEG4", DVD_To_MPEG4_MovOrIpod_With_QVEncoder, DVD_To_MPEG4_PSP_With_QVEncoder,
     DVD_To_MPEG4_MP4_With_QVEncoder, DVD_To_PS_MPEG4_With_QVEncoder,
     Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder},
};

// Gives the value after -lavfopts, or an empty string when the option is missing or is the last
// element. An empty vector therefore shows up as a failed comparison and not as a read past the
// end.
std::string formatOf(const Vector& vector) {
    auto at = std::find(vector.begin(), vector.end(), "-lavfopts");
    return at == vector.end() || at + 1 == vector.end() ? std::string() : at[1];
}

}  // namespace

TEST(DVDH264Builder, WorkedExampleThroughTheMovOrIpodAdapter) {
    auto node = dvdNode();
    DNArgvRecordPtr record = DVD_To_H264_MovOrIpod_With_QVEncoder(node, 0, dvdConfig());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->arguments(), kH264Example);
    EXPECT_EQ(record->argc, 38);
    // A title without a trim reports a run length of 0, and its vector has no -endpos pair.
    EXPECT_EQ(record->runLength, 0);
    // The builder stores the output path on the title as well as writing it after -o. Title index
    // 0 becomes the T1 in the name.
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), "/Movies/MOVIE_T1.mp4");
    expectDiscVectorInvariants(*record, node->titleAtIndex(0)->outputName());
}

TEST(DVDH264Builder, KeptAspectAndFrameRateLeaveTheirPairsOutAndCoresOrPassesChangeNothing) {
    DVDProfileValues kept;
    // This text in the profile stands for the source's own value. Both pairs disappear whole,
    // option and value, so 38 arguments become 34.
    kept.aspect = kept.frameRate = "keep origin";
    EXPECT_EQ(argumentsOf(DVD_To_H264_MovOrIpod_With_QVEncoder(dvdNode(1, kept), 0, dvdConfig())),
              without(kH264Example, {"-aspect", "-ofps"}));

    // Two passes and eight cores leave no trace here: the x264 text keeps threads=auto, no pass
    // options appear, and -o still names the real file although the pass index is 0.
    DNEncoderConfig busy = twoPassConfig(0);
    busy.cpuCores = 8;
    EXPECT_EQ(argumentsOf(DVD_To_H264_MovOrIpod_With_QVEncoder(dvdNode(), 0, busy)), kH264Example);
}

TEST(DVDH264Builder, HighProfileVariantKeepsTheBlocksInAnMP4) {
    Vector expected = kH264Example;
    // Apart from the container, only the x264 text at index 31 differs from the example: no8x8dct
    // and nocabac are gone, the level is 41, there are 4 reference frames and the profile is high.
    expected[9] = "format=mp4";
    expected[31] =
        "crf=22:sar=1/"
        "1:threads=auto:bitrate=1500:level_idc=41:bframes=0:frameref=4:global_header:partitions=all:"
        "keyint=60:me=umh:subq=9:weightp=0:profile=high";
    EXPECT_EQ(argumentsOf(DVD_To_PS_H264_With_QVEncoder(dvdNode(), 0, dvdConfig())), expected);
}

TEST(DVDFamilyVectors, ArgumentCountsRunFromBareTitlesToFullyEditedOnes) {
    // Bare: no aspect, frame rate, sound, subtitles, trim or safe mode. Full: all of them with a
    // subtitle file, and for MPEG-4 the second pass of two.
    struct Case {
        const char* family;
        DNArgvAssembler builder;
        // The low counts follow from the examples. H.264 starts at 38, loses 4 for aspect and
        // frame rate, and swaps the two-element -aid pair for a lone -nosound: 33. One-pass MPEG-4
        // starts at 34 and reaches 29 in the same way. At the other end the trim and safe mode add
        // 4, and the subtitle file accounts for the remaining 20: 38 + 4 + 20 = 62 and 36 + 4 + 20
        // = 60.
        int fewest, most;
        DNEncoderConfig fullConfig;
        Vector tail;
    };
    const Case cases[] = {
        {"H264",
         DVD_To_H264_MovOrIpod_With_QVEncoder,
         33,
         62,
         dvdConfig(),
         {"-o", "/Movies/MOVIE_T1.mp4", "-endpos", "500", "-mc", "0"}},
        {"MPEG4",
         DVD_To_MPEG4_MovOrIpod_With_QVEncoder,
         29,
         60,
         twoPassConfig(1),
         {"-o", "/Movies/MOVIE_T1.mp4", "-af", "volnorm=1", "-endpos", "500", "-mc", "0"}},
    };
    const std::string subtitles = writeFile(makeTempFolder("subs") + "/a.srt", "1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        DVDProfileValues bare;
        bare.aspect = bare.frameRate = "keep origin";
        auto node = dvdNode(1, bare);
        // An audio choice of -1 means that no stream is selected, although the title still has
        // one.
        node->titleAtIndex(0)->setting()->setAudioIndex(-1);
        DNArgvRecordPtr fewest = c.builder(node, 0, dvdConfig());
        ASSERT_TRUE(fewest);
        EXPECT_EQ(fewest->argc, c.fewest);

        auto full = dvdNode();
        // A copy is needed because editFully switches safe mode on and the table is const.
        DNEncoderConfig config = c.fullConfig;
        editFully(*full, subtitles, config);
        DNArgvRecordPtr most = c.builder(full, 0, config);
        ASSERT_TRUE(most);
        EXPECT_EQ(most->argc, c.most);
        EXPECT_EQ(most->runLength, 500);
        // Only the end of the vector is compared, as long as the case's tail. That fixes the order
        // after the output file: the volume filter for MPEG-4, then the trim, then safe mode.
        const Vector arguments = most->arguments();
        EXPECT_EQ(Vector(arguments.end() - static_cast<std::ptrdiff_t>(c.tail.size()), arguments.end()),
                  c.tail);
        expectDiscVectorInvariants(*most, full->titleAtIndex(0)->outputName());
    }
}

TEST(DVDMPEG4Builder, WorkedExampleInTwoPasses) {
    auto node = dvdNode();
    // The pass index counts from 0 while the engine's vpass counts from 1, so index 0 gives
    // vpass=1 and index 1 gives vpass=2.
    DNArgvRecordPtr first = DVD_To_MPEG4_MovOrIpod_With_QVEncoder(node, 0, twoPassConfig(0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->arguments(), kMPEG4FirstPass);
    EXPECT_EQ(first->argc, 36);
    // The first pass sends its output to /dev/null, yet the title already carries the real file
    // name.
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), "/Movies/MOVIE_T1.mp4");

    Vector second = kMPEG4FirstPass;
    // Replacing the last character works only while the pass number is a single digit at the very
    // end of the -lavcopts text.
    second[17].back() = '2';
    second[33] = "/Movies/MOVIE_T1.mp4";
    EXPECT_EQ(argumentsOf(DVD_To_MPEG4_MovOrIpod_With_QVEncoder(node, 0, twoPassConfig(1))), second);
    EXPECT_EQ(node->titleAtIndex(0)->outputName(), "/Movies/MOVIE_T1.mp4");
}

TEST(DVDMPEG4Builder, OnePassHasNoPassOptionsAndWritesTheFileWhateverThePassIndex) {
    Vector onePass = without(kMPEG4FirstPass, {"-passlogfile"});
    // Cuts from the pass option to the end of the text. If the option were not found, erase would
    // throw, so a changed example cannot slip through unnoticed.
    onePass[17].erase(onePass[17].find(":vpass=1"));
    onePass[31] = "/Movies/MOVIE_T1.mp4";
    DNEncoderConfig config = dvdConfig();
    // Index 0 would select the first pass of two. With a single pass it must not send the output
    // to /dev/null.
    config.passIndex = 0;
    EXPECT_EQ(argumentsOf(DVD_To_MPEG4_MovOrIpod_With_QVEncoder(dvdNode(), 0, config)), onePass);

    config.cpuCores = 4;
    const Vector fourCores = argumentsOf(DVD_To_MPEG4_MovOrIpod_With_QVEncoder(dvdNode(), 0, config));
    // Stops the test before index 17 is read from a vector that is too short.
    ASSERT_EQ(fourCores.size(), onePass.size());
    EXPECT_NE(fourCores[17].find(":threads=4"), std::string::npos) << fourCores[17];

    Vector fixed = onePass;
    fixed[11] = "format=mp4";
    // The fixed MP4 variant drops vglobal's neighbour level=30 and adds coder=1 after the thread
    // count.
    fixed[17] =
        "aglobal=1:vglobal=1:vcodec=mpeg4:vmax_b_frames=0:autoaspect:acodec=libfaac:vbitrate=1500:abitrate="
        "128:"
        "threads=2:coder=1";
    EXPECT_EQ(argumentsOf(DVD_To_PS_MPEG4_With_QVEncoder(dvdNode(), 0, dvdConfig())), fixed);
    fixed[17] += ":vpass=2";
    // The pass log pair goes straight after the -lavcopts value at index 17. The output needs no
    // change, since the second pass writes the real file.
    fixed.insert(fixed.begin() + 18, {"-passlogfile", "/tmp/passlog"});
    EXPECT_EQ(argumentsOf(DVD_To_PS_MPEG4_With_QVEncoder(dvdNode(), 0, twoPassConfig(1))), fixed);
}

TEST(DVDMPEG4Builder, ProfilesOrPassesMissingWhatTheOptionsNeedFailTheItem) {
    DVDProfileValues noCodec;
    noCodec.videoCodec.clear();
    LogWatch log;
    EXPECT_FALSE(DVD_To_MPEG4_MovOrIpod_With_QVEncoder(dvdNode(1, noCodec), 0, dvdConfig()));
    EXPECT_NE(log.added().find("the profile gives no video codec"), std::string::npos);

    // Two passes with an empty pass log path: the second pass would have no statistics to read, so
    // the builder gives no record.
    DNEncoderConfig noLog = twoPassConfig(0, "");
    EXPECT_FALSE(DVD_To_MPEG4_MovOrIpod_With_QVEncoder(dvdNode(), 0, noLog));
    EXPECT_NE(log.added().find("without a pass log"), std::string::npos);

    DVDProfileValues noBitrate;
    noBitrate.videoQuality.clear();
    EXPECT_FALSE(DVD_To_H264_MovOrIpod_With_QVEncoder(dvdNode(1, noBitrate), 0, dvdConfig()));
    // The logged name is that of the shared H.264 builder and not of the adapter called, which
    // shows that the adapter passes the work on. The message counts titles from 1, so index 0 is
    // reported as title 1.
    EXPECT_NE(log.added().find("_DVD_To_H264_Default_With_QVEncoder: cannot convert /dev/disk2: title 1: the "
                               "profile gives no video bitrate"),
              std::string::npos);
}

TEST(DVDContainerAdapters, SuffixChoosesMovOrIpodAndPSPIsFixed) {
    struct Case {
        const char* suffix;
        const char* movOrIpod;
    };
    // The suffix is compared without regard to case, and whatever is not mov falls to the ipod
    // format, 3gp included.
    const Case cases[] = {{"mov", "format=mov"},  {"MOV", "format=mov"},  {"Mov", "format=mov"},
                          {"mp4", "format=ipod"}, {"m4v", "format=ipod"}, {"3gp", "format=ipod"}};
    for (const Family& family : kFamilies) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(family.name) + " " + c.suffix);
            DVDProfileValues values;
            values.suffix = c.suffix;
            auto node = dvdNode(1, values);
            EXPECT_EQ(formatOf(argumentsOf(family.movOrIpod(node, 0, dvdConfig()))), c.movOrIpod);
            EXPECT_EQ(formatOf(argumentsOf(family.psp(node, 0, dvdConfig()))), "format=psp");
            // The suffix goes into the file name exactly as the profile spells it, so MOV gives
            // MOVIE_T1.MOV even though the format is written in lower case.
            EXPECT_EQ(node->titleAtIndex(0)->outputName(), std::string("/Movies/MOVIE_T1.") + c.suffix);
            EXPECT_EQ(formatOf(argumentsOf(family.mp4(node, 0, dvdConfig()))), "format=mp4");
        }
    }
}

TEST(DVDContainerAdapters, MergedTitlesReachTheFamilysJoinWhateverTheContainer) {
    const std::string folder = makeTempFolder("merged");
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        auto merged = mergedNode(3, folder);
        const Vector join = argumentsOf(family.merged(merged, -1, dvdConfig(folder)));
        // Without this check, two empty vectors would compare as equal below.
        ASSERT_FALSE(join.empty());
        for (DNArgvAssembler entry : {family.movOrIpod, family.psp, family.mp4, family.fixedMP4}) {
            // The adapters get a title index of 1 and a first pass of two, while the direct call
            // had -1 and one pass. Equal vectors show that neither matters for a join. The folder
            // has to be the same in both configurations.
            DNArgvRecordPtr record = entry(merged, 1, twoPassConfig(0, "/tmp/passlog", folder));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->arguments(), join);
            EXPECT_EQ(merged->outputName(), folder + "/Movie.mp4");
        }
    }
}
