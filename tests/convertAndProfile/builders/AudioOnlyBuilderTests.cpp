// The FLAC, M4R, MP3, OGG, RA, WAV and WMA builders: each member's whole vector, the edits every
// member follows, the join of a group's converted members, and the groups they refuse.
#include <gtest/gtest.h>

#include "BuilderScenarios.h"
#include "BuilderTestSupport.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioOnly.h"
#include "support/TestEnvironment.h"

using namespace builders_test;

namespace {

const char* kSource = "/media/in.mov";

// One row of the expectation table. The name does more than label failures: the group test
// compares it with "MP3" to pick the order of the join and the sound options, so renaming that row
// changes what is expected there.
struct Member {
    const char* name;
    DNArgvAssembler builder;
    const char* suffix;
    Arguments options;  // between "-sn" and the tags
    Arguments format;   // between the stream choice and the output path
};

// Built on the first call and shared by the tests that walk all builders. An empty format list
// stands for a builder that writes no "-f", as for OGG and WMA, and joined() then adds nothing in
// that place.
const std::vector<Member>& members() {
    static const std::vector<Member> table = {
        {"FLAC",
         Video_To_FLAC_With_DAZuruziv,
         "flac",
         {"-c:a", "flac", "-ar", "44100", "-ac", "2"},
         {"-f", "flac"}},
        {"M4R",
         Video_To_M4R_With_DAZuruziv,
         "m4r",
         {"-c:a", "libfaac", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
         {"-f", "mp4"}},
        {"MP3",
         Video_To_MP3_With_DAZuruziv,
         "mp3",
         {"-c:a", "libmp3lame", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
         {"-f", "mp3"}},
        {"OGG",
         Video_To_OGG_With_DAZuruziv,
         "ogg",
         {"-c:a", "libvorbis", "-b:a", "128k", "-ar", "44100", "-ac", "2", "-aq", "3"},
         {}},
        {"RA",
         Video_To_RA_With_DAZuruziv,
         "ra",
         {"-c:a", "ac3", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
         {"-f", "rm"}},
        {"WAV", Video_To_WAV_With_DAZuruziv, "wav", {"-ar", "44100", "-ac", "2"}, {"-f", "wav"}},
        {"WMA",
         Video_To_WMA_With_DAZuruziv,
         "wma",
         {"-c:a", "wmav2", "-b:a", "128k", "-ar", "44100", "-ac", "2"},
         {}},
    };
    return table;
}

// Three sound tracks let a scenario choose index 2, the last one. The duration reaches the video
// track alone, since fileNode gives its sound tracks none. Each call gets a new profile, so
// clearing the codec or changing the suffix here cannot reach another node.
std::shared_ptr<DNFileNode> audioNode(float duration, const char* suffix = "mp3") {
    auto node = fileNode(kSource, 640, 480, duration, 3);
    node->profile()->setFileNameSuffix(suffix);
    node->profile()->setVideoCodec(nullptr);
    return node;
}

// A group of members already converted into `folder`, each with sound of the given length.
std::shared_ptr<DNFileGroupNode> convertedGroup(const std::string& folder,
                                                const std::vector<float>& seconds) {
    std::vector<std::shared_ptr<DNFileNode>> children;
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        auto child = fileNode("/media/part" + std::to_string(i) + ".mov", 640, 480, seconds[i]);
        // fileNode sets no duration on sound tracks, so the length that the join adds up has to be
        // set here.
        child->audioTracks()[0]->setDuration(seconds[i]);
        // Setting an output name is what makes the child count as converted. No file is written at
        // that path, and the ".mp3" ending stays the same whichever builder joins the group.
        child->setOutputName(folder + "/part" + std::to_string(i) + ".mp3");
        children.push_back(child);
    }
    auto group = DNFileGroupNode::fileGroupNodeWithNodes(children);
    // The profile is borrowed from a throwaway node, and the shared pointer keeps it alive after
    // that node is gone.
    nameGroupMix(*group, audioNode(1)->profile());
    return group;
}

}  // namespace

TEST(AudioOnlyBuilders, EachMemberWritesItsWholeVector) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    for (const Member& member : members()) {
        SCOPED_TRACE(member.name);
        // 59.99 s tells truncation from rounding: the run length below must be 59, not 60.
        auto node = audioNode(59.99f, member.suffix);
        DNArgvRecordPtr record = member.builder(node, 7, config(folder));
        ASSERT_NE(record, nullptr);
        const std::string output = folder + "/Clip." + member.suffix;
        // Comparing the whole vector pins the order as well as the content: sound options, then
        // tags, then the stream choice, then the format, with the output path last.
        EXPECT_EQ(record->arguments(), joined({{"encoder", "-d", "-y", "-i", kSource, "-vn", "-sn"},
                                               member.options,
                                               {"-metadata", "title=Clip", "-metadata", "artist=A",
                                                "-metadata", "genre=Video", "-map", "0:a:0"},
                                               member.format,
                                               {output}}));
        EXPECT_EQ(record->runLength, 59);
        EXPECT_EQ(node->outputName(), output);
    }
}

TEST(AudioOnlyBuilders, EditsShapeTheVectorOfEveryMember) {
    // Makes an edit that cuts the node to a share of its length. The inner lambda captures by
    // value because start and end are gone once this call returns. The name hides the trim() of
    // the test support inside this test.
    const auto trim = [](float start, float end) {
        return [=](DNFileNode& n, DNEncoderConfig&) {
            n.setting()->setTrimEnable(true);
            n.setting()->setTrimStartPercent(start);
            n.setting()->setTrimEndPercent(end);
        };
    };
    // Cut points are shares of the duration. For 10.9 s, 0.25 to 0.75 gives a start of 10.9 * 0.25
    // = 2.725 and a length of 10.9 * 0.5 = 5.450. The expected run lengths of real cuts match the
    // nearest second (5.450 gives 5, 2.725 gives 3), while a trim that spans everything writes
    // neither option and keeps the truncated 59.
    const std::vector<BuilderScenario> scenarios = {
        {"trim of 10.9 s",
         10.9f,
         trim(0.25f, 0.75f),
         {{"-y", "-ss", "2.725", "-i", kSource, "-t", "5.450"}},
         {},
         5},
        {"trim of 100.9 s", 100.9f, trim(0.1f, 0.5f), {{"-ss", "10.090", "-i", kSource, "-t", "40.360"}}, {}, 40},
        {"trim of the whole", 59.99f, trim(0, 1), {}, {"-ss", "-t"}, 59},
        // The output holds the trim's sound only, from where that starts, on the file's clock:
        // the engine counts "-t" from the sound's first packet, and a transport stream's sound is
        // sought as exactly as any, without reading ahead.
        {"a trim from before a sound that starts late",
         10.9f,
         [&](DNFileNode& n, DNEncoderConfig& c) {
             // The cut runs from 1.09 s to 5.45 s, but the sound begins at 3 s. The start
             // therefore moves to 3.000 and the length shrinks to 5.45 - 3 = 2.450.
             n.selectedAudioTrack()->setStart(3);
             trim(0.1f, 0.5f)(n, c);
         },
         {{"-y", "-ss", "3.000", "-i", kSource, "-t", "2.450"}},
         {},
         2},
        {"a trim of a transport stream",
         10.9f,
         [&](DNFileNode& n, DNEncoderConfig& c) {
             // The cut runs from 5.45 s to 8.175 s, so the expected options are the same as for
             // any other format: the exact start before the input and a length of 2.725.
             n.setFileFormat("MPEG-TS");
             trim(0.5f, 0.75f)(n, c);
         },
         {{"-y", "-ss", "5.450", "-i", kSource, "-t", "2.725"}},
         {},
         3},
        {"trim of a track without duration", 0, trim(0.2f, 0.5f), {}, {"-ss", "-t"}, 0},
        {"a chosen subtitle moves the trim after the input, which it still applies to",
         10.9f,
         [&](DNFileNode& n, DNEncoderConfig& c) {
             // The values equal those of the first scenario. What differs is their place, which
             // the unbroken run checks by starting at "-i".
             trim(0.25f, 0.75f)(n, c);
             n.subtitleTracks() = {std::make_shared<DNTSubtitle>()};
             n.setting()->setSubtitleEnable(true);
             n.setting()->setSubtitleIndex(0);
         },
         {{"-i", kSource, "-ss", "2.725", "-t", "5.450", "-vn", "-sn"}},
         {},
         5},
        {"volume",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setVolume(150); },
         {{"-af", "volume=1.5[audio]", "-metadata", "title=Clip"}},
         {"-filter:a"},
         10},
        {"third sound track",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setAudioIndex(2); },
         {{"-map", "0:a:2"}},
         {"-an"},
         10},
        {"no sound track chosen: silence as long as the picture",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.setting()->setAudioIndex(-1); },
         {{"genre=Video", "-filter_complex", "anullsrc=r=44100:cl=stereo:d=10.000[silence]", "-map",
           "[silence]"}},
         {"-an"},
         10},
        {"tags without text",
         10,
         [](DNFileNode& n, DNEncoderConfig&) { n.nodeInfo()->setGenre(""); },
         {{"artist=A", "-map"}},
         {"genre="},
         10},
        {"sample rate and channels kept from the source",
         10,
         [](DNFileNode& n, DNEncoderConfig&) {
             // With "keep origin" the option must vanish altogether rather than be written with
             // that text as its value.
             n.profile()->audioSampleRate()->setCurrentValue("keep origin");
             n.profile()->audioChannel()->setCurrentValue("keep origin");
         },
         {},
         {"-ar", "-ac"},
         10},
    };
    for (const Member& member : members()) {
        SCOPED_TRACE(member.name);
        // The node carries the suffix of the builder under test, as it does in the whole-vector
        // test. The lambda may hold the member by reference because expectScenarios calls it
        // before returning.
        expectScenarios(member.builder, scenarios,
                        [&](float duration) { return audioNode(duration, member.suffix); });
    }
}

