// The MPEG-2 and transport-stream disc builders: the worked vectors, the sound of each MPEG-2
// member with and without a chosen stream, safe mode, trims, the video bitrate caps, the members
// that copy another builder's vector, and the hand-off of merged titles; and, for every AVI, FLV,
// MPEG-2 and transport-stream builder, that a profile's video bitrate text too long for the
// builder's own option text fails the item.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FLV.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG4.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+TS.h"

using namespace dvd_builders_test;
using builders_test::contains;
using builders_test::containsRun;
using builders_test::LogWatch;
using Arguments = std::vector<std::string>;

namespace {

constexpr const char* kChain = "pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts";
constexpr const char* kTags = "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"";
// The disc, the device and the start time open the MPEG-2 and transport-stream vectors below
// alike, so the expected values add only what follows.
const Arguments kHead = {"encoder", "dvd://1", "-dvd-device", "/dev/disk2", "-ss", "0"};

// Changes the suffix alone and leaves the other profile values at their defaults, so the picture
// and sound settings match across the tests.
DVDProfileValues suffixed(const std::string& suffix) {
    DVDProfileValues values;
    values.suffix = suffix;
    return values;
}

// The worked example's node: its only audio stream has six channels.
std::shared_ptr<DNDVDNode> sixChannelNode(const DVDProfileValues& values) {
    // Changes the first audio stream in place, so the title must have one. Six channels in the
    // source against two in the profile make it visible which of them a builder writes.
    auto node = dvdNode(1, values);
    node->titleAtIndex(0)->audioTracks()[0]->setChannel(6);
    return node;
}

// Converts the title at index 0. Tests that also need the run length or the argument count call
// the builder themselves and keep the record.
Arguments build(DNArgvAssembler builder, const std::shared_ptr<NXBasicMediaNode>& node,
                const DNEncoderConfig& config = dvdConfig()) {
    return argumentsOf(builder(node, 0, config));
}

// Appends the parts in the order given, because the expected vectors are compared element by
// element.
Arguments joined(std::initializer_list<Arguments> parts) {
    Arguments all;
    for (const Arguments& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The audio text must be empty or end with a colon, because autoaspect follows it without a
// separator. An empty text gives "vstrict=0:autoaspect", and "acodec=mp2:abitrate=128:" gives
// "abitrate=128:autoaspect".
std::string mpeg2Options(const char* buffer, int maxRate, const std::string& audio, int videoRate = 1500,
                         int cores = 2) {
    return "vcodec=mpeg2video:vrc_buf_size=" + std::string(buffer) +
           ":vrc_maxrate=" + std::to_string(maxRate) + ":vbitrate=" + std::to_string(videoRate) +
           ":keyint=15:vstrict=0:" + audio +
           "autoaspect:vmax_b_frames=2:vb_strategy=1:threads=" + std::to_string(cores);
}

}  // namespace

TEST(DVDMPEG2Builders, WorkedVectorsOfTheThreeMembers) {
    // The part the three members have in common, from the frame rate to the output file. The
    // copying member still adds -mc 0 after it.
    const Arguments fromFrameRate = {"-ofps", "30000/1001", "-info", kTags,
                                     "-aid",  "128",        "-o",    "/Movies/MOVIE_T1.mpg"};
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        Arguments expected;
    };
    // The copying member writes the stream's own 6 channels, after -oac. The two re-encoding
    // members write the profile's 2, before -oac. The member that makes AC-3 anew takes the DVD
    // format, buffer and peak of the copying one and the argument order of the MP2 one.
    const Case cases[] = {
        {"AC-3 copied", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder,
         joined({kHead,
                 {"-oac", "copy", "-channels", "6", "-ovc", "lavc", "-of", "mpeg", "-mpegopts",
                  "format=dvd:tsaf", "-vf", kChain, "-lavcopts", mpeg2Options("1835", 5800, "")},
                 fromFrameRate,
                 {"-mc", "0"}})},
        {"MP2", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder,
         joined(
             {kHead,
              {"-channels", "2", "-oac", "lavc", "-ovc", "lavc", "-of", "mpeg", "-mpegopts", "format=mpeg2",
               "-vf", kChain, "-lavcopts", mpeg2Options("1792", 20000, "acodec=mp2:abitrate=128:")},
              fromFrameRate})},
        {"AC-3 made anew", DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder,
         joined({kHead,
                 {"-channels", "2", "-oac", "lavc", "-ovc", "lavc", "-of", "mpeg", "-mpegopts",
                  "format=dvd:tsaf", "-vf", kChain, "-lavcopts",
                  mpeg2Options("1835", 5800, "acodec=ac3_fixed:abitrate=128:")},
                 fromFrameRate})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto node = sixChannelNode(suffixed("mpg"));
        DNArgvRecordPtr record = c.builder(node, 0, dvdConfig());
        ASSERT_TRUE(record);
        EXPECT_EQ(record->arguments(), c.expected);
        // The title is not trimmed, so nothing limits the run.
        EXPECT_EQ(record->runLength, 0);
        expectDiscVectorInvariants(*record, node->titleAtIndex(0)->outputName());
    }
}

TEST(DVDMPEG2Builders, SoundWithoutAChosenStream) {
    // A title can lack a chosen stream in two ways, no streams at all or a choice of -1, and both
    // must give the same arguments.
    for (bool noStreams : {true, false}) {
        SCOPED_TRACE(noStreams ? "title without audio streams" : "audio choice -1");
        auto node = sixChannelNode(suffixed("mpg"));
        if (noStreams) {
            // Only the list is emptied. The title's audio choice stays as it was, so the builder
            // has to cope with a choice that no longer points at a stream.
            node->titleAtIndex(0)->audioTracks().clear();
        } else {
            node->titleAtIndex(0)->setting()->setAudioIndex(-1);
        }
        const Arguments copied = build(DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, node);
        EXPECT_TRUE(containsRun(copied, {"-ss", "0", "-oac", "copy", "-ovc", "lavc"}));
        // The copying member takes its channel count from the stream, so without a stream the pair
        // is left out. The MP2 member reads the profile and still writes 2. In both, -nosound
        // stands where -aid 128 was.
        EXPECT_FALSE(contains(copied, "-channels"));
        EXPECT_TRUE(containsRun(copied, {"-info", kTags, "-nosound", "-o"}));

        const Arguments mp2 = build(DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, node);
        EXPECT_TRUE(containsRun(mp2, {"-ss", "0", "-channels", "2", "-oac", "lavc", "-ovc", "lavc"}));
        EXPECT_TRUE(containsRun(mp2, {"-info", kTags, "-nosound", "-o"}));
    }
}

TEST(DVDMPEG2Builders, ChannelCountOfTheReencodingMembersIsReadAsANumber) {
    struct Case {
        std::string channels;
        bool written;
        std::string count;
    };
    // The leading number is what counts: "2 (stereo)" gives 2. A text that starts with no number,
    // such as "keep origin", gives no pair at all.
    for (const Case& c :
         {Case{"6", true, "6"}, Case{"2 (stereo)", true, "2"}, Case{"keep origin", false, ""}}) {
        SCOPED_TRACE(c.channels);
        DVDProfileValues values = suffixed("mpg");
        values.channels = c.channels;
        const Arguments arguments =
            build(DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, dvdNode(1, values));
        if (c.written) {
            EXPECT_TRUE(containsRun(arguments, {"-ss", "0", "-channels", c.count, "-oac", "lavc"}));
        } else {
            // The run has to be unbroken, so finding -oac directly after the start time proves
            // that no -channels pair lies between them.
            EXPECT_TRUE(containsRun(arguments, {"-ss", "0", "-oac", "lavc"}))
                << "the engine keeps the source's";
        }
    }
}

TEST(DVDMPEG2Builders, SafeModeTrimAndIgnoredEdits) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        bool safeMode;
        bool endsWithMc;
    };
    // Safe mode adds -mc 0 to the two re-encoding members. The copying member ends with it in
    // either case, so its two rows expect the same tail.
    const Case cases[] = {
        {"AC-3 copy, safe mode off", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, false, true},
        {"AC-3 copy, safe mode on", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, true, true},
        {"MP2, safe mode off", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, false, false},
        {"MP2, safe mode on", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, true, true},
        {"AC-3 anew, safe mode off", DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder, false, false},
        {"AC-3 anew, safe mode on", DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DNEncoderConfig config = dvdConfig();
        config.safeMode = c.safeMode ? 1 : 0;
        auto node = sixChannelNode(suffixed("mpg"));
        DNDVDTitle& title = *node->titleAtIndex(0);
        // An odd length brings out the rounding. A quarter of 3601 is 900.25 and half of it is
        // 1800.5; the expected 900 and 1800 show that the fraction is dropped and not rounded up.
        title.setLength(3601);
        trim(title, 0.25f, 0.75f);
        DNArgvRecordPtr record = c.builder(node, 0, config);
        ASSERT_TRUE(record);
        const Arguments arguments = record->arguments();
        EXPECT_EQ(record->runLength, 1800);
        EXPECT_TRUE(containsRun(arguments, {"-ss", "900"}));
        // The value of -endpos is the length that remains after the start, 1800, and not the end
        // position near 2700.
        Arguments tail = {"-o", title.outputName(), "-endpos", "1800"};
        if (c.endsWithMc) tail.insert(tail.end(), {"-mc", "0"});
        // Compares both vectors from the back, so the tail must be the very last arguments. The
        // last element is checked first.
        EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), arguments.rbegin())) << "ends with the trim";

        // Volume, sample rate and aspect are not the MPEG-2 builders' to write.
        title.setting()->setVolume(150);
        DVDProfileValues wide = suffixed("mpg");
        wide.aspect = "16x9";
        wide.sampleRate = "48000";
        // Only the profile is replaced. The node keeps its trim and its output settings, so the
        // second vector can be compared with the first.
        node->setProfile(dvdProfile(wide));
        const Arguments edited = argumentsOf(c.builder(node, 0, config));
        EXPECT_FALSE(contains(edited, "-af"));
        EXPECT_FALSE(contains(edited, "-aspect"));
        EXPECT_FALSE(contains(edited, "-srate"));
        // The value after -vf is left out of the comparison, so the filter chain may follow the
        // new aspect while the other arguments have to stay as they were. The test for i == 0
        // comes first because there is no element before it to look at.
        for (std::size_t i = 0; i < arguments.size() && i < edited.size(); ++i)
            if (i == 0 || arguments[i - 1] != "-vf") {
                EXPECT_EQ(edited[i], arguments[i]) << "argument " << i;
            }
    }
}

