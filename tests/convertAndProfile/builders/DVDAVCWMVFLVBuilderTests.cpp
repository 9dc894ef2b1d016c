// The AVC, WMV and FLV disc builders: their vectors for a plain title, what each reads of the
// profile and the configuration (and what it ignores), their longest vectors and the hand-off of
// merged titles.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVC.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FLV.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+WMV.h"

using namespace dvd_builders_test;
using builders_test::contains;
using builders_test::containsRun;
using Arguments = std::vector<std::string>;

namespace {

// A width of 320 with a height of -2 leaves the scaler to work the height out from the aspect, and
// eq2=1:1:0:1 leaves the picture's levels as they are. The chain is one argument and is compared
// as a whole, so a filter added, dropped or moved in the builders breaks each test that uses it.
constexpr const char* kChain = "pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts";
// The quotation marks belong to the argument itself: it goes to the engine without a shell that
// would strip them. "unknown" is what the builders write for an artist or genre that the node does
// not carry.
constexpr const char* kTags = "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"";
// The two literals join into a single argument, so the first has to end in a colon. crf asks for a
// quality and not for a bitrate, which is why no profile bitrate appears here.
constexpr const char* kAVCOptions =
    "crf=22:sar=1/1:threads=auto:global_header:level_idc=30:bframes=0:no8x8dct:frameref=6:partitions=all:"
    "keyint=60:nocabac:trellis=1:chroma_me:me=umh:weightp=0:subq=5:profile=baseline:level=30";

// Aspect and frame rate kept as the source's, so that neither block appears.
DVDProfileValues plainProfile(const std::string& suffix) {
    // What is not set here keeps the helper's defaults, and the expected vectors lean on them:
    // 44100 Hz, two channels, 128 for the sound and 1500 for the FLV picture.
    DVDProfileValues values;
    values.aspect = "keep origin";
    values.frameRate = "keep origin";
    values.suffix = suffix;
    return values;
}

// Title index 0 is passed for merged nodes too. Use it where only the argument texts matter; a
// test that also needs the run length has to call the builder and keep the record.
Arguments build(DNArgvAssembler builder, const std::shared_ptr<NXBasicMediaNode>& node,
                const DNEncoderConfig& config = dvdConfig()) {
    return argumentsOf(builder(node, 0, config));
}

// The source block and then the start block. An untrimmed title still gets its "-ss" with 0, so
// the pair can't be left out of an expected vector.
const Arguments kHead = {"encoder", "dvd://1", "-dvd-device", "/dev/disk2", "-ss", "0"};

}  // namespace

