// The AAC, AC-3, AIFF, ALAC, AU, CAF and DTS builders: every member's single-file and group
// vectors as a table, the steps they share, and the groups they refuse.
#include <gtest/gtest.h>

#include <functional>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioFormats.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

const char* kSource = "/media/in.mov";

// The parts of the expected arguments that differ between the builders. The tests put them between
// the parts all builders share, so a new builder needs only a new row. The suffix also forms the
// expected output name and identifies the row in failure messages.
struct Member {
    DNArgvAssembler builder;
    const char* suffix;
    Arguments options;       // of a single file
    Arguments groupOptions;  // of a group's join
    Arguments container;
    Arguments groupContainer;
};

// AIFF is the one row whose group options differ from those of a single file: its join passes no
// sample rate. In all other rows the two lists are the same.
const Member kMembers[] = {
    {Video_To_AAC_With_DAZuruziv,
     "aac",
     {"-c:a", "libfaac", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {"-c:a", "libfaac", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {},
     {}},
    {Video_To_AC3_With_DAZuruziv,
     "ac3",
     {"-c:a", "ac3", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {"-c:a", "ac3", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {"-f", "ac3"},
     {"-f", "ac3"}},
    {Video_To_AIFF_With_DAZuruziv, "aiff", {"-ar", "44100"}, {}, {"-f", "aiff"}, {"-f", "aiff"}},
    {Video_To_ALAC_With_DAZuruziv,
     "m4a",
     {"-c:a", "alac", "-ar", "44100", "-ac", "2"},
     {"-c:a", "alac", "-ar", "44100", "-ac", "2"},
     {},
     {}},
    {Video_To_AU_With_DAZuruziv, "au", {"-ar", "44100", "-ac", "2"}, {"-ar", "44100", "-ac", "2"}, {}, {}},
    {Video_To_CAF_With_DAZuruziv,
     "caf",
     {"-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {"-b:a", "128k", "-ar", "44100", "-ac", "2"},
     {"-f", "caf"},
     {"-f", "caf"}},
    {Video_To_DTS_With_DAZuruziv,
     "dts",
     {"-c:a", "dts", "-ar", "44100", "-ac", "2", "-strict", "-2"},
     {"-c:a", "dts", "-ar", "44100", "-ac", "2", "-strict", "-2"},
     {"-f", "dts"},
     {"-f", "dts"}},
};

// The default duration has a fraction on purpose: 95.8 has to appear as a run length of 95, which
// rounding would turn into 96.
std::shared_ptr<DNFileNode> audioNode(const char* suffix, float duration = 95.8f, int audio = 1) {
    auto node = fileNode(kSource, 640, 480, duration, audio);
    node->profile()->setFileNameSuffix(suffix);
    return node;
}

// Two members already converted, whose chosen sound lasts 10.6 s and 20.7 s.
std::shared_ptr<DNFileGroupNode> groupOfTwo(const std::string& folder, const char* suffix) {
    // The pictures last 11 s and 21 s, the sounds a little less, so the run length of a join tells
    // which of the two was counted.
    auto first = fileNode("/media/a.mov", 640, 480, 11);
    auto second = fileNode("/media/b.mov", 640, 480, 21);
    first->audioTracks()[0]->setDuration(10.6f);
    second->audioTracks()[0]->setDuration(20.7f);
    // The join reads the members' converted files, so their output names, not the .mov sources,
    // appear as its inputs.
    first->setOutputName(folder + "/a." + suffix);
    second->setOutputName(folder + "/b." + suffix);
    auto group = DNFileGroupNode::fileGroupNodeWithNodes({first, second});
    auto profile = h264Profile();
    profile->setFileNameSuffix(suffix);
    nameGroupMix(*group, profile);
    return group;
}

}  // namespace

// Compares complete argument lists, so the order and the absence of extra options are tested along
// with the values. Each row is built once as a single file and once as a group of two.
TEST(AudioFormatBuilders, EveryMemberWritesItsOptionsAndContainerInBothPaths) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.suffix);
        auto node = audioNode(m.suffix);
        DNArgvRecordPtr record = m.builder(node, 0, config(folder));
        ASSERT_NE(record, nullptr);
        const std::string output = folder + "/Clip." + m.suffix;
        EXPECT_EQ(record->arguments(), joined({{"encoder", "-d", "-y", "-i", kSource, "-vn", "-sn"},
                                               m.options,
                                               {"-metadata", "title=Clip", "-metadata", "artist=A",
                                                "-metadata", "genre=Video", "-map", "0:a:0"},
                                               m.container,
                                               {output}}));
        EXPECT_EQ(record->runLength, 95);
        // The builder also stores the output path in the node, where a later join finds it.
        EXPECT_EQ(node->outputName(), output);

        auto group = groupOfTwo(folder, m.suffix);
        // The group's own edits play no part: its members were converted with them already.
        group->setting()->setTrimEnable(true);
        group->setting()->setTrimEndPercent(0.5f);
        group->setting()->setVolume(300);
        DNArgvRecordPtr join = m.builder(group, 0, config(folder));
        ASSERT_NE(join, nullptr);
        EXPECT_EQ(
            join->arguments(),
            joined({{"encoder", "-d", "-y", "-i", folder + "/a." + m.suffix, "-i", folder + "/b." + m.suffix},
                    m.groupOptions,
                    {"-filter_complex", "[0:0] [1:0] concat=n=2:v=0:a=1", "-metadata", "title=Mix"},
                    m.groupContainer,
                    {folder + "/Mix." + m.suffix}}));
        // Each member is cut to whole seconds as it is added: 10 and then 20 give 30. Cutting only
        // the total of 31.3 would give 31.
        EXPECT_EQ(join->runLength, 30) << "10.6 + 20.7 truncated after each member";
        EXPECT_EQ(group->outputName(), folder + "/Mix." + m.suffix);
    }
}

// Each case edits a fresh node and names the argument sequences that must appear, the options that
// must not, and the run length. AAC stands in for the other builders here.
TEST(AudioFormatBuilders, TrackChoiceTrimAndVolume) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    struct Case {
        const char* name;
        float duration;
        std::function<void(DNFileNode&)> edit;
        // The order inside a sequence matters: it is what separates a trim placed before the input
        // from one placed after it.
        std::vector<Arguments> present;
        Arguments absent;
        int runLength;
    };
    const Case cases[] = {
        {"no sound chosen: silence as long as the picture",
         10,
         [](DNFileNode& n) {
             // Index -1 means that no sound is chosen. The volume is set as well to show that it
             // has no effect on generated silence, hence "-af" among the absent options. The
             // silence takes its length from the picture, 10 s.
             n.setting()->setAudioIndex(-1);
             n.setting()->setVolume(150);
         },
         {{"-metadata", "genre=Video", "-filter_complex", "anullsrc=r=44100:cl=stereo:d=10.000[silence]",
           "-map", "[silence]"}},
         {"-an", "-af"},
         10},
        {"third sound track",
         10,
         [](DNFileNode& n) { n.setting()->setAudioIndex(2); },
         {{"-map", "0:a:2"}},
         {},
         10},
        {"volume",
         10,
         [](DNFileNode& n) { n.setting()->setVolume(150); },
         {{"-ac", "2", "-af", "volume=1.5[audio]", "-metadata"}},
         {},
         10},
        {"trim before the input",
         100,
         [](DNFileNode& n) {
             // A quarter to three quarters of 100 s gives a start of 25 s and a length of 50 s.
             // The "-t" value is the length, not the end time, which would be 75.
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimStartPercent(0.25f);
             n.setting()->setTrimEndPercent(0.75f);
         },
         {{"-y", "-ss", "25.000", "-i", kSource, "-t", "50.000", "-vn"}},
         {},
         50},
        {"trim after the input when a subtitle is chosen",
         100,
         [](DNFileNode& n) {
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimStartPercent(0.25f);
             n.setting()->setTrimEndPercent(0.75f);
             // The subtitle has to exist, be enabled and be selected for this case. The times are
             // the same as in the case before; only the place of "-ss" changes, from before "-i"
             // to after it.
             n.subtitleTracks() = {std::make_shared<DNTSubtitle>()};
             n.setting()->setSubtitleEnable(true);
             n.setting()->setSubtitleIndex(0);
         },
         {{"-y", "-i", kSource, "-ss", "25.000", "-t", "50.000", "-vn", "-sn"}},
         {},
         50},
        {"trim of a track without duration",
         0,
         [](DNFileNode& n) {
             // Half of a zero duration is still zero, so no trim options may be written and the
             // run length stays 0.
             n.setting()->setTrimEnable(true);
             n.setting()->setTrimEndPercent(0.5f);
         },
         {},
         {"-ss", "-t", "-af"},
         0},
    };
    for (const Case& c : cases) {
        // Three sound tracks are needed so that index 2, the third track, exists. The node is new
        // for each case because both the edit and the builder change it.
        auto node = audioNode("aac", c.duration, 3);
        c.edit(*node);
        DNArgvRecordPtr record = Video_To_AAC_With_DAZuruziv(node, 0, config(folder));
        ASSERT_NE(record, nullptr) << c.name;
        const Arguments arguments = record->arguments();
        for (const Arguments& run : c.present)
            EXPECT_TRUE(containsRun(arguments, run)) << c.name << ": " << ::testing::PrintToString(arguments);
        for (const std::string& option : c.absent)
            EXPECT_FALSE(contains(arguments, option)) << c.name << ": " << option;
        EXPECT_EQ(record->runLength, c.runLength) << c.name;
        // The general rules for an argument list are checked for each case too, whatever was
        // edited.
        expectVectorInvariants(*record, *node);
    }
}

