// The AVI disc builders: the DivX and Xvid vectors of the worked cases, the choice between copying
// the DVD's sound and making MP3 of it, the encoder options, where each places the aspect, and the
// hand-off of merged titles.
#include <gtest/gtest.h>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"

using namespace dvd_builders_test;
using builders_test::contains;
using builders_test::containsRun;
using Arguments = std::vector<std::string>;

namespace {

// The same neutral chain for both encoders. It is a single argument, so the commas are part of the
// text and the filters' order counts.
constexpr const char* kChain = "pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts";
constexpr const char* kTags = "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"";

// An AVI profile whose aspect and frame rate keep the source's and whose sound is MP3.
DVDProfileValues aviProfile() {
    // 1200 differs from the helper's default of 1500, so a vector that shows 1200 can only have
    // taken it from this profile. The codec mp3 rules out copying; tests that want the copy
    // override it.
    DVDProfileValues values;
    values.aspect = "keep origin";
    values.frameRate = "keep origin";
    values.videoQuality = "1200";
    values.audioCodec = "mp3";
    values.videoCodec = "DIVX";
    values.suffix = "avi";
    return values;
}

// Returns the arguments alone, for title index 0. The worked vectors below need the record itself
// and call the builder directly.
Arguments build(DNArgvAssembler builder, const std::shared_ptr<NXBasicMediaNode>& node,
                const DNEncoderConfig& config = dvdConfig()) {
    return argumentsOf(builder(node, 0, config));
}

// Both encoders share the container pair "-of avi", so it belongs to the head here. With an aspect
// set, Xvid's "-aspect" comes directly after this head.
const Arguments kHead = {"encoder", "dvd://1", "-dvd-device", "/dev/disk2", "-ss", "0", "-of", "avi"};

}  // namespace

TEST(DVDAVIBuilders, WorkedVectorsOfBothEncoders) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        std::string audioCodec;
        Arguments middle;  // between the head and "-o"
    };
    // For MP3 the encoders part at the sample rate: DivX resamples inside "-af" and has no
    // "-srate", Xvid has the "-srate" pair and only the volume step in "-af". Copied sound has no
    // rate, filter or bitrate at all, and "-oac" then comes before "-channels" instead of after
    // it.
    const Case cases[] = {
        {"DivX, sound made MP3",
         DVD_To_AVI_DIVX_Default_With_QVEncoder,
         "mp3",
         {"-ffourcc",  "DX50",
          "-ovc",      "lavc",
          "-lavcopts", "vcodec=mpeg4:vbitrate=1200:autoaspect:keyint=132:threads=2",
          "-vf",       kChain,
          "-info",     kTags,
          "-aid",      "128",
          "-channels", "2",
          "-af",       "lavcresample=44100,volnorm=1",
          "-oac",      "mp3lame",
          "-lameopts", "mode=0:cbr:br=128"}},
        {"Xvid, sound made MP3 with the sample-rate block",
         DVD_To_AVI_XVID_Default_With_QVEncoder,
         "mp3",
         {"-ffourcc",     "XVID",
          "-ovc",         "xvid",
          "-xvidencopts", "bitrate=1200:autoaspect:threads=2",
          "-vf",          kChain,
          "-info",        kTags,
          "-aid",         "128",
          "-channels",    "2",
          "-srate",       "44100",
          "-af",          "volnorm=1",
          "-oac",         "mp3lame",
          "-lameopts",    "mode=0:cbr:br=128"}},
        {"DivX, sound copied",
         DVD_To_AVI_DIVX_Default_With_QVEncoder,
         "keep origin",
         {"-ffourcc", "DX50", "-ovc", "lavc", "-lavcopts",
          "vcodec=mpeg4:vbitrate=1200:autoaspect:keyint=132:threads=2", "-vf", kChain, "-info", kTags, "-aid",
          "128", "-oac", "copy", "-channels", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVDProfileValues values = aviProfile();
        // The only profile value that changes between the rows, and it alone decides whether the
        // sound is copied or encoded.
        values.audioCodec = c.audioCodec;
        auto node = dvdNode(1, values);
        DNArgvRecordPtr record = c.builder(node, 0, dvdConfig());
        // Stops the test on a null record, which the lines below would otherwise dereference.
        ASSERT_TRUE(record);
        // kHead is copied, since the middle and the output pair are appended for each case and the
        // shared constant has to stay as it is.
        Arguments expected = kHead;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), {"-o", "/Movies/MOVIE_T1.avi"});
        EXPECT_EQ(record->arguments(), expected);
        EXPECT_EQ(record->runLength, 0);
        // The title's name is read after the build, because the builder is what stores the path
        // there.
        expectDiscVectorInvariants(*record, node->titleAtIndex(0)->outputName());
    }
}