TEST(AudioOnlyBuilders, AGroupJoinsTheSoundOfItsConvertedMembers) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const Arguments inputs = {"encoder",
                              "-d",
                              "-y",
                              "-i",
                              folder + "/part0.mp3",
                              "-i",
                              folder + "/part1.mp3",
                              "-i",
                              folder + "/part2.mp3"};
    // The whole filter graph is a single argument. Each [n:0] names the first stream of input n,
    // so n runs over the three inputs in order, and v=0:a=1 asks for one sound stream and no
    // picture.
    const Arguments join = {"-filter_complex", "[0:0] [1:0] [2:0] concat=n=3:v=0:a=1"};
    for (const Member& member : members()) {
        SCOPED_TRACE(member.name);
        auto group = convertedGroup(folder, {10.6f, 10.6f, 10.6f});
        // convertedGroup leaves the suffix at "mp3", so it is replaced here to give the output the
        // ending of this builder. The inputs keep their ".mp3" names.
        group->profile()->setFileNameSuffix(member.suffix);
        // The group's own edits belong to no member's sound.
        group->setting()->setVolume(20);
        // If the trim or volume were applied to the join, extra options would break the exact
        // comparison below.
        group->setting()->setTrimEnable(true);
        group->setting()->setTrimEndPercent(0.5f);
        DNArgvRecordPtr record = member.builder(group, 0, config(folder));
        ASSERT_NE(record, nullptr);
        const std::string output = folder + "/Mix." + member.suffix;
        const bool joinFirst = std::string(member.name) == "MP3";
        EXPECT_EQ(record->arguments(), joined({inputs,
                                               joinFirst ? join : member.options,
                                               joinFirst ? member.options : join,
                                               {"-metadata", "title=Mix"},
                                               member.format,
                                               {output}}));
        // 0 + 10.6 becomes 10, 10 + 10.6 becomes 20 and 20 + 10.6 becomes 30, whereas truncating
        // the total of 31.8 once would give 31.
        EXPECT_EQ(record->runLength, 30) << "the sum is truncated after every member";
        EXPECT_EQ(group->outputName(), output);
    }
}