// The whole vector is compared, so a missing, extra or misplaced argument fails as surely as a
// wrong value. Each of the three plain vectors comes to 32 arguments: 6 of the head, 24 of the
// middle, then "-o" and the path.
TEST(DVDAVCWMVFLVBuilders, VectorsOfAPlainTitle) {
    // Between the source and start blocks and "-o".
    const Arguments avc = {
        "-of",          "lavf",      "-lavfopts", "format=mp4", "-ovc",      "x264",
        "-x264encopts", kAVCOptions, "-vf",       kChain,       "-channels", "2",
        "-srate",       "44100",     "-oac",      "faac",       "-faacopts", "br=128:mpeg=4:object=2:raw",
        "-af",          "volnorm=1", "-info",     kTags,        "-aid",      "128"};
    // Unlike AVC and FLV, WMV names the sample rate twice: in "-srate" and again as a resampling
    // step that stands ahead of the volume step within "-af".
    const Arguments wmv = {"-of",       "lavf",
                           "-lavfopts", "format=wmv",
                           "-ovc",      "lavc",
                           "-lavcopts", "aglobal=1:vglobal=1:vcodec=wmv2:autoaspect",
                           "-srate",    "44100",
                           "-channels", "2",
                           "-oac",      "mp3lame",
                           "-lameopts", "mode=0:cbr:br=128",
                           "-af",       "lavcresample=44100,volnorm=1",
                           "-vf",       kChain,
                           "-info",     kTags,
                           "-aid",      "128"};
    // Quality changes two places of the FLV vector, and these are the parameters: the codec
    // options, and the scaler pair that normal quality alone has between "-lavcopts" and "-vf".
    const auto flv = [](const std::string& options, const Arguments& scaling) {
        Arguments middle = {"-srate",    "44100",      "-af",  "volnorm=1", "-of",       "lavf",
                            "-lavfopts", "format=flv", "-oac", "mp3lame",   "-channels", "2",
                            "-lameopts", "abr:br=128", "-ovc", "lavc",      "-lavcopts", options};
        middle.insert(middle.end(), scaling.begin(), scaling.end());
        middle.insert(middle.end(), {"-vf", kChain, "-aid", "128"});
        return middle;
    };
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        std::string suffix;
        bool highQuality, safeMode;
        Arguments middle;
        Arguments tail;  // after "-o" and the path
    };
    // Safe mode adds "-mc 0" behind the output path for AVC and FLV. The WMV row with both flags
    // set expects the very same middle as the plain row and an empty tail, which is how ignoring
    // them is shown.
    const Case cases[] = {
        {"AVC", DVD_To_AVC_Default_With_QVEncoder, "mp4", false, false, avc, {}},
        {"AVC in safe mode", DVD_To_AVC_Default_With_QVEncoder, "mp4", false, true, avc, {"-mc", "0"}},
        {"WMV", DVD_To_WMV_MP3_Default_With_QVEncoder, "wmv", false, false, wmv, {}},
        {"WMV ignores safe mode and quality",
         DVD_To_WMV_MP3_Default_With_QVEncoder,
         "wmv",
         true,
         true,
         wmv,
         {}},
        {"FLV, normal quality",
         DVD_To_FLV_With_QVEncoder,
         "flv",
         false,
         false,
         flv("vcodec=flv:vbitrate=1500:mv0:trell:v4mv:cbp:last_pred=3", {"-sws", "2"}),
         {}},
        {"FLV, high quality, safe mode",
         DVD_To_FLV_With_QVEncoder,
         "flv",
         true,
         true,
         flv("vcodec=flv:vbitrate=1500:mbd=2:mv0:trell:v4mv:cbp:last_pred=3", {}),
         {"-mc", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = dvdNode(1, plainProfile(c.suffix));
        DNEncoderConfig config = dvdConfig();
        config.highQuality = c.highQuality ? 1 : 0;
        config.safeMode = c.safeMode ? 1 : 0;
        // The builder is called directly and not through build(), because the run length and the
        // title's stored name are checked along with the arguments.
        DNArgvRecordPtr record = c.builder(node, 0, config);
        // This has to be an ASSERT: the lines below dereference the record, and a null one would
        // crash the run instead of failing the case.
        ASSERT_TRUE(record);
        Arguments expected = kHead;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        // The file name carries the title's number counted from 1, so index 0 with the suffix mp4
        // gives /Movies/MOVIE_T1.mp4.
        expected.insert(expected.end(), {"-o", "/Movies/MOVIE_T1." + c.suffix});
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(record->arguments(), expected);
        // An untrimmed title leaves the run length at 0.
        EXPECT_EQ(record->runLength, 0);
        expectDiscVectorInvariants(*record, node->titleAtIndex(0)->outputName());
    }
}

TEST(DVDAVCWMVFLVBuilders, ProfileAndEditValuesInTheOptionTexts) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        std::string audioQuality, videoQuality;
        unsigned volume;
        Arguments run;
    };
    // A volume other than 100 replaces the normalising step instead of joining it: 200 turns
    // volnorm=1 into volume=10. In the WMV row the resampling stays in front of it in the same
    // argument. Values that a row doesn't vary are the defaults, 128, 1500 and 100, so each row
    // has a single cause.
    const Case cases[] = {
        {"AVC audio bitrate",
         DVD_To_AVC_Default_With_QVEncoder,
         "160",
         "1500",
         100,
         {"-faacopts", "br=160:mpeg=4:object=2:raw"}},
        {"FLV audio bitrate", DVD_To_FLV_With_QVEncoder, "96", "1500", 100, {"-lameopts", "abr:br=96"}},
        {"FLV video bitrate",
         DVD_To_FLV_With_QVEncoder,
         "128",
         "800",
         100,
         {"-lavcopts", "vcodec=flv:vbitrate=800:mv0:trell:v4mv:cbp:last_pred=3"}},
        {"FLV doubled volume",
         DVD_To_FLV_With_QVEncoder,
         "128",
         "1500",
         200,
         {"-srate", "44100", "-af", "volume=10"}},
        {"WMV audio bitrate",
         DVD_To_WMV_MP3_Default_With_QVEncoder,
         "128",
         "1500",
         100,
         {"-lameopts", "mode=0:cbr:br=128"}},
        {"WMV doubled volume after resampling",
         DVD_To_WMV_MP3_Default_With_QVEncoder,
         "128",
         "1500",
         200,
         {"-af", "lavcresample=44100,volume=10"}},
        {"AVC doubled volume",
         DVD_To_AVC_Default_With_QVEncoder,
         "128",
         "1500",
         200,
         {"br=128:mpeg=4:object=2:raw", "-af", "volume=10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The suffix mp4 serves all three builders here, since no expected run reaches the output
        // path.
        DVDProfileValues values = plainProfile("mp4");
        values.audioQuality = c.audioQuality;
        values.videoQuality = c.videoQuality;
        auto node = dvdNode(1, values);
        // Volume belongs to the title's own setting and not to the profile, so it has to be set on
        // the node before the builder reads it.
        node->titleAtIndex(0)->setting()->setVolume(c.volume);
        EXPECT_TRUE(containsRun(build(c.builder, node), c.run));
    }
}

TEST(DVDAVCWMVFLVBuilders, FixedQualityBuildersIgnoreTheProfilesVideoBitrate) {
    for (DNArgvAssembler builder :
         {DVD_To_AVC_Default_With_QVEncoder, DVD_To_WMV_MP3_Default_With_QVEncoder}) {
        // high is copied from low within the same declaration, so the bitrates set below are the
        // only difference between the two profiles.
        DVDProfileValues low = plainProfile("mp4"), high = low;
        low.videoQuality = "300";
        high.videoQuality = "9000";
        const Arguments arguments = build(builder, dvdNode(1, low));
        // Two empty vectors would compare equal as well, so the comparison below proves something
        // only once this holds.
        EXPECT_FALSE(arguments.empty());
        EXPECT_EQ(arguments, build(builder, dvdNode(1, high)));
        // The low profile is kept and only the configuration changes, so a difference would have
        // to come from the cores or the passes.
        DNEncoderConfig otherConfig = dvdConfig();
        otherConfig.cpuCores = 8;
        otherConfig.twoPass = 1;
        EXPECT_EQ(arguments, build(builder, dvdNode(1, low), otherConfig)) << "cores and passes play no part";
    }
}

TEST(DVDAVCWMVFLVBuilders, SoundOptionsStandEvenWithoutSound) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        Arguments soundOptions;
        Arguments beforeNosound;
    };
    // "-nosound" takes the place that "-aid 128" has in the plain vectors, just before "-o". For
    // FLV that is right behind the filter chain, as no tags stand between them.
    const Case cases[] = {
        {"AVC",
         DVD_To_AVC_Default_With_QVEncoder,
         {"-channels", "2", "-srate", "44100", "-oac", "faac", "-faacopts", "br=128:mpeg=4:object=2:raw"},
         {"-info", kTags, "-nosound", "-o"}},
        {"WMV",
         DVD_To_WMV_MP3_Default_With_QVEncoder,
         {"-srate", "44100", "-channels", "2", "-oac", "mp3lame", "-lameopts", "mode=0:cbr:br=128"},
         {"-info", kTags, "-nosound", "-o"}},
        {"FLV",
         DVD_To_FLV_With_QVEncoder,
         {"-oac", "mp3lame", "-channels", "2", "-lameopts", "abr:br=128"},
         {"-vf", kChain, "-nosound", "-o"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = dvdNode(1, plainProfile("mp4"));
        // Only the streams are removed; the audio choice in the title's setting is left alone.
        node->titleAtIndex(0)->audioTracks().clear();
        const Arguments arguments = build(c.builder, node);
        EXPECT_TRUE(containsRun(arguments, c.soundOptions));
        EXPECT_TRUE(containsRun(arguments, c.beforeNosound));
    }
}

TEST(DVDAVCWMVFLVBuilders, FlashVectorsCarryNoTags) {
    auto node = dvdNode(1, plainProfile("flv"));
    node->nodeInfo()->setArtist("Band");
    node->nodeInfo()->setGenre("Live");
    const Arguments arguments = build(DVD_To_FLV_With_QVEncoder, node);
    // An empty vector would lack "-info" too, so a failed build must stop the test before that
    // check.
    ASSERT_FALSE(arguments.empty());
    EXPECT_FALSE(contains(arguments, "-info"));
    // The same node goes to a builder that does write tags. Band and Live turning up here shows
    // that the values were on the node and that the FLV builder left them out.
    EXPECT_TRUE(containsRun(build(DVD_To_WMV_MP3_Default_With_QVEncoder, node),
                            {"-info", "name=\"MOVIE\":artist=\"Band\":genre=\"Live\""}));
}

TEST(DVDAVCWMVFLVBuilders, LongestVectors) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        int count;
    };
    const Case cases[] = {
        {"AVC", DVD_To_AVC_Default_With_QVEncoder, 60},
        {"WMV", DVD_To_WMV_MP3_Default_With_QVEncoder, 58},
        {"FLV", DVD_To_FLV_With_QVEncoder, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The default profile is used and not plainProfile(), whose "keep origin" values would
        // suppress the aspect and frame-rate blocks and shorten the vector.
        expectLongestVector(c.builder, dvdNode(1, {}), c.count);
    }
}

