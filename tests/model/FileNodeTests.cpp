/*
 * Checks the file node as the editor and the builders use it: tags, the choice of audio track,
 * player arguments, trim, crop and watermark geometry, subtitles and the passing of edits between
 * nodes. Nodes are built from made-up tracks, so no media file is inspected. Times and rectangles
 * go in as seconds and pixels, are kept in the node's setting as fractions and are turned back on
 * reading, which is why many tests check both sides. The language test changes the shared settings
 * and the environment and puts both back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "ModelTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "model/DNTExtSubtitle.h"

namespace {

using model_testing::nodeWithTracks;

// Sets an environment variable for the life of the guard.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid after the variable changes.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        // A variable that was not set before is removed again, which is not the same as leaving it
        // empty.
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Just the pointer is kept, so the name must outlive the guard; a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FileNodeTest, TagsComeFromTheEmbeddedTitleAndPerformerOrTheFileName) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath("/films/Summer holiday.mkv");
    node->setMovie("A Long Summer");
    node->initializeConfigOnDidLoadVideoInfo();
    // The later expectations read through this same reference, so the second initialization has to
    // fill the existing info object rather than replace it.
    const auto& info = *node->nodeInfo();
    EXPECT_EQ(info.displayName(), "A Long Summer");
    // The output name follows the file name even when an embedded title supplies the display name.
    EXPECT_EQ(info.outputName(), "Summer holiday");
    EXPECT_EQ(info.genre(), "Video");
    EXPECT_EQ(info.artist(), "Vantrel");
    EXPECT_EQ(info.comments(), "");

    // With the title emptied, running the initialization again must replace the earlier display
    // name with the file name.
    node->setMovie("");
    node->setPerformer("The Band");
    node->setComment("live");
    node->initializeConfigOnDidLoadVideoInfo();
    EXPECT_EQ(info.displayName(), "Summer holiday");
    EXPECT_EQ(info.artist(), "The Band");
    EXPECT_EQ(info.comments(), "live");
}

// The preference as the settings store it: an English name, or the language's own name for
// German, French, Spanish, Italian and Portuguese, which users' settings files hold.
TEST(FileNodeTest, DefaultAudioTrackPrefersTheLanguageThenTheSystemLanguageThenTheFirst) {
    auto appSetting = DNSetting::shareSetting()->appSetting();
    // The application setting is shared, so its language is saved here and put back after the
    // loop.
    const std::string savedLanguage = appSetting->audioLanguage();
    // A language match outranks channels: ENGLISH with 2 beats German with 6. Among tracks of the
    // matching language more channels win, so 2 and 6 give index 1, and a tie goes to the first.
    // When English is absent, fr_FR leads to the French track with 6 channels at index 2; when
    // that fails too, the first track is taken, and without tracks the answer is -1. A track's
    // language may also be a code, as "ger" for Deutsch.
    struct Case {
        std::vector<std::pair<std::string, int>> tracks;
        int chosen;
        const char* preferred = "English";
        const char* system = "fr_FR";
    } cases[] = {
        {{{"English", 2}, {"English", 6}, {"French", 6}}, 1},
        {{{"english", 6}, {"ENGLISH", 6}}, 0},
        {{{"German", 6}, {"ENGLISH", 2}}, 1},
        {{{"German", 2}, {"Spanish", 2}}, 0},
        {{{"German", 2}, {"French", 2}, {"French", 6}}, 2},
        {{}, -1},
        {{{"English", 2}, {"German", 2}}, 1, "Deutsch", "en_US"},
        {{{"English", 2}, {"ger", 2}}, 1, "Deutsch", "en_US"},
        {{{"English", 2}, {"French", 2}}, 1, "Francais", "en_US"},
        {{{"English", 2}, {"Spanish", 2}}, 1, "Espanol", "en_US"},
        {{{"English", 2}, {"Italian", 2}}, 1, "Italiano", "en_US"},
        {{{"English", 2}, {"Portuguese", 2}}, 1, "Portugues", "en_US"},
        {{{"English", 2}, {"Japanese", 2}}, 1, "Japanese", "en_US"},
    };
    for (const auto& c : cases) {
        // The guard lives for one pass, so each case starts from the variable's original value.
        ScopedEnvironment language("LANGUAGE", c.system);
        appSetting->setAudioLanguage(c.preferred);
        auto node = nodeWithTracks(640, 480, 10, c.tracks);
        node->initializeTracksIndexOnDidLoadVideoInfo();
        EXPECT_EQ(node->setting()->audioIndex(), c.chosen)
            << c.preferred << ", " << c.tracks.size() << " tracks";
    }
    appSetting->setAudioLanguage(savedLanguage);
}

TEST(FileNodeTest, PlayerArgumentsNameTheAudioStreamOrSilence) {
    // The container decides which number follows -aid. Matroska gets the track's index, 1; MPEG-TS
    // and BDAV get the stream's own id, 257 or 258; Ogg gets the track's place among the player's
    // sounds, so index 0 becomes 1.
    struct Case {
        const char* format;
        int audioIndex;
        std::vector<std::string> tail;
        // The tracks' places among the player's sounds, where the inspection knows them.
        std::vector<int> places = {};
    } cases[] = {
        {"Matroska", 1, {"-aid", "1"}},
        {"MPEG-TS", 0, {"-aid", "257"}},
        {"BDAV", 1, {"-aid", "258"}},
        {"MPEG-4", -1, {"-nosound"}},
        // Listed by serial number, played in the order of the streams' first pages.
        {"Ogg", 0, {"-aid", "1"}, {1, 0}},
    };
    for (const auto& c : cases) {
        auto node = nodeWithTracks(320, 240, 10, {{"English", 2}, {"French", 2}});
        // Ids far from the indexes make it plain which of the two ended up in the arguments.
        node->audioTracks()[0]->setAid(257);
        node->audioTracks()[1]->setAid(258);
        for (std::size_t i = 0; i < c.places.size(); ++i) node->audioTracks()[i]->setEnginePlace(c.places[i]);
        node->setPath("/clips/a b.mkv");
        node->setFileFormat(c.format);
        node->setting()->setAudioIndex(c.audioIndex);
        // The path holds a space and is still expected as one unquoted argument, since the
        // arguments form a list and not a command line.
        std::vector<std::string> expected{"/clips/a b.mkv", "-identify", "-slave"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(node->NXQVPlayerPlaybackParameters(), expected) << c.format;
    }
    EXPECT_FALSE(std::make_shared<DNFileNode>()->NXQVPlayerPlaybackRequestNewUpdateCommands().has_value());
}

TEST(FileNodeTest, TrimTimesAreFractionsOfTheSelectedTrack) {
    auto node = nodeWithTracks(1920, 1080, 100);
    node->setTrimStartTime(25);
    EXPECT_FLOAT_EQ(node->setting()->trimStartPercent(), 0.25f);
    EXPECT_EQ(node->trimStartTime(), 25u);
    node->setting()->setTrimEndPercent(0.333f);
    // 0.333 of 100 seconds is 33.3, which comes back as whole seconds.
    EXPECT_EQ(node->trimEndTime(), 33u);
    node->setTrimEndTime(80);
    EXPECT_FLOAT_EQ(node->setting()->trimEndPercent(), 0.8f);

    // A length with a fraction of a second: the editor's points come back as the seconds it shows,
    // and its last whole second is the file's end, not 20 ms before it.
    auto fraction = nodeWithTracks(320, 240, 40.02f);
    fraction->setFileSeconds(40.02);
    fraction->setting()->setTrimEnable(true);
    fraction->setTrimStartTime(5);
    // 33 / 40.02 has no exact binary form, so multiplying back can land just under 33; cutting
    // that off would show 32.
    fraction->setTrimEndTime(33);
    EXPECT_EQ(fraction->trimEndTime(), 33u);
    fraction->setTrimEndTime(40);
    EXPECT_EQ(fraction->trimEndTime(), 40u);
    const auto span = fraction->setting()->trimSpan(fraction->lengthSeconds());
    ASSERT_TRUE(span.has_value());
    // Taken literally, 40 seconds would end the span at 40000 ms. The expected 40020 shows that
    // the last whole second stands for the full length.
    EXPECT_EQ(span->startMilliseconds + span->lengthMilliseconds, 40020);
}

TEST(FileNodeTest, TrimAndCropWithoutADurationOrFrameLeaveTheEditUnset) {
    // Fractions need a length and a frame to divide by. With both at zero the setters must leave
    // the defaults alone, or the setting would hold infinite or undefined values.
    auto node = nodeWithTracks(0, 0, 0);
    node->setTrimStartTime(25);
    node->setTrimEndTime(50);
    node->setCropRect(DNRect{0, 140, 1920, 800});
    node->setWatermarkRect(DNRect{10, 10, 100, 50});
    EXPECT_EQ(node->setting()->trimStartPercent(), 0.0f);
    EXPECT_EQ(node->setting()->trimEndPercent(), 1.0f);
    EXPECT_EQ(node->setting()->cropRectPercent(), (DNRect{0, 0, 1, 1}));
    EXPECT_EQ(node->setting()->watermarkRectPercent(), (DNRect{0.3f, 0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(node->trimEndTime(), 0u);

    // A node whose tracks were all dropped has no selected track at all.
    auto empty = std::make_shared<DNFileNode>();
    // Here the setter finds no track to take a length from, and the getters below answer with
    // zeros instead of failing.
    empty->setTrimStartTime(5);
    EXPECT_EQ(empty->setting()->trimStartPercent(), 0.0f);
    EXPECT_EQ(empty->cropRect(), DNRect{});
    EXPECT_EQ(empty->currentVideoTrackDuration(), 0);
}

TEST(FileNodeTest, RectanglesAreFractionsOfTheFrameAndAZeroCropIsIgnored) {
    auto node = nodeWithTracks(1920, 1080, 100);
    node->setCropRect(DNRect{0, 140, 1920, 800});
    const DNRect& crop = node->setting()->cropRectPercent();
    EXPECT_FLOAT_EQ(crop.x, 0);
    // 140 / 1080 is 0.1296 and 800 / 1080 is 0.7407, which is not exact in a float, hence the
    // tolerances.
    EXPECT_NEAR(crop.y, 0.1296f, 1e-4);
    EXPECT_FLOAT_EQ(crop.width, 1);
    EXPECT_NEAR(crop.height, 0.7407f, 1e-4);
    EXPECT_NEAR(node->cropRect().height, 800, 1e-3);

    node->setCropRect(DNRect{});
    EXPECT_EQ(node->setting()->cropRectPercent(), crop);

    node->setWatermarkRect(DNRect{});
    // A watermark rectangle of zeros is stored as it is.
    EXPECT_EQ(node->setting()->watermarkRectPercent(), DNRect{});
    node->setWatermarkRect(DNRect{960, 540, 192, 108});
    // 960 / 1920 and 540 / 1080 are 0.5; 192 / 1920 and 108 / 1080 are 0.1.
    EXPECT_EQ(node->setting()->watermarkRectPercent(), (DNRect{0.5f, 0.5f, 0.1f, 0.1f}));
}

// The editor draws crops and watermarks over the picture as shown, and the builders read the
// fractions against that picture: a quarter turn swaps the sides, wide pixels stretch the width.
TEST(FileNodeTest, RectanglesAndSizeReferToTheUprightPictureWithSquarePixels) {
    // The stretch comes before the turn: 720 * 64 / 45 is 1024, and a turn of 90 degrees then
    // makes 1024x576 into 576x1024. Stretching the width after the turn would give another size.
    const struct {
        const char* name;
        int width, height, rotation;
        double sampleAspect;
        DNSize shown;
    } cases[] = {
        {"an upright phone clip", 192, 108, 270, 1, {108, 192}},
        {"wide PAL pixels", 720, 576, 0, 64.0 / 45, {1024, 576}},
        {"wide pixels on a turned frame", 720, 576, 90, 64.0 / 45, {576, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = nodeWithTracks(c.width, c.height, 10);
        auto& track = *node->videoTracks().front();
        track.setRotation(c.rotation);
        track.setSampleAspect(c.sampleAspect);
        const DNSize shown = node->resolutionOfSelectedVideoTrack();
        EXPECT_NEAR(shown.width, c.shown.width, 1e-3);
        EXPECT_NEAR(shown.height, c.shown.height, 1e-3);

        // The left half of the shown picture, and a watermark in its lower right quarter.
        node->setCropRect(DNRect{0, 0, c.shown.width / 2, c.shown.height});
        // The same fractions are expected in all three cases, because they refer to the picture as
        // shown and not to the coded frame.
        EXPECT_EQ(node->setting()->cropRectPercent(), (DNRect{0, 0, 0.5f, 1}));
        node->setWatermarkRect(
            DNRect{c.shown.width / 2, c.shown.height / 2, c.shown.width / 4, c.shown.height / 4});
        EXPECT_EQ(node->setting()->watermarkRectPercent(), (DNRect{0.5f, 0.5f, 0.25f, 0.25f}));
        EXPECT_NEAR(node->watermarkRect().width, c.shown.width / 4, 1e-3);

        // Setting the shown size back keeps the coded frame.
        node->setResolutionOfSelectedVideoTrack(shown);
        EXPECT_EQ(track.width(), c.width);
        EXPECT_EQ(track.height(), c.height);
    }
}

TEST(FileNodeTest, PlayerFactsReachTheSelectedTrackOnlyWhereTheFileGaveNone) {
    auto node = nodeWithTracks(0, 0, 0);
    // The file gave no length and no frame size, so what the player reports is accepted.
    node->setCurrentVideoTrackDuration(90);
    EXPECT_EQ(node->currentVideoTrackDuration(), 90);
    // Fractions of a pixel are cut off, not rounded: 720.6 becomes 720 and 576.9 becomes 576.
    node->setResolutionOfSelectedVideoTrack(DNSize{720.6f, 576.9f});
    EXPECT_EQ(node->resolutionOfSelectedVideoTrack(), (DNSize{720, 576}));

    auto read = nodeWithTracks(640, 480, 89.5f);
    read->setCurrentVideoTrackDuration(90);
    // The length read from the file, 89.5, outranks the player's 90, and it is shown below as 89
    // whole seconds.
    EXPECT_EQ(read->videoTracks()[0]->duration(), 89.5f);
    EXPECT_EQ(read->currentVideoTrackDuration(), 89);
    // A track without a known aspect answers -1 for both sides.
    EXPECT_EQ(read->aspectOfSelectedVideoTrack(), (DNSize{-1, -1}));
}

std::shared_ptr<DNFileNode> nodeWithSubtitles(int embedded, bool external) {
    auto node = nodeWithTracks(640, 480, 10);
    const char* languages[] = {"English", ""};
    for (int i = 0; i < embedded; ++i) {
        auto track = std::make_shared<DNTSubtitle>();
        track->setLanguage(languages[i % 2]);
        node->subtitleTracks().push_back(track);
    }
    // The external subtitle goes last, so its index equals the number of embedded tracks.
    if (external) node->subtitleTracks().push_back(std::make_shared<DNTExtSubtitle>());
    return node;
}

TEST(FileNodeTest, SubtitleTypeAndInnerIndexFollowTheChosenTrack) {
    // Type 1 stands for the external subtitle and type 0 for an embedded one. With two embedded
    // tracks, index 2 is the external one and index 1 gives inner index 1. Index -1 falls back to
    // type 0, inner 0, and a node without embedded tracks answers type 1 even when it has no
    // external one.
    struct Case {
        int embedded;
        bool external;
        int index;
        unsigned type;
        unsigned inner;
    } cases[] = {
        {2, true, 2, 1, 0}, {2, true, 1, 0, 1},  {2, true, -1, 0, 0},
        {0, true, 0, 1, 0}, {0, false, 3, 1, 0}, {2, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto node = nodeWithSubtitles(c.embedded, c.external);
        node->setting()->setSubtitleIndex(c.index);
        EXPECT_EQ(node->indexOfSubtitleType(), c.type) << c.embedded << c.external << c.index;
        EXPECT_EQ(node->indexOfInnerSubtitle(), c.inner) << c.embedded << c.external << c.index;
    }
    // Names count from 1, a track without a language reads undef, and the external subtitle is
    // left out of the list.
    EXPECT_EQ(nodeWithSubtitles(2, true)->innerSubtitlesName(),
              (std::vector<std::string>{"Track1 [English]", "Track2 [undef]"}));
    EXPECT_EQ(nodeWithSubtitles(0, true)->innerSubtitlesName(), std::vector<std::string>{"No Subtitle"});
}

TEST(FileNodeTest, SelectingASubtitleNeedsTheSwitchAndStaysWithinTheTracks) {
    auto node = nodeWithSubtitles(2, true);
    // Subtitle editing is not switched on yet, so even a valid index changes nothing.
    node->selectSubtitleAtIndex_extraSubtitle(1, false);
    EXPECT_EQ(node->setting()->subtitleIndex(), -1);

    node->setEnableSubtitleEdit(true);
    node->selectSubtitleAtIndex_extraSubtitle(5, false);
    EXPECT_EQ(node->setting()->subtitleIndex(), -1);
    // With the extra flag the index 5 is not used; the external track at the end, index 2, is
    // chosen. Without the flag the same index was refused just above.
    node->selectSubtitleAtIndex_extraSubtitle(5, true);
    EXPECT_EQ(node->setting()->subtitleIndex(), 2);
    node->selectSubtitleAtIndex_extraSubtitle(1, false);
    EXPECT_EQ(node->setting()->subtitleIndex(), 1);

    auto none = nodeWithSubtitles(0, false);
    none->setEnableSubtitleEdit(true);
    // Asking for the external subtitle where there is none must not select anything.
    none->selectSubtitleAtIndex_extraSubtitle(0, true);
    EXPECT_EQ(none->setting()->subtitleIndex(), -1);
}

TEST(FileNodeTest, ExternalSubtitleAccessorsUseTheLastTrackOrTheDefaults) {
    auto node = nodeWithSubtitles(1, false);
    EXPECT_EQ(node->extraSubtitlePath(), "");
    EXPECT_EQ(node->extraSubtitleFontSize(), 12u);
    EXPECT_EQ(node->extraSubtitleCodePage(), "UTF-8");
    EXPECT_EQ(node->extraSubtitleLanguage(), "en");
    // There is no external track to hold the size, so the value is dropped and the default 12 is
    // still read.
    node->setExtraSubtitleFontSize(30);
    EXPECT_EQ(node->extraSubtitleFontSize(), 12u);

    node->addExtraSubtitle("/nowhere/a.srt");
    ASSERT_EQ(node->subtitleTracks().size(), 2u);
    node->setExtraSubtitleFontSize(30);
    node->setExtraSubtitleLanguage("de");
    // A second external file takes the place of the first, so the count stays at 2, while the font
    // size and language set before carry over.
    node->addExtraSubtitle("/nowhere/b.srt");
    ASSERT_EQ(node->subtitleTracks().size(), 2u);
    EXPECT_EQ(node->extraSubtitlePath(), "/nowhere/b.srt");
    EXPECT_EQ(node->extraSubtitleFontSize(), 30u);
    EXPECT_EQ(node->extraSubtitleLanguage(), "de");
    // Adding a subtitle does not select it.
    EXPECT_EQ(node->setting()->subtitleIndex(), -1);
}

TEST(FileNodeTest, ApplyingAnotherNodesEditsKeepsWatermarkStyleAndHoldsIndexesToOwnTracks) {
    auto source = nodeWithTracks(640, 480, 10, {{"English", 2}, {"French", 2}, {"German", 2}});
    for (int i = 0; i < 3; ++i) source->subtitleTracks().push_back(std::make_shared<DNTSubtitle>());
    source->setting()->setAudioIndex(2);
    source->setting()->setSubtitleIndex(2);
    source->setTextWatermarkColor(DNColor{0, 0, 1, 1});
    source->setTextWatermarkFont(DNFont{"Serif", 40});
    source->setGeneralVolume(150);

    // Applying a node's edits to itself must not lose anything while the setting is being
    // replaced.
    source->setEditSetting(source->editSetting());
    EXPECT_EQ(source->textWatermarkColor(), (DNColor{0, 0, 1, 1}));
    EXPECT_EQ(source->textWatermarkFont(), (DNFont{"Serif", 40}));
    EXPECT_EQ(source->setting()->audioIndex(), 2);

    auto target = nodeWithTracks(640, 480, 10, {{"English", 2}});
    target->setEditSetting(source->editSetting());
    // Index 2 does not exist among the target's tracks, so it keeps its own audio track 0, and the
    // subtitle index falls to -1 because it has no subtitles.
    EXPECT_EQ(target->setting()->audioIndex(), 0);
    EXPECT_EQ(target->setting()->subtitleIndex(), -1);
    EXPECT_EQ(target->generalVolume(), 150u);
    EXPECT_EQ(target->textWatermarkColor(), (DNColor{0, 0, 1, 1}));
    // The target gets its own setting object; sharing one would let an edit to either node change
    // both.
    EXPECT_NE(target->setting(), source->setting());
    EXPECT_EQ(target->audioChannelOfSelectTrack(), 2);

    auto silent = nodeWithTracks(640, 480, 10);
    silent->setEditSetting(source->editSetting());
    EXPECT_EQ(silent->setting()->audioIndex(), -1);
    // 100 is the answer for a node without sound, the same number a group gives when no member has
    // a chosen track.
    EXPECT_EQ(silent->audioChannelOfSelectTrack(), 100);

    // Edits from a source without sound name no sound track: the nodes they reach keep their own.
    silent->setGeneralVolume(80);
    source->setEditSetting(silent->editSetting());
    // The volume of 80 is taken over, but the source's missing audio index of -1 does not
    // overwrite the 2 chosen here.
    EXPECT_EQ(source->setting()->audioIndex(), 2);
    EXPECT_EQ(source->generalVolume(), 80u);
    target->setEditSetting(silent->editSetting());
    EXPECT_EQ(target->setting()->audioIndex(), 0);
}

TEST(FileNodeTest, TheFormatTestsSeeTheNodesContainerAndCodecs) {
    auto node = nodeWithTracks(640, 480, 10);
    node->setFileFormat("MPEG-TS");
    node->videoTracks()[0]->setCodec("2vuy");
    EXPECT_TRUE(DNIsTransportStreamFile(node.get()));
    EXPECT_TRUE(DNHas2vuyVideoTrack(node.get()));
    EXPECT_TRUE(node->isExactlyFileNode());
}

}  // namespace