TEST(DVDMPEG2Builders, FrameRateKeptAndCoresAsConfigured) {
    DVDProfileValues kept = suffixed("mpg");
    // The AC-3 copy and MP2 members are both checked, since either could write the frame rate pair
    // on its own.
    kept.frameRate = "keep origin";
    DNEncoderConfig config = dvdConfig();
    config.cpuCores = 4;
    for (DNArgvAssembler builder :
         {DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder}) {
        const Arguments arguments = build(builder, sixChannelNode(kept), config);
        EXPECT_FALSE(contains(arguments, "-ofps"));
        auto options = std::find(arguments.begin(), arguments.end(), "-lavcopts");
        ASSERT_NE(options, arguments.end());
        EXPECT_TRUE(options[1].ends_with(":threads=4")) << options[1];
        // In the worked vectors -ofps sits between the -lavcopts value and -info. With the
        // source's rate kept, -info follows at once.
        EXPECT_EQ(options[2], "-info");
    }
}

TEST(DVDMPEG2Builders, VideoBitrateAboveTheMembersPeakIsLoweredToIt) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        std::string asked;
        std::string written;
        bool logged;
    };
    // The peak is the vrc_maxrate each member writes: 5800 for the two DVD members and 20000 for
    // plain MPEG-2. A bitrate equal to the peak passes unchanged and without a message; only a
    // higher one is lowered and logged. The colon closing each expected text keeps 5800 from
    // matching a longer number such as 58000.
    const Case cases[] = {
        {"DVD peak", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, "8000", "vbitrate=5800:", true},
        {"at the DVD peak", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, "5800", "vbitrate=5800:", false},
        {"plain MPEG-2 takes more", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, "8000",
         "vbitrate=8000:", false},
        {"plain MPEG-2 peak", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, "25000",
         "vbitrate=20000:", true},
        {"AC-3 anew has the DVD peak", DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder, "9000",
         "vbitrate=5800:", true},
        {"transport stream MPEG-2 as MP2", DVD_To_TS_MPEG2_Default_With_QVEncoder, "25000",
         "vbitrate=20000:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVDProfileValues values = suffixed("mpg");
        values.videoQuality = c.asked;
        // The watch has to exist before the builder runs, because the message is written during
        // the build.
        LogWatch log;
        const Arguments arguments = build(c.builder, dvdNode(1, values));
        auto options = std::find(arguments.begin(), arguments.end(), "-lavcopts");
        ASSERT_NE(options, arguments.end());
        EXPECT_NE(options[1].find(c.written), std::string::npos) << options[1];
        // Comparing two truth values covers both directions: a lowered bitrate must be logged, and
        // an accepted one must not be.
        EXPECT_EQ(log.added().find("kbit/s is above the format's") != std::string::npos, c.logged)
            << log.added();
    }
}