// Such a member was converted into silence as long as its picture, which the join takes in its
// place.
TEST(AudioOnlyBuilders, AGroupJoinsTheSilenceOfAMemberWithoutSound) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    const std::pair<const char*, std::function<void(DNFileNode&)>> members[] = {
        {"a member without sound", [](DNFileNode& m) { m.audioTracks().clear(); }},
        {"a member converting no sound track", [](DNFileNode& m) { m.setting()->setAudioIndex(-1); }},
    };
    for (const auto& [name, edit] : members) {
        auto group = convertedGroup(folder, {3, 4});
        // The cast is unchecked and relies on convertedGroup filling the group with file nodes
        // alone.
        auto second = std::static_pointer_cast<DNFileNode>(group->children()[1]);
        // The picture is made longer than the 4 s sound track on purpose. In the case that keeps
        // the track but chooses none, counting the sound would give 3 + 4 = 7, while counting the
        // picture gives 3 + 5.5 = 8.5, truncated to 8.
        second->selectedVideoTrack()->setDuration(5.5f);
        edit(*second);
        DNArgvRecordPtr record = Video_To_MP3_With_DAZuruziv(group, 0, config(folder));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_TRUE(
            containsRun(record->arguments(), {"-i", folder + "/part0.mp3", "-i", folder + "/part1.mp3"}))
            << name;
        EXPECT_EQ(record->runLength, 8) << name << ": 3 s of sound and 5.5 s of picture";
    }
}