// The format texts tell the two roads apart for AVC and WMV: a single title is written as mp4 or
// wmv, a merged node as ipod or asf. For FLV both say flv, so there the comparison with the merge
// builder decides.
TEST(DVDAVCWMVFLVBuilders, MergedTitlesAreJoinedByTheirFamilysMergeBuilder) {
    struct Case {
        DNArgvAssembler builder, mergeBuilder;
        std::string format;
    };
    const Case cases[] = {
        {DVD_To_AVC_Default_With_QVEncoder, Merge_DVDTitle_To_AVC_Default_With_QVEncoder, "format=ipod"},
        {DVD_To_WMV_MP3_Default_With_QVEncoder, Group_DVDTitle_To_WMV_With_QVEncoder, "format=asf"},
        {DVD_To_FLV_With_QVEncoder, Group_DVDTitle_To_FLV_With_QVEncoder, "format=flv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        auto merged = mergedNode(3, "/tmp/parts");
        const Arguments arguments = build(c.builder, merged);
        EXPECT_TRUE(contains(arguments, c.format));
        // build() passed title index 0 and the merge builder gets -1, yet the vectors must agree:
        // on a merged node the title index has no influence.
        EXPECT_EQ(arguments, argumentsOf(c.mergeBuilder(merged, -1, dvdConfig())));
    }
}