TEST(DVDMPEG2Builders, MergedTitles) {
    auto merged = mergedNode(2, "/tmp/parts", suffixed("mpg"));
    // The join is called directly with index -1, while the builders below receive index 0. Equal
    // vectors show that the index has no effect once the titles are merged.
    const Arguments joinedVector =
        argumentsOf(Group_DVDTitle_To_MPEG2_With_QVEncoder(merged, -1, dvdConfig()));
    ASSERT_EQ(joinedVector.size(), 13u);
    for (DNArgvAssembler builder :
         {DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder, DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder,
          DVD_To_TS_MPEG2_Default_With_QVEncoder})
        EXPECT_EQ(build(builder, merged), joinedVector);

    // The member no profile names converts the title at the index as any DVD node.
    const Arguments single = build(DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder, merged);
    // One title's address and a name of its own, Movie_T1.mpg, show that this member does not pass
    // the node to the join, which would write the merged file.
    EXPECT_TRUE(containsRun(single, {"encoder", "dvd://1", "-dvd-device", "/dev/disk2"}));
    EXPECT_TRUE(containsRun(single, {"-o", merged->titleAtIndex(0)->outputName()}));
    EXPECT_EQ(merged->titleAtIndex(0)->outputName(), "/Movies/Movie_T1.mpg");
}