TEST(AudioOnlyBuilders, GroupsThatCannotBeJoinedFailWithAReason) {
    const std::string folder = vantrel::testing::makeTempFolder("out");
    struct Case {
        const char* name;
        std::function<void(DNFileGroupNode&)> edit;
        const char* reason;
    };
    const Case cases[] = {
        {"a member without output",
         [](DNFileGroupNode& g) { std::static_pointer_cast<DNFileNode>(g.children()[1])->setOutputName(""); },
         "a member has no converted output"},
        {"no members", [](DNFileGroupNode& g) { g.children().clear(); }, "the group has no members"},
        {"more members than the engine's arguments hold",
         [&](DNFileGroupNode& g) {
             // 70 members need an "-i" and a path each, which makes 140 arguments before any
             // option is written and so passes the limit of 127 named in the reason.
             auto more = convertedGroup(folder, std::vector<float>(70, 1.0f));
             g.children() = more->children();
         },
         "more than 127 arguments"},
    };
    for (const Case& c : cases) {
        auto group = convertedGroup(folder, {3, 4});
        c.edit(*group);
        // Read after the edit and before the build, so the last check compares exactly what the
        // failed call could have changed.
        const std::string outputName = group->outputName();
        // The watch starts after the edit, so log lines from preparing the group cannot satisfy
        // the checks on the reason.
        LogWatch watch;
        EXPECT_EQ(Video_To_MP3_With_DAZuruziv(group, 0, config(folder)), nullptr) << c.name;
        EXPECT_NE(watch.added().find("Video_To_MP3_With_DAZuruziv: cannot join the group: "),
                  std::string::npos)
            << c.name << ": " << watch.added();
        EXPECT_NE(watch.added().find(c.reason), std::string::npos) << c.name << ": " << watch.added();
        EXPECT_EQ(group->outputName(), outputName) << c.name << ": no output is recorded for a failed join";
    }
}