TEST(DVDAVIBuilders, SoundIsCopiedOnlyWhenTheProfileKeepsTheCodecAndHasRoomForTheChannels) {
    struct Case {
        const char* what;
        std::string profileChannels;
        std::string audioCodec;  // empty: the profile has no audio codec option
        int trackChannels;
        int copiedChannels;  // 0: made MP3 with the profile's 2 channels
    };
    // Two conditions have to hold for a copy. The codec must be kept, in any letter case or by
    // having no codec option, and the track's channels must not exceed the profile's. Six channels
    // under a profile of 2 are therefore made MP3, while two channels under a profile of 6 are
    // copied and reported as 2, the track's own count and not the profile's.
    const Case cases[] = {
        {"stereo kept as stereo", "2", "Keep Origin", 2, 2},
        {"six channels under a stereo profile", "2", "keep origin", 6, 0},
        {"a codec of the profile's own", "2", "mp3", 2, 0},
        {"no codec option keeps the source's", "2", "", 2, 2},
        {"channels kept as the source's", "keep origin", "KEEP ORIGIN", 6, 6},
        {"more room than the track needs", "6", "keep origin", 2, 2},
    };
    for (const Case& c : cases) {
        for (DNArgvAssembler builder :
             {DVD_To_AVI_DIVX_Default_With_QVEncoder, DVD_To_AVI_XVID_Default_With_QVEncoder}) {
            // Both encoders have to make the same choice for each row; the builder is told apart
            // only because their MP3 vectors place the sample rate differently.
            const bool divx = builder == DVD_To_AVI_DIVX_Default_With_QVEncoder;
            SCOPED_TRACE(std::string(c.what) + (divx ? " (DivX)" : " (Xvid)"));
            DVDProfileValues values = aviProfile();
            values.channels = c.profileChannels;
            values.audioCodec = c.audioCodec;
            auto node = dvdNode(1, values);
            // The channel count is changed on the track and not on the profile, as the rule
            // compares the two. It has to be set before the build.
            node->titleAtIndex(0)->audioTracks()[0]->setChannel(c.trackChannels);
            const Arguments arguments = build(builder, node);
            // The run goes on to "-o", so it also shows that neither filter nor rate follows the
            // channels of copied sound.
            if (c.copiedChannels > 0) {
                EXPECT_TRUE(containsRun(arguments, {"-aid", "128", "-oac", "copy", "-channels",
                                                    std::to_string(c.copiedChannels), "-o"}));
                EXPECT_FALSE(contains(arguments, "mp3lame"));
            } else if (divx) {
                // The channel count is a plain "2" in both MP3 runs because the rows that end in
                // MP3 all have a profile of 2 channels; a new row with another count would need it
                // derived.
                EXPECT_TRUE(containsRun(arguments, {"-aid", "128", "-channels", "2", "-af",
                                                    "lavcresample=44100,volnorm=1", "-oac", "mp3lame"}));
            } else {
                EXPECT_TRUE(containsRun(arguments, {"-aid", "128", "-channels", "2", "-srate", "44100", "-af",
                                                    "volnorm=1", "-oac", "mp3lame"}));
            }
        }
    }
}

