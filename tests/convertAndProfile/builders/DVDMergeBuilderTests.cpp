// The merged-title builders: the joining run's vector for every family, its argument counts, the
// joined file's name and where it is stored, and the items that cannot be joined.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "support/TestEnvironment.h"

using namespace dvd_builders_test;
using builders_test::LogWatch;
using vantrel::testing::makeTempFolder;
using vantrel::testing::writeFile;

namespace {

using Vector = std::vector<std::string>;

}  // namespace

// Every row runs one builder on a two-title node and compares the whole vector, so an added, lost
// or moved argument fails it. The expected order is program name, part files, the family's own
// block, then the four closing arguments that all families share.
TEST(DVDMergeBuilders, EachFamilyJoinsTheTitlesFilesWithItsOwnBlock) {
    const std::string folder = makeTempFolder("join");
    const std::string out = folder + "/Movie.mp4";
    // Twelve arguments, shared by the H264 and AVC rows because both joins are expected to produce
    // the same block.
    const Vector aac = {"-of",  "lavf", "-lavfopts", "format=ipod", "-aspect",
                        "4:3",  "-oac", "faac",      "-faacopts",   "br=128:mpeg=4:object=2:raw",
                        "-ovc", "copy"};
    struct Case {
        const char* name;
        DNArgvAssembler builder;
        Vector block;
    };
    const Case cases[] = {
        {"H264", Merge_DVDTitle_To_H264_Default_With_QVEncoder, aac},
        {"AVC", Merge_DVDTitle_To_AVC_Default_With_QVEncoder, aac},
        {"MPEG4",
         Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder,
         {"-of", "lavf", "-lavfopts", "format=ipod", "-oac", "lavc", "-ovc", "copy", "-lavcopts",
          "aglobal=1:acodec=libfaac"}},
        {"FLV",
         Group_DVDTitle_To_FLV_With_QVEncoder,
         {"-of", "lavf", "-lavfopts", "format=flv", "-oac", "copy", "-ovc", "copy"}},
        {"WMV",
         Group_DVDTitle_To_WMV_With_QVEncoder,
         {"-of", "lavf", "-lavfopts", "format=asf", "-oac", "copy", "-ovc", "copy"}},
        {"AVI", Group_DVDTitle_To_AVI_With_QVEncoder, {"-of", "avi", "-oac", "copy", "-ovc", "copy"}},
        {"MPEG2", Group_DVDTitle_To_MPEG2_With_QVEncoder, {"-of", "mpeg", "-oac", "copy", "-ovc", "copy"}},
        {"MainBackupMPEG2",
         Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder,
         {"-of", "mpeg", "-oac", "copy", "-ovc", "copy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto merged = mergedNode(2, folder);
        DNEncoderConfig config = dvdConfig(folder);
        // These three switches are on, yet no expected vector shows a trace of them: the pictures
        // are copied with -ovc copy, so nothing that concerns reading or filtering a disc belongs
        // in a join.
        config.useDVDNavigation = config.deinterlace = config.safeMode = 1;
        // The number passed here is 5, while the other join tests pass -1; it must not show up in
        // the vector either.
        DNArgvRecordPtr record = c.builder(merged, 5, config);
        // An ASSERT leaves the whole test, not just this round, so the families after a failing
        // one are not run.
        ASSERT_TRUE(record);
        Vector expected = {"encoder", folder + "/part1.mp4", folder + "/part2.mp4"};
        expected.insert(expected.end(), c.block.begin(), c.block.end());
        // With these four at the end, the output name stands third from last, which is how a later
        // test finds it at argc - 3.
        expected.insert(expected.end(), {"-o", out, "-cache", "8192"});
        EXPECT_EQ(record->arguments(), expected);
        EXPECT_EQ(record->runLength, 0);
        // The builder stores the name on the node as well as in the vector. It is Movie.mp4 for
        // every family, FLV and AVI included, and it stays free from round to round because
        // building a vector writes no film.
        EXPECT_EQ(merged->outputName(), out);
        expectDiscVectorInvariants(*record, merged->outputName());
    }
}

// When the titles wrote their sound apart, each family's join encodes it once with the encoder
// its titles would have used, at the profile's bitrate, rate and channels; AC-3 where the titles
// copy the disc's sound, at the disc's own rate and channels.
TEST(DVDMergeBuilders, AJoinOfTheTitlesSoundEncodesItOnceAsTheFamilyDoes) {
    const std::string folder = makeTempFolder("joinsound");
    // Rate, channels and the joined-sound switch follow the family's block whenever the sound is
    // encoded to the profile's format.
    const Vector format = {"-srate", "44100", "-channels", "2", "-joinedsound"};
    // Rows with an empty profile use the defaults; these two change only the audio codec, so both
    // MPEG2 rows differ in nothing but where their sound comes from.
    DVDProfileValues mp2, copied;
    mp2.audioCodec = "mp2";
    copied.audioCodec = "keep origin";
    struct Case {
        const char* name;
        DNArgvAssembler builder;
        DVDProfileValues profile;
        Vector block;
    };
    // Compared with the plain join, H264 keeps its block because it encodes with faac anyway,
    // MPEG4 gains abitrate=128, and the families that copied their sound now name an encoder. FLV
    // asks for an average bitrate, WMV and AVI for a constant one.
    const Case cases[] = {
        {"H264",
         Merge_DVDTitle_To_H264_Default_With_QVEncoder,
         {},
         {"-of", "lavf", "-lavfopts", "format=ipod", "-aspect", "4:3", "-oac", "faac", "-faacopts",
          "br=128:mpeg=4:object=2:raw", "-ovc", "copy"}},
        {"MPEG4",
         Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder,
         {},
         {"-of", "lavf", "-lavfopts", "format=ipod", "-oac", "lavc", "-ovc", "copy", "-lavcopts",
          "aglobal=1:acodec=libfaac:abitrate=128"}},
        {"FLV",
         Group_DVDTitle_To_FLV_With_QVEncoder,
         {},
         {"-of", "lavf", "-lavfopts", "format=flv", "-oac", "mp3lame", "-lameopts", "abr:br=128", "-ovc", "copy"}},
        {"WMV",
         Group_DVDTitle_To_WMV_With_QVEncoder,
         {},
         {"-of", "lavf", "-lavfopts", "format=asf", "-oac", "mp3lame", "-lameopts", "mode=0:cbr:br=128", "-ovc",
          "copy"}},
        {"AVI",
         Group_DVDTitle_To_AVI_With_QVEncoder,
         {},
         {"-of", "avi", "-oac", "mp3lame", "-lameopts", "mode=0:cbr:br=128", "-ovc", "copy"}},
        {"MPEG2",
         Group_DVDTitle_To_MPEG2_With_QVEncoder,
         mp2,
         {"-of", "mpeg", "-oac", "lavc", "-lavcopts", "acodec=mp2:abitrate=128", "-ovc", "copy"}},
        {"copied sound",
         Group_DVDTitle_To_MPEG2_With_QVEncoder,
         copied,
         {"-of", "mpeg", "-oac", "lavc", "-lavcopts", "acodec=ac3:abitrate=448", "-ovc", "copy", "-joinedsound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto merged = mergedNode(2, folder, c.profile);
        DNEncoderConfig config = dvdConfig(folder);
        config.joinSound = 1;
        DNArgvRecordPtr record = c.builder(merged, -1, config);
        // A plain check instead of an ASSERT lets the remaining families run, and the continue
        // keeps the null record from being dereferenced below.
        if (!record) {
            ADD_FAILURE() << "no record";
            continue;
        }
        Vector expected = {"encoder", folder + "/part1.mp4", folder + "/part2.mp4"};
        expected.insert(expected.end(), c.block.begin(), c.block.end());
        // The copied-sound block already ends in -joinedsound and has no -srate or -channels,
        // since it keeps the disc's own. The other blocks end in something else, such as "copy",
        // and get the five format arguments here.
        if (c.block.back() != "-joinedsound") expected.insert(expected.end(), format.begin(), format.end());
        expected.insert(expected.end(), {"-o", merged->outputName(), "-cache", "8192"});
        EXPECT_EQ(record->arguments(), expected);
    }
    // The titles' own runs, in every family, ask for their sound apart.
    DNEncoderConfig config = dvdConfig(folder);
    config.joinSound = 1;
    // The same joinSound switch is given to a title's own builder on an ordinary disc node, where
    // -joinedsound must be the last argument.
    const Vector title = argumentsOf(DVD_To_H264_MovOrIpod_With_QVEncoder(dvdNode(2), 1, config));
    // Calling back() on an empty vector is undefined, so a failed build has to stop here.
    ASSERT_FALSE(title.empty());
    EXPECT_EQ(title.back(), "-joinedsound");
}

// A join's length is one argument per title plus a fixed number for the family. For H264 that is 1
// program name, 12 in the block and 4 at the end, so 17, and 99 titles give 116.
TEST(DVDMergeBuilders, CountsFollowTheTitlesAndTheAspect) {
    const std::string folder = makeTempFolder("counts");
    DVDProfileValues kept;
    // Keeping the original aspect removes "-aspect" and its value from the H264 and AVC blocks,
    // which takes 17 down to 15.
    kept.aspect = "keep origin";
    struct Case {
        DNArgvAssembler builder;
        bool keepsAspect;
        // Everything in the vector except the title paths.
        int extra;
    };
    const Case cases[] = {
        {Merge_DVDTitle_To_H264_Default_With_QVEncoder, false, 17},
        {Merge_DVDTitle_To_H264_Default_With_QVEncoder, true, 15},
        {Merge_DVDTitle_To_AVC_Default_With_QVEncoder, false, 17},
        {Merge_DVDTitle_To_AVC_Default_With_QVEncoder, true, 15},
        {Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder, false, 15},
        {Group_DVDTitle_To_FLV_With_QVEncoder, false, 13},
        {Group_DVDTitle_To_WMV_With_QVEncoder, false, 13},
        {Group_DVDTitle_To_AVI_With_QVEncoder, false, 11},
        {Group_DVDTitle_To_MPEG2_With_QVEncoder, false, 11},
        {Group_DVDTitle_To_MainBackupMPEG2_With_QVEncoder, true, 11},
    };
    for (const Case& c : cases) {
        // Two titles alone could not tell a per-title argument from a fixed one; 5 and 99 show
        // that the count grows by exactly one for each.
        for (int titles : {2, 5, 99}) {
            DNArgvRecordPtr record = c.builder(
                mergedNode(titles, folder, c.keepsAspect ? kept : DVDProfileValues{}), -1, dvdConfig(folder));
            ASSERT_TRUE(record);
            EXPECT_EQ(record->argc, titles + c.extra) << titles << " titles";
        }
    }
    auto kept2 = argumentsOf(
        Merge_DVDTitle_To_H264_Default_With_QVEncoder(mergedNode(2, folder, kept), -1, dvdConfig(folder)));
    // The count of 15 would also fit if some other pair had gone missing, so the absence of
    // -aspect is checked by itself.
    EXPECT_EQ(std::count(kept2.begin(), kept2.end(), "-aspect"), 0);
}

TEST(DVDMergeBuilders, JoinedFileHasNoTitlePartAndNeverReplacesAFile) {
    const std::string folder = makeTempFolder("named");
    auto merged = mergedNode(2, folder);
    // The file must exist before the builder runs, because the builder picks the free name. With
    // Movie.mp4 taken, the join moves on to "Movie (1).mp4".
    writeFile(folder + "/Movie.mp4", "the user's own film");
    DNArgvRecordPtr record = Group_DVDTitle_To_AVI_With_QVEncoder(merged, -1, dvdConfig(folder));
    ASSERT_TRUE(record);
    EXPECT_EQ(merged->outputName(), folder + "/Movie (1).mp4");
    // Both the node and the vector must carry the new name, or the encoder would write to one file
    // while the program looks for another.
    EXPECT_EQ(record->arguments()[record->argc - 3], folder + "/Movie (1).mp4");
}

TEST(DVDMergeBuilders, TitlesJoinInTheNodesOrder) {
    auto merged = mergedNode(3, "/parts");
    // Sorted by name the parts would come out as a, c, part2. The expected c, part2, a can only
    // come from the node's own order; the middle title keeps the name mergedNode gave it.
    merged->titleAtIndex(0)->setOutputName("/parts/c.mp4");
    merged->titleAtIndex(2)->setOutputName("/parts/a.mp4");
    const Vector arguments = argumentsOf(Group_DVDTitle_To_MPEG2_With_QVEncoder(merged, -1, dvdConfig()));
    // Guards the iterator range below, which reaches four elements into the vector.
    ASSERT_GE(arguments.size(), 4u);
    EXPECT_EQ(Vector(arguments.begin() + 1, arguments.begin() + 4),
              (Vector{"/parts/c.mp4", "/parts/part2.mp4", "/parts/a.mp4"}));
}

TEST(DVDMergeBuilders, ItemsThatCannotBeJoinedFailWithALoggedReason) {
    auto unconverted = mergedNode(3, "/parts");
    // An empty output name marks a title as not converted. Index 1 is reported as "title 2", since
    // the message counts from one.
    unconverted->titleAtIndex(1)->setOutputName("");
    auto tooLong = mergedNode(2, "/parts");
    // The whole path comes to 2111 characters: 7 for the folder, 2100 for the name and 4 for the
    // extension.
    tooLong->titleAtIndex(0)->setOutputName("/parts/" + std::string(2100, 'p') + ".mp4");
    DVDProfileValues noBitrate;
    // The H264 join writes the bitrate into its -faacopts, so it cannot be built without one.
    noBitrate.audioQuality.clear();
    struct Case {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> node;
        const char* logged;
    };
    // A null node gets the same refusal as a node of the wrong kind, so the builder has to test
    // for both before it reads any titles.
    const Case cases[] = {
        {"a single DVD", dvdNode(2), "not a set of merged titles"},
        {"nothing", nullptr, "not a set of merged titles"},
        {"no titles", mergedNode(0, "/parts"), "no titles to join"},
        {"a title that was not converted", unconverted, "title 2 was not converted"},
        {"a path too long for its buffer", tooLong, "longer than the engine takes"},
        {"a profile without audio bitrate", mergedNode(2, "/parts", noBitrate), "no audio bitrate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogWatch log;
        EXPECT_FALSE(Merge_DVDTitle_To_H264_Default_With_QVEncoder(c.node, -1, dvdConfig()));
        const std::string logged = log.added();
        // The log line must name the builder as well as the reason.
        EXPECT_NE(logged.find("Merge_DVDTitle_To_H264_Default_With_QVEncoder: cannot convert"),
                  std::string::npos)
            << logged;
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
    }
    EXPECT_TRUE(unconverted->outputName().empty()) << "a failed join names no output";
}