TEST(DVDTransportStreamBuilders, WorkedVectors) {
    // Compared with the ipod example, the format is mpegts and the x264 text has no global_header.
    // The order and the count of 38 are the same.
    const Arguments h264 =
        joined({kHead,
                {"-of",
                 "lavf",
                 "-lavfopts",
                 "format=mpegts",
                 "-sws",
                 "2",
                 "-af",
                 "volnorm=1",
                 "-srate",
                 "44100",
                 "-channels",
                 "2",
                 "-aspect",
                 "4:3",
                 "-vf",
                 kChain,
                 "-ofps",
                 "30000/1001",
                 "-oac",
                 "faac",
                 "-faacopts",
                 "br=128:mpeg=4:object=2:raw",
                 "-ovc",
                 "x264",
                 "-x264encopts",
                 "crf=22:sar=1/"
                 "1:threads=auto:bitrate=1500:level_idc=30:bframes=0:no8x8dct:frameref=6:partitions=all:"
                 "keyint=60:nocabac:me=umh:subq=9:weightp=0:profile=baseline:level=30",
                 "-info",
                 kTags,
                 "-aid",
                 "128",
                 "-o",
                 "/Movies/MOVIE_T1.ts"}});
    auto node = dvdNode(1, suffixed("ts"));
    EXPECT_EQ(build(DVD_To_TS_H264_Default_With_QVEncoder, node), h264);
    EXPECT_EQ(h264.size(), 38u);

    // Builds the expected vector for one pass, turning the index 0 or 1 into vpass=1 or vpass=2.
    // It differs from the ipod form in more than the format: vglobal=1 is absent and -channels
    // comes after -aid.
    const auto mpeg4 = [](int pass, const std::string& output) {
        return joined(
            {kHead,
             {"-srate",
              "44100",
              "-of",
              "lavf",
              "-lavfopts",
              "format=mpegts",
              "-oac",
              "lavc",
              "-ovc",
              "lavc",
              "-lavcopts",
              "aglobal=1:vcodec=mpeg4:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:vbitrate=1500:"
              "abitrate=128:threads=2:vpass=" +
                  std::to_string(pass + 1),
              "-passlogfile",
              "/tmp/passlog",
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
              "-channels",
              "2",
              "-o",
              output,
              "-af",
              "volnorm=1"}});
    };
    // Each pass gets a new node, so the file name checked at the end was set by that pass and not
    // left behind by the one before.
    for (int pass : {0, 1}) {
        SCOPED_TRACE(pass);
        auto title = dvdNode(1, suffixed("ts"));
        DNArgvRecordPtr record = DVD_To_TS_MPEG4_Default_With_QVEncoder(title, 0, twoPassConfig(pass));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->arguments(), mpeg4(pass, pass == 0 ? "/dev/null" : "/Movies/MOVIE_T1.ts"));
        EXPECT_EQ(record->argc, 36);
        EXPECT_EQ(title->titleAtIndex(0)->outputName(), "/Movies/MOVIE_T1.ts");
    }
}