// The member was converted into silence as long as its picture, which the join takes in its place.
TEST(AudioFormatBuilders, AGroupWithAMemberWithoutSoundJoinsItsSilence) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (const Member& m : kMembers) {
        auto group = groupOfTwo(folder, m.suffix);
        // The children are held by a more general node type, so the cast is needed to reach the
        // tracks and settings. groupOfTwo puts file nodes there, which makes the static cast
        // valid.
        auto second = std::static_pointer_cast<DNFileNode>(group->children()[1]);
        // Removing the tracks and choosing index -1 together describe a file without sound. The
        // output name set by groupOfTwo stays, so the join still has a converted file to read.
        second->audioTracks().clear();
        second->setting()->setAudioIndex(-1);
        DNArgvRecordPtr join = m.builder(group, 0, config(folder));
        ASSERT_NE(join, nullptr) << m.suffix;
        EXPECT_TRUE(containsRun(join->arguments(),
                                {"-i", folder + "/a." + m.suffix, "-i", folder + "/b." + m.suffix}))
            << m.suffix;
        // The first member counts 10 from its 10.6 s of sound, the second its full 21 s of
        // picture. Had the removed 20.7 s track still been counted, the result would be 30.
        EXPECT_EQ(join->runLength, 31) << m.suffix << ": 10.6 s of sound and 21 s of picture";
    }
}