TEST(DVDAVIBuilders, VolumeAndSampleRateOfTheMP3Sound) {
    struct Case {
        const char* what;
        unsigned volume;
        std::string sampleRate;
        Arguments divx, xvid;
    };
    // A volume of 200 is written as 10 and one of 50 as 2; at 100 the normalising step stands
    // instead. The rate goes into the "-af" text for DivX and into "-srate" for Xvid, so with the
    // source's rate kept both encoders expect the same run.
    const Case cases[] = {
        {"doubled volume", 200, "44100", {"-af", "lavcresample=44100,volume=10"}, {"-af", "volume=10"}},
        {"halved volume",
         50,
         "48000",
         {"-af", "lavcresample=48000,volume=2"},
         {"-srate", "48000", "-af", "volume=2"}},
        // Nothing to resample to: the volume step stands alone.
        {"sample rate kept",
         100,
         "keep origin",
         {"-channels", "2", "-af", "volnorm=1"},
         {"-channels", "2", "-af", "volnorm=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVDProfileValues values = aviProfile();
        values.sampleRate = c.sampleRate;
        auto node = dvdNode(1, values);
        node->titleAtIndex(0)->setting()->setVolume(c.volume);
        EXPECT_TRUE(containsRun(build(DVD_To_AVI_DIVX_Default_With_QVEncoder, node), c.divx));
        EXPECT_TRUE(containsRun(build(DVD_To_AVI_XVID_Default_With_QVEncoder, node), c.xvid));
    }
}

TEST(DVDAVIBuilders, WithoutSoundNothingButNosoundFollowsTheTags) {
    // A title can be silent in two ways, by having no streams or by a choice of -1 although
    // streams exist. Both must lead to the same vector.
    for (bool noStreams : {true, false}) {
        SCOPED_TRACE(noStreams ? "title without audio streams" : "audio choice -1");
        auto node = dvdNode(1, aviProfile());
        if (noStreams) {
            node->titleAtIndex(0)->audioTracks().clear();
        } else {
            node->titleAtIndex(0)->setting()->setAudioIndex(-1);
        }
        for (DNArgvAssembler builder :
             {DVD_To_AVI_DIVX_Default_With_QVEncoder, DVD_To_AVI_XVID_Default_With_QVEncoder}) {
            const Arguments arguments = build(builder, node);
            // "-nosound" stands where "-aid" would, and "-o" follows at once, so no channel,
            // filter or codec option is left over. The AVC, WMV and FLV builders differ here: they
            // keep their sound options.
            EXPECT_TRUE(containsRun(arguments, {"-info", kTags, "-nosound", "-o"}));
            EXPECT_FALSE(contains(arguments, "-oac"));
        }
    }
}

TEST(DVDAVIBuilders, EncoderOptionsAndTheAspectsPlace) {
    struct Case {
        const char* what;
        DNArgvAssembler builder;
        bool highQuality;
        int cores;
        Arguments run;
    };
    // High quality puts three options in front of the Xvid bitrate and leaves the rest of the text
    // alone. The thread count is the configured number of cores: 4 gives threads=4, 2 gives
    // threads=2.
    const Case cases[] = {
        {"Xvid high quality",
         DVD_To_AVI_XVID_Default_With_QVEncoder,
         true,
         4,
         {"-xvidencopts", "bvhq=1:chroma_opt:quant_type=mpeg:bitrate=1200:autoaspect:threads=4"}},
        {"Xvid normal quality",
         DVD_To_AVI_XVID_Default_With_QVEncoder,
         false,
         4,
         {"-xvidencopts", "bitrate=1200:autoaspect:threads=4"}},
        {"DivX ignores the quality flag",
         DVD_To_AVI_DIVX_Default_With_QVEncoder,
         true,
         2,
         {"-lavcopts", "vcodec=mpeg4:vbitrate=1200:autoaspect:keyint=132:threads=2"}},
        {"Xvid's aspect stands before the four-character code",
         DVD_To_AVI_XVID_Default_With_QVEncoder,
         false,
         2,
         {"-of", "avi", "-aspect", "16:9", "-ffourcc", "XVID"}},
        {"DivX's aspect follows the filter chain",
         DVD_To_AVI_DIVX_Default_With_QVEncoder,
         false,
         2,
         {"-vf", kChain, "-aspect", "16:9", "-info"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVDProfileValues values = aviProfile();
        // The profile writes the aspect with an x and the engine gets it with a colon, 16x9
        // becoming 16:9. It is set for every row, so the option texts are shown to keep autoaspect
        // even beside an explicit "-aspect".
        values.aspect = "16x9";
        DNEncoderConfig config = dvdConfig();
        config.highQuality = c.highQuality ? 1 : 0;
        config.cpuCores = c.cores;
        const Arguments arguments = build(c.builder, dvdNode(1, values), config);
        EXPECT_TRUE(containsRun(arguments, c.run));
        EXPECT_FALSE(contains(arguments, "-mc")) << "the AVI builders have no safe-mode block";
    }
}

TEST(DVDAVIBuilders, LongestVectors) {
    struct Case {
        DNArgvAssembler builder;
        int count;
    };
    // The counts lie two apart, just as the plain MP3 vectors do, 30 for DivX and 32 for Xvid: the
    // difference is Xvid's separate "-srate" pair.
    for (const Case& c : {Case{DVD_To_AVI_DIVX_Default_With_QVEncoder, 56},
                          Case{DVD_To_AVI_XVID_Default_With_QVEncoder, 58}}) {
        DVDProfileValues values = aviProfile();
        // aviProfile() keeps the source's aspect and frame rate, which yields no block for either,
        // so both need real values before the vector can reach its full length.
        values.aspect = "4x3";
        values.frameRate = "25";
        const Arguments arguments = expectLongestVector(c.builder, dvdNode(1, values), c.count);
        // The start is 100 and not 0, which shows that the long vector was built from a trimmed
        // title.
        EXPECT_TRUE(containsRun(arguments, {"-ss", "100"}));
        EXPECT_FALSE(contains(arguments, "-mc")) << "the AVI builders have no safe-mode block";
    }
}

TEST(DVDAVIBuilders, MergedTitlesAreJoinedByTheAVIMergeBuilder) {
    const std::string folder = "/tmp/parts";
    for (DNArgvAssembler builder :
         {DVD_To_AVI_DIVX_Default_With_QVEncoder, DVD_To_AVI_XVID_Default_With_QVEncoder}) {
        // The AVI profile is handed to the merged node as well, so both builders start from the
        // values that the single-title tests use.
        auto merged = mergedNode(2, folder, aviProfile());
        const Arguments arguments = build(builder, merged);
        // The title index differs, 0 in build() and -1 here, and must make no difference for a
        // merged node. Both encoders end in the same merge builder, as joining finished parts no
        // longer depends on the codec.
        EXPECT_EQ(arguments, argumentsOf(Group_DVDTitle_To_AVI_With_QVEncoder(merged, -1, dvdConfig())));
        EXPECT_EQ(arguments.size(), 13u);
        // The parts come straight after the program name and in title order, which is the order in
        // which they are joined.
        EXPECT_TRUE(
            containsRun(arguments, {"encoder", folder + "/part1.mp4", folder + "/part2.mp4", "-of", "avi"}));
    }
}