TEST(DVDTransportStreamBuilders, CopiedBuildersDifferOnlyWhereTheyShould) {
    auto node = dvdNode(1, suffixed("ts"));
    const Arguments transport = build(DVD_To_TS_H264_Default_With_QVEncoder, node);
    // Calls the shared H.264 builder directly with the same container, so that the only difference
    // left to find is the header option.
    const Arguments generic =
        argumentsOf(_DVD_To_H264_Default_With_QVEncoder(node, 0, dvdConfig(), "mpegts"));
    // The loop uses one index for both vectors, so the sizes must match before it starts.
    ASSERT_EQ(transport.size(), generic.size());
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (generic[i].find("global_header") == std::string::npos) {
            EXPECT_EQ(transport[i], generic[i]) << "argument " << i;
        } else {
            std::string withoutHeader = generic[i];
            // The colon goes with the option, so "frameref=6:global_header:partitions=all" becomes
            // "frameref=6:partitions=all" and no empty option is left between two colons.
            withoutHeader.erase(withoutHeader.find("global_header:"), std::string("global_header:").size());
            EXPECT_EQ(transport[i], withoutHeader);
        }
    }

    // The MPEG-2 member is the MP2 builder's vector, under the profile's transport-stream suffix.
    for (const char* suffix : {"ts", "mts", "m2ts"}) {
        SCOPED_TRACE(suffix);
        const Arguments mpeg2 = build(DVD_To_TS_MPEG2_Default_With_QVEncoder, dvdNode(1, suffixed(suffix)));
        EXPECT_EQ(mpeg2,
                  build(DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder, dvdNode(1, suffixed(suffix))));
        // The suffix reaches the file name only. The engine is still asked for the mpeg container,
        // even when the file ends in m2ts.
        EXPECT_TRUE(containsRun(mpeg2, {"-of", "mpeg", "-mpegopts", "format=mpeg2"}));
        EXPECT_EQ(mpeg2.back(), "/Movies/MOVIE_T1." + std::string(suffix));
    }
}

TEST(DVDTransportStreamBuilders, MPEG4MemberSoundAndPasses) {
    auto silent = dvdNode(1, suffixed("ts"));
    silent->titleAtIndex(0)->audioTracks().clear();
    // The lone -nosound replaces the -aid pair, but -channels stays, because the count comes from
    // the profile and not from the stream.
    EXPECT_TRUE(containsRun(build(DVD_To_TS_MPEG4_Default_With_QVEncoder, silent),
                            {"-nosound", "-channels", "2", "-o"}));

    // One pass whatever the pass index says.
    DNEncoderConfig onePass = dvdConfig();
    onePass.passIndex = 0;
    const Arguments arguments =
        build(DVD_To_TS_MPEG4_Default_With_QVEncoder, dvdNode(1, suffixed("ts")), onePass);
    // The -lavcopts text has to end at threads=2 with -aspect directly behind it, so neither a
    // pass number nor a pass log can stand between them.
    EXPECT_TRUE(containsRun(
        arguments, {"-lavcopts",
                    "aglobal=1:vcodec=mpeg4:level=30:vmax_b_frames=0:autoaspect:acodec=libfaac:vbitrate=1500:"
                    "abitrate=128:threads=2",
                    "-aspect"}));
    EXPECT_FALSE(contains(arguments, "-passlogfile"));
    EXPECT_TRUE(containsRun(arguments, {"-o", "/Movies/MOVIE_T1.ts", "-af", "volnorm=1"}));
}

TEST(DVDTransportStreamBuilders, VolumeAndMergedTitlesByCodec) {
    struct Case {
        DNArgvAssembler builder, mergeBuilder;
        bool hasVolume;
    };
    // Each builder is paired with the join of its own codec. A wrong pairing would show in the
    // comparison of the merged vectors.
    const Case cases[] = {
        {DVD_To_TS_H264_Default_With_QVEncoder, Merge_DVDTitle_To_H264_Default_With_QVEncoder, true},
        {DVD_To_TS_MPEG4_Default_With_QVEncoder, Merge_DVDTitle_To_MPEG4_Default_With_QVEncoder, true},
        {DVD_To_TS_MPEG2_Default_With_QVEncoder, Group_DVDTitle_To_MPEG2_With_QVEncoder, false},
    };
    for (const Case& c : cases) {
        auto node = dvdNode(1, suffixed("m2ts"));
        // A volume of 200 becomes volume=10 and takes the place of the volnorm=1 seen at the
        // default volume. The MPEG-2 member writes no -af for either.
        node->titleAtIndex(0)->setting()->setVolume(200);
        const Arguments arguments = build(c.builder, node);
        EXPECT_EQ(containsRun(arguments, {"-af", "volume=10"}), c.hasVolume);
        if (!c.hasVolume) {
            EXPECT_FALSE(contains(arguments, "-af"));
        }

        auto merged = mergedNode(2, "/tmp/parts", suffixed("m2ts"));
        const Arguments joinedVector = build(c.builder, merged);
        EXPECT_EQ(joinedVector, argumentsOf(c.mergeBuilder(merged, -1, dvdConfig())));
        // All three joins end with this same value, so the output file is looked for anywhere in
        // the vector and not at its end.
        EXPECT_EQ(joinedVector.back(), "8192");
        EXPECT_TRUE(contains(joinedVector, "/Movies/Movie.m2ts"));
    }
}

TEST(DVDOwnOptionTexts, AProfileTextTooLongForItsBufferFailsTheItem) {
    // The MPEG-2 transport-stream member is listed too, although it returns the MP2 builder's
    // vector, so that a failure there is seen to come back through it.
    const DNArgvAssembler builders[] = {DVD_To_AVI_DIVX_Default_With_QVEncoder,
                                        DVD_To_AVI_XVID_Default_With_QVEncoder,
                                        DVD_To_FLV_With_QVEncoder,
                                        DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder,
                                        DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder,
                                        DVD_To_MPEG2_AC3_Reencode_Default_With_QVEncoder,
                                        DVD_To_TS_H264_Default_With_QVEncoder,
                                        DVD_To_TS_MPEG4_Default_With_QVEncoder,
                                        DVD_To_TS_MPEG2_Default_With_QVEncoder};
    for (DNArgvAssembler builder : builders) {
        DVDProfileValues values = suffixed("mpg");
        // The bitrate alone fills MaxCharLength characters, before any option name is added. It
        // consists of digits, so it still looks like a number and its length is what sets it
        // apart.
        values.videoQuality = std::string(MaxCharLength, '9');
        LogWatch log;
        // A failed build gives an empty record pointer. Shortening the text instead would hand the
        // engine a different bitrate or lose the options after it.
        EXPECT_FALSE(builder(dvdNode(1, values), 0, dvdConfig())) << "never a cut option text";
        // Only the wording the failure messages share is looked for, since the builder named in
        // front of it differs from row to row.
        EXPECT_NE(log.added().find("cannot convert"), std::string::npos) << log.added();
    }
}
