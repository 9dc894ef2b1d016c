// The conversion manager end to end: fixture files made into nodes by the file loader, and a
// rendered slideshow, converted through the builders and the general converter engine into the
// output folder of the settings, and checked with ffprobe; every shipped file profile gives the
// file it promises. Failures of every kind fail the item with a reason and leave nothing behind;
// a second conversion while one runs is refused; progress rises to 100.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "EncoderTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/ProfilePromise.h"
#include "convertAndProfile/RenderedSlideshow.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

std::int32_t convert(const std::shared_ptr<NXBasicMediaNode>& node, EventCounter* events = nullptr) {
    return DNVideoZadodededStart(node, 0, EventCounter::callback, events);
}

DNEncodeProgress progressNow() {
    DNEncodeProgress progress;
    DNVideoZadodededProgress(&progress);
    return progress;
}

// Builders that keep the picture's shape: their frame is the source's, or the source fitted into
// the profile's frame size.
const std::set<std::string> kShapeKeepingBuilders = {
    "Video_To_H264_With_DAZuruziv",
    "Video_To_HD_H264_With_DAZuruziv",
};

std::pair<std::string, std::string> expectedSizeOf(const DNProfile& profile) {
    std::string resolution =
        profile.videoResolution() ? profile.videoResolution()->currentValue().value_or("") : std::string();
    std::size_t x = resolution.find('x');
    if (DNIsKeepOrigin(resolution) || x == std::string::npos) return {"160", "120"};
    DNSize box{std::stof(resolution.substr(0, x)), std::stof(resolution.substr(x + 1))};
    DNSize fitted = DNAspectFitSize(DNSize{160, 120}, box);
    return {std::to_string(static_cast<int>(fitted.width)), std::to_string(static_cast<int>(fitted.height))};
}

class CatalogueConversion : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST(CatalogueConversionList, TheBundleShipsFileProfilesWithMP4H264AndMP3AmongThem) {
    const std::vector<std::string> names = catalogueFileProfileNames();
    EXPECT_GE(names.size(), 20u);
    for (const char* needed : {"MP4_H264_profile", "MP3_profile"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
}

// Every file profile the bundle ships takes one second of a clip through the manager and the
// engine into the output folder, and gives the file the profile promises.
TEST_P(CatalogueConversion, ProfileGivesTheFileItPromisesInTheOutputFolder) {
    auto profile = catalogueProfile(GetParam());
    ASSERT_NE(DNFindArgvAssembler(profile->argvAssembler()), nullptr) << profile->argvAssembler();
    const std::string folder = useNewOutputFolder();
    const std::string outputName = "Clip " + GetParam();
    auto node = fileNodeOf("clip.mp4", profile, outputName);
    // The first of its three seconds.
    node->setting()->setTrimEnable(true);
    node->setting()->setTrimStartPercent(0);
    node->setting()->setTrimEndPercent(1.0f / 3);
    EventCounter events;
    LogWatch log;
    ASSERT_EQ(convert(node, &events), 0) << log.added();
    EXPECT_EQ(events.started, 1);
    EXPECT_EQ(progressNow().percent, 100);

    const std::string file = outputName + "." + profile->fileNameSuffix();
    ASSERT_EQ(entriesOf(folder), std::vector<std::string>{file});
    EXPECT_EQ(node->outputName(), folder + "/" + file);
    catalogue_test::expectProfilePromise(*profile, node->outputName(), {160, 120}, 1.0);
    // Sound-only profiles have no picture options either.
    EXPECT_EQ(profile->videoResolution() != nullptr, profile->videoCodec() != nullptr);
    if (!kShapeKeepingBuilders.count(profile->argvAssembler())) return;
    const auto result = probe(node->outputName());
    const auto* video = streamOf(result, "video");
    ASSERT_NE(video, nullptr);
    const auto [width, height] = expectedSizeOf(*profile);
    EXPECT_EQ((*video)["width"], width);
    EXPECT_EQ((*video)["height"], height);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CatalogueConversion, ::testing::ValuesIn(catalogueFileProfileNames()),
                         [](const auto& info) { return info.param; });

TEST(ConvertManager, TwoFilesInAGroupAreJoinedIntoOneAndTheMembersAreLeftAsTheyWere) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto first = fileNodeOf("clip.mp4", catalogueProfile("MOV_H264_profile"), "first");
    auto second = fileNodeOf("clip2.mp4", profile, "second");
    first->setting()->setVolume(50);
    const auto firstSetting = first->setting();
    auto group = groupOf({first, second}, profile, "Joined");
    const auto resolutionBefore = group->profile()->videoResolution()->currentValue();
    const auto aspectBefore = group->profile()->videoAspect()->currentValue();

    EventCounter events;
    ASSERT_EQ(convert(group, &events), 0);
    EXPECT_EQ(events.started, 3);  // two members and the join
    // The size the members share is theirs alone: the group keeps the user's choice.
    EXPECT_EQ(group->profile()->videoResolution()->currentValue(), resolutionBefore);
    EXPECT_EQ(group->profile()->videoAspect()->currentValue(), aspectBefore);
    // The whole joined length beside the 100 percent, not the time of the last poll.
    EXPECT_EQ(progressNow().percent, 100);
    EXPECT_EQ(progressNow().convertedTime, 5);

    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"Joined.mp4"});
    auto joined = probe(folder + "/Joined.mp4");
    ASSERT_TRUE(joined.readable);
    EXPECT_NEAR(joined.duration, 5.0, 0.3);
    ASSERT_NE(streamOf(joined, "video"), nullptr);
    EXPECT_EQ((*streamOf(joined, "video"))["codec_name"], "h264");
    EXPECT_TRUE(temporaryEntries("kogroup").empty());

    EXPECT_EQ(first->setting(), firstSetting);
    EXPECT_EQ(first->setting()->volume(), 50u);
    EXPECT_EQ(first->profile()->fileNameSuffix(), "mov");
    EXPECT_EQ(first->nodeInfo()->outputName(), "first");
    EXPECT_TRUE(first->outputName().empty());
}

// No output gets more channels than its source has, as the settings panel shows: a mono file
// stays mono under a profile that asks for two, and a group with a mono member is joined in mono
// (its members' sound is copied as it is, so they all get the same channels).
TEST(ConvertManager, AnOutputGetsNoMoreChannelsThanItsSourceHas) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    ASSERT_EQ(profile->audioChannel()->currentValue(), "2");
    const struct {
        const char* name;
        std::vector<const char*> sources;
        const char* channels;
    } cases[] = {
        {"mono", {"mono-1s.mp4"}, "1"},
        {"stereo", {"clip-1s.mp4"}, "2"},
        {"mixed", {"clip-1s.mp4", "mono-1s.mp4"}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<DNFileNode>> files;
        for (const char* source : c.sources) files.push_back(fileNodeOf(source, profile->copy(), c.name));
        std::shared_ptr<DNFileNode> item = files.front();
        if (files.size() > 1) item = groupOf(files, profile->copy(), c.name);
        ASSERT_EQ(convert(item), 0);
        const auto output = probe(folder + "/" + c.name + ".mp4");
        ASSERT_TRUE(output.readable);
        ASSERT_NE(streamOf(output, "audio"), nullptr);
        EXPECT_EQ((*streamOf(output, "audio"))["channels"], c.channels);
        // The item's profile still holds the user's own choice.
        EXPECT_EQ(item->profile()->audioChannel()->currentValue(), "2");
    }
}

namespace {

// A Matroska source of a second and a half with two sound tracks and an ASS subtitle, made here.
std::string mkvWithTwoSoundsAndASubtitle() {
    const std::string folder = vantrel::testing::makeTempFolder("mkvsource");
    const std::string subtitle = vantrel::testing::writeFile(
        folder + "/words.ass",
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 160\nPlayResY: 120\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, Bold, Italic, Alignment, MarginL, MarginR, "
        "MarginV\nStyle: Default,Sans,16,&H00FFFFFF,0,0,2,10,10,10\n\n[Events]\n"
        "Format: Layer, Start, End, Style, Text\nDialogue: 0,0:00:00.00,0:00:01.50,Default,Words\n");
    const std::string path = folder + "/two sounds.mkv";
    dazuruziv::testing::captureOutput({"ffmpeg",
                                       "-nostdin",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=size=160x120:rate=25:duration=1.5",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:duration=1.5",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=880:duration=1.5",
                                       "-i",
                                       subtitle,
                                       "-map",
                                       "0",
                                       "-map",
                                       "1",
                                       "-map",
                                       "2",
                                       "-map",
                                       "3",
                                       "-c:v",
                                       "mpeg4",
                                       "-c:a",
                                       "aac",
                                       "-c:s",
                                       "ass",
                                       path});
    return path;
}

// The kinds of the streams of a file as ffprobe lists them, one a line.
std::string streamKindsOf(const std::string& path) {
    return dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
}

}  // namespace

// "Disabled Subtitle" keeps the source's subtitle out of an MKV output whichever sound is chosen;
// a chosen subtitle is carried.
TEST(ConvertManager, ADisabledSubtitleStaysOutOfTheMKVOutputWhicheverSoundIsChosen) {
    const std::string folder = useNewOutputFolder();
    const std::string source = mkvWithTwoSoundsAndASubtitle();
    ASSERT_EQ(streamKindsOf(source), "video\naudio\naudio\nsubtitle\n");
    const struct {
        const char* name;
        int audio;
        int subtitle;
        const char* kinds;
    } cases[] = {
        {"first-sound", 0, -1, "video\naudio\n"},
        {"second-sound", 1, -1, "video\naudio\n"},
        {"subtitle-chosen", 0, 0, "video\naudio\nsubtitle\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = DNFileNode::fileNodeWithFile(source, false);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->audioTracks().size(), 2u);
        ASSERT_EQ(node->subtitleTracks().size(), 1u);
        node->setProfile(catalogueProfile("MKV_profile"));
        node->nodeInfo()->setOutputName(c.name);
        node->setting()->setAudioIndex(c.audio);
        node->setting()->setSubtitleEnable(c.subtitle >= 0);
        node->setting()->setSubtitleIndex(c.subtitle);
        LogWatch log;
        ASSERT_EQ(convert(node), 0) << log.added();
        EXPECT_EQ(streamKindsOf(folder + "/" + c.name + ".mkv"), c.kinds) << log.added();
    }
}

// The editor's "Show subtitles" switch turned off after Track1 was chosen in the row keeps the
// track out of the output as "Disabled Subtitle" does: not burned in by MP4, not carried by MKV.
// Turned on again, the same track is burned in or carried.
TEST(ConvertManager, WithTheSubtitleSwitchOffTheChosenTrackIsNeitherBurnedInNorCarried) {
    const std::string folder = useNewOutputFolder();
    const std::string sources = vantrel::testing::makeTempFolder("switchsource");
    const std::string words =
        vantrel::testing::writeFile(sources + "/words.srt", "1\n00:00:00,000 --> 00:00:02,000\nWORDS\n");
    // Two seconds of black at 5 frames a second, so that any bright pixel is the subtitle.
    const std::string source = sources + "/black.mkv";
    dazuruziv::testing::captureOutput({"ffmpeg",
                                       "-nostdin",
                                       "-loglevel",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "color=c=black:size=160x120:rate=5:duration=2",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=440:duration=2",
                                       "-i",
                                       words,
                                       "-map",
                                       "0",
                                       "-map",
                                       "1",
                                       "-map",
                                       "2",
                                       "-c:v",
                                       "mpeg4",
                                       "-c:a",
                                       "aac",
                                       "-c:s",
                                       "srt",
                                       source});
    ASSERT_EQ(streamKindsOf(source), "video\naudio\nsubtitle\n");
    const struct {
        const char* name;
        const char* profile;
        const char* suffix;
        bool switchOn;
        const char* kinds;
        bool burned;
    } cases[] = {
        {"mp4-off", "MP4_H264_profile", "mp4", false, "video\naudio\n", false},
        {"mkv-off", "MKV_profile", "mkv", false, "video\naudio\n", false},
        {"mp4-on", "MP4_H264_profile", "mp4", true, "video\naudio\n", true},
        {"mkv-on", "MKV_profile", "mkv", true, "video\naudio\nsubtitle\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = DNFileNode::fileNodeWithFile(source, false);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->subtitleTracks().size(), 1u);
        node->setProfile(catalogueProfile(c.profile));
        node->nodeInfo()->setOutputName(c.name);
        // Track1 chosen in the row, then the editor's switch and its Done.
        node->setting()->setSubtitleEnable(true);
        node->setting()->setSubtitleIndex(0);
        node->setEnableSubtitleEdit(c.switchOn);
        node->selectSubtitleAtIndex_extraSubtitle(node->indexOfInnerSubtitle(), false);
        LogWatch log;
        ASSERT_EQ(convert(node), 0) << log.added();
        const std::string output = folder + "/" + c.name + "." + c.suffix;
        EXPECT_EQ(streamKindsOf(output), c.kinds) << log.added();
        EXPECT_EQ(brightPixels(output) > 20, c.burned) << brightPixels(output);
    }
}

// A file with sound, loaded with the default preferences, keeps its sound in the output whatever
// makes the builder map its streams: a chosen subtitle, a crop's filter graph, or edits applied
// from a clip without sound.
TEST(ConvertManager, AFileWithSoundKeepsItWithASubtitleAnEditOrEditsFromASilentClip) {
    const std::string folder = useNewOutputFolder();
    const std::string sources = vantrel::testing::makeTempFolder("soundsources");
    const std::string sound = sources + "/sound.mp4";
    const std::string silent = sources + "/silent.mp4";
    const std::vector<std::string> make = {"ffmpeg", "-nostdin", "-loglevel",
                                           "error",  "-y",       "-f",
                                           "lavfi",  "-i",       "testsrc=size=160x120:rate=25:duration=1.5"};
    std::vector<std::string> withSound = make;
    withSound.insert(withSound.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=1.5", "-c:v",
                                       "mpeg4", "-c:a", "aac", sound});
    std::vector<std::string> withoutSound = make;
    withoutSound.insert(withoutSound.end(), {"-c:v", "mpeg4", silent});
    dazuruziv::testing::captureOutput(withSound);
    dazuruziv::testing::captureOutput(withoutSound);
    // Found by the loader beside the film.
    vantrel::testing::writeFile(sources + "/sound.srt", "1\n00:00:00,000 --> 00:00:01,000\nWords\n\n");
    auto appSetting = DNSetting::shareSetting()->appSetting();
    const std::string savedLanguage = appSetting->audioLanguage();
    appSetting->setAudioLanguage(DNAppSetting().audioLanguage());

    enum class Edit { None, Subtitle, Crop, FromSilentClip };
    const struct {
        const char* name;
        Edit edit;
    } cases[] = {
        {"plain", Edit::None},
        {"subtitle", Edit::Subtitle},
        {"crop", Edit::Crop},
        {"silent-clip-edits", Edit::FromSilentClip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = DNFileNode::fileNodeWithFile(sound, false);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->audioTracks().size(), 1u);
        ASSERT_EQ(node->subtitleTracks().size(), 1u);
        EXPECT_EQ(node->setting()->audioIndex(), 0);
        node->setProfile(catalogueProfile("MP4_H264_profile"));
        switch (c.edit) {
            case Edit::None:
                break;
            case Edit::Subtitle:
                node->setting()->setSubtitleEnable(true);
                node->setting()->setSubtitleIndex(0);
                break;
            case Edit::Crop:
                node->setting()->setCropEnable(true);
                node->setCropRect(DNRect{0, 0, 80, 60});
                break;
            case Edit::FromSilentClip: {
                auto clip = DNFileNode::fileNodeWithFile(silent, false);
                ASSERT_NE(clip, nullptr);
                clip->setting()->setCropEnable(true);
                clip->setCropRect(DNRect{0, 0, 80, 60});
                node->setEditSetting(clip->editSetting());
                ASSERT_TRUE(node->setting()->cropEnable());
                break;
            }
        }
        node->nodeInfo()->setOutputName(c.name);
        LogWatch log;
        ASSERT_EQ(convert(node), 0) << log.added();
        EXPECT_EQ(streamKindsOf(folder + "/" + c.name + ".mp4"), "video\naudio\n") << log.added();
    }
    appSetting->setAudioLanguage(savedLanguage);
}

TEST(ConvertManager, RenderedSlideshowConvertsAsItsMovieAloneAndInAGroup) {
    const std::string folder = useNewOutputFolder();
    auto show = slideshow_test::renderedSlideshow(catalogueProfile("MOV_H264_profile"), "Trip");
    EventCounter events;
    ASSERT_EQ(convert(show, &events), 0);
    EXPECT_EQ(events.started, 1);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"Trip.mov"});
    EXPECT_EQ(show->fileNode()->outputName(), folder + "/Trip.mov");
    auto alone = probe(folder + "/Trip.mov");
    ASSERT_TRUE(alone.readable);
    EXPECT_NEAR(alone.duration, slideshow_test::kMovieSeconds, 0.25);
    ASSERT_NE(streamOf(alone, "video"), nullptr);
    EXPECT_EQ((*streamOf(alone, "video"))["codec_name"], "h264");
    // A run shorter than a second, which ffmpeg gives no rate for: the finished item shows the
    // frames it wrote and the rate it wrote them at.
    const DNEncodeProgress shown = progressNow();
    EXPECT_EQ(shown.frameNumber, timingOf(folder + "/Trip.mov", "v:0").packets);
    EXPECT_GT(shown.fps, 0);
    FileManager::removeItem(folder + "/Trip.mov");

    auto profile = catalogueProfile("MP4_H264_profile");
    auto group = groupOf({fileNodeOf("clip2.mp4", profile, "clip")}, profile, "Joined");
    group->children().push_back(show);
    EventCounter groupEvents;
    ASSERT_EQ(convert(group, &groupEvents), 0);
    EXPECT_EQ(groupEvents.started, 3);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"Joined.mp4"});
    auto joined = probe(folder + "/Joined.mp4");
    ASSERT_TRUE(joined.readable);
    EXPECT_NEAR(joined.duration, 2.0 + slideshow_test::kMovieSeconds, 0.3);
    EXPECT_TRUE(temporaryEntries("kogroup").empty());
    // The movie gets its own profile and output back, as a file member does.
    EXPECT_EQ(show->fileNode()->profile()->fileNameSuffix(), "mov");
    EXPECT_EQ(show->fileNode()->outputName(), folder + "/Trip.mov");
}

TEST(ConvertManager, FailuresFailTheItemWithAReasonAndLeaveNothingBehind) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto noBuilder = profile->copy();
    noBuilder->setArgvAssembler("");
    auto unknownBuilder = profile->copy();
    unknownBuilder->setArgvAssembler("Video_To_Nothing_With_DAZuruziv");
    auto impossible = fileNodeOf("clip.mp4", profile, "impossible");
    impossible->setting()->setAudioIndex(7);  // no such track: the builder cannot build
    auto gone = describedNode(folder + "/../gone.mp4", 3, profile);
    auto badMember = fileNodeOf("clip.mp4", profile, "member");
    badMember->setting()->setAudioIndex(7);
    auto badGroup = groupOf({fileNodeOf("clip2.mp4", profile, "ok"), badMember}, profile, "Group");
    auto unrendered = slideshow_test::fixtureSlideshow(profile, "unrendered");
    auto groupWithUnrendered = groupOf({fileNodeOf("clip2.mp4", profile, "ok")}, profile, "Group");
    groupWithUnrendered->children().push_back(slideshow_test::fixtureSlideshow(profile, "member"));
    const std::string movedMovie = vantrel::testing::makeTempFolder("movie") + "/slideshow.mov";
    ASSERT_TRUE(FileManager::copyItem(slideshow_test::slideshowMovie(), movedMovie));
    auto movieGone = slideshow_test::fixtureSlideshow(profile, "gone");
    movieGone->convertGraphicsNodeToFileNode(movedMovie);
    FileManager::removeItem(movedMovie);
    auto soundOnly = catalogueProfile("MP3_profile");
    auto silentGroup = groupOf({fileNodeOf("silent-1s.mp4", soundOnly, "silent"),
                                fileNodeOf("rate30-192x108-silent.mp4", soundOnly, "silent too")},
                               soundOnly, "Silent");

    struct Case {
        const char* what;
        std::shared_ptr<NXBasicMediaNode> node;
        const char* logged;
        const char* reason;  // what the user is told
    };
    const Case cases[] = {
        {"no builder name", fileNodeOf("clip.mp4", noBuilder, "a"), "cannot find argument assember",
         DNFailureNoBuilder},
        {"unknown builder", fileNodeOf("clip.mp4", unknownBuilder, "b"), "Video_To_Nothing_With_DAZuruziv",
         DNFailureNoBuilder},
        {"builder without a record", impossible, "construc arguments failed", DNFailureBuilderFailed},
        {"source gone", gone, "gone.mp4 is gone", DNFailureSourceMissing},
        // The member's own reason, not merely that the group failed.
        {"failing group member", badGroup, "Convert Group child", DNFailureBuilderFailed},
        {"slideshow not rendered", unrendered, "has not been rendered", DNFailureSlideshowNotRendered},
        {"group member slideshow not rendered", groupWithUnrendered, "has not been rendered",
         DNFailureSlideshowNotRendered},
        {"slideshow whose movie is gone", movieGone, "slideshow.mov is gone", DNFailureSourceMissing},
        {"not a media node", NXBasicMediaNode::mediaNode(), "cannot be converted", DNFailureUnsupportedItem},
        {"sound-only profile of a file without sound", fileNodeOf("silent-1s.mp4", soundOnly, "silent"),
         "sound for the sound-only profile", DNFailureNoSoundForProfile},
        {"sound-only profile of a group without sound", silentGroup, "sound for the sound-only profile",
         DNFailureNoSoundForProfile},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        LogWatch log;
        EXPECT_EQ(convert(test.node), -1);
        EXPECT_NE(log.added().find(test.logged), std::string::npos) << log.added();
        EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{test.reason, ""}));
        EXPECT_TRUE(entriesOf(folder).empty());
    }
    EXPECT_TRUE(temporaryEntries("kogroup").empty());
    // The manager is free again for the next item, and the last reason is gone with its item.
    EXPECT_EQ(convert(fileNodeOf("clip2.mp4", profile, "after")), 0);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"after.mp4"});
    EXPECT_TRUE(DNVideoZadodededLastFailure().empty());
}

TEST(ConvertManager, EngineFailureIsReportedAsAFailureAndItsOutputIsRemoved) {
    const std::string folder = useNewOutputFolder();
    const std::string broken = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("broken") + "/broken.mp4", "not a movie");
    auto node = describedNode(broken, 3, catalogueProfile("MP4_H264_profile"));
    EXPECT_GT(convert(node), 0);
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_NE(progressNow().percent, 100);
    // The converter's own words, without the component that said them.
    const DNConvertFailure failure = DNVideoZadodededLastFailure();
    EXPECT_EQ(failure.reason, DNFailureEngineError);
    EXPECT_EQ(failure.detail, broken + ": Invalid data found when processing input");
}

// A subtitle file that went bad after it was chosen (the editor refuses a bad one): the failure
// names the file, not the converter's "Invalid argument"; the same file unchosen converts.
TEST(ConvertManager, ASubtitleFileTheConverterCannotReadIsNamedInTheFailure) {
    const std::string folder = useNewOutputFolder();
    std::string noise(4000, '\0');
    std::uint32_t state = 49;
    for (char& byte : noise) byte = char((state = state * 1103515245u + 12345u) >> 24);
    const std::string subtitles =
        vantrel::testing::writeFile(vantrel::testing::makeTempFolder("subtitles") + "/garbage.srt", noise);
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "burnt in" : "not chosen");
        auto node = describedNode(media("clip.mp4"), 3, catalogueProfile("MP4_H264_profile"));
        node->addExtraSubtitle(subtitles);
        node->setEnableSubtitleEdit(chosen);
        node->selectSubtitleAtIndex_extraSubtitle(0, true);
        if (chosen) {
            EXPECT_NE(convert(node), 0);
            EXPECT_EQ(DNVideoZadodededLastFailure(), (DNConvertFailure{DNFailureSubtitleUnreadable, "garbage.srt"}));
            EXPECT_TRUE(entriesOf(folder).empty());
        } else {
            EXPECT_EQ(convert(node), 0);
            EXPECT_TRUE(DNVideoZadodededLastFailure().empty());
        }
    }
}

TEST(ConvertManager, FailuresOfTheConverterAndTheFoldersKeepAReasonTheUserCanActOn) {
    auto profile = catalogueProfile("MP4_H264_profile");
    const std::string scripts = vantrel::testing::makeTempFolder("converters");
    auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = vantrel::testing::writeFile(scripts + "/" + name, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    };
    // The output comes last; the converter writes part of it before the disk fills up.
    const std::string fillsTheDisk =
        script("full",
               "for output; do :; done\nhead -c 65536 /dev/zero > \"$output\"\n"
               "echo '[mp4 @ 0x55d0c0de] av_interleaved_write_frame(): No space left on device' >&2\n"
               "echo 'Conversion failed!' >&2\nexit 1\n");
    const std::string source = vantrel::testing::makeTempFolder("source") + "/locked.mp4";
    ASSERT_TRUE(FileManager::copyItem(media("clip.mp4"), source));
    const std::string unreadable = vantrel::testing::makeTempFolder("unreadable") + "/unreadable.mp4";
    const std::string noUnreadableFile = vantrel::testing::makeUnreadableFile(unreadable);
    const auto readOnly =
        vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());

    struct Case {
        const char* what;
        std::string converter;     // in place of ffmpeg; empty: ffmpeg itself
        std::string outputFolder;  // a path, or a name below a new folder; empty: the new folder itself
        std::string source;
        DNConvertFailure failure;
    };
    std::vector<Case> cases = {
        {"disk full", fillsTheDisk, "", source, {DNFailureDiskFull, ""}},
        {"converter missing", "/nonexistent/ffmpeg", "", source, {DNFailureEngineMissing, ""}},
        {"converter killed", script("killed", "kill -KILL $$\n"), "", source, {DNFailureEngineKilled, ""}},
        {"converter fails without a word",
         script("silent", "exit 3\n"),
         "",
         source,
         {DNFailureEngineStatus, "3"}},
        {"output folder gone", "", "gone", source, {DNFailureOutputFolderMissing, ""}},
    };
    if (readOnly.whyNot().empty())
        cases.push_back(
            {"output folder read-only", "", readOnly.path(), source, {DNFailureOutputFolderNotWritable, ""}});
    if (noUnreadableFile.empty())
        cases.push_back({"source unreadable", "", "", unreadable, {DNFailureSourceUnreadable, ""}});
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        std::string folder = useNewOutputFolder();
        if (!test.outputFolder.empty()) {
            folder = test.outputFolder.front() == '/' ? test.outputFolder : folder + "/" + test.outputFolder;
            DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
        }
        if (!test.converter.empty()) ::setenv("VANTREL_FFMPEG", test.converter.c_str(), 1);
        LogWatch log;

        EXPECT_NE(convert(describedNode(test.source, 3, profile)), 0);
        ::unsetenv("VANTREL_FFMPEG");
        EXPECT_EQ(DNVideoZadodededLastFailure(), test.failure);
        EXPECT_TRUE(entriesOf(folder).empty());
        if (test.converter == fillsTheDisk) {
            EXPECT_NE(log.added().find("The unfinished output " + folder + "/locked.mp4 was removed"),
                      std::string::npos);
        }
    }
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    if (!noUnreadableFile.empty()) GTEST_SKIP() << "no unreadable file here: " << noUnreadableFile;
}

// The first pass writes the encoder's statistics and no file; the second reads them (x264 refuses
// to start without them) and writes the one output. The pass logs go with the item.
TEST(ConvertManager, TwoPassProfileConvertsEachFileInTwoPassesIntoOneOutputAndRemovesTheLogs) {
    auto profile = catalogueProfile("MP4_H264_profile");
    profile->setUserEnableTwopassCode(true);
    struct Case {
        const char* what;
        std::function<std::shared_ptr<NXBasicMediaNode>()> node;
        int started;  // runs begun: two per file, one for a join
        const char* output;
        double seconds;
    };
    const Case cases[] = {
        {"file", [&] { return fileNodeOf("clip2.mp4", profile, "twice"); }, 2, "twice.mp4", 2.0},
        {"group",
         [&] {
             return groupOf({fileNodeOf("clip.mp4", profile, "a"), fileNodeOf("clip2.mp4", profile, "b")},
                            profile, "Joined");
         },
         5, "Joined.mp4", 5.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string folder = useNewOutputFolder();
        EventCounter events;
        LogWatch log;
        ASSERT_EQ(convert(test.node(), &events), 0) << log.added();
        EXPECT_EQ(events.started, test.started);
        EXPECT_EQ(progressNow().percent, 100);
        const std::string lines = log.added();
        EXPECT_NE(lines.find("-pass 1 -passlogfile "), std::string::npos) << lines;
        EXPECT_NE(lines.find(" -f null /dev/null"), std::string::npos);
        EXPECT_NE(lines.find("-pass 2 -passlogfile "), std::string::npos);
        // Each run's time, as a clock reads it.
        EXPECT_TRUE(std::regex_search(lines, std::regex("The encoder took \\d\\d:\\d\\d:\\d\\d\\.\n")))
            << lines;

        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{test.output});
        auto result = probe(folder + "/" + test.output);
        ASSERT_TRUE(result.readable);
        EXPECT_NEAR(result.duration, test.seconds, 0.3);
        ASSERT_NE(streamOf(result, "video"), nullptr);
        EXPECT_EQ((*streamOf(result, "video"))["codec_name"], "h264");
        EXPECT_NE(streamOf(result, "audio"), nullptr);
        EXPECT_TRUE(temporaryEntries("QV_").empty());
    }
}

TEST(ConvertManager, TwoPassesShareTheProgressAndAStopInEitherEndsTheItemWithoutOutput) {
    PacedConverter paced;
    auto profile = catalogueProfile("MP4_H264_profile");
    profile->setUserEnableTwopassCode(true);
    // 0: no stop; the run's progress is watched instead.
    for (int stopInPass : {0, 1, 2}) {
        SCOPED_TRACE(stopInPass);
        const std::string folder = useNewOutputFolder();
        EventCounter events;
        BackgroundConversion conversion(fileNodeOf("clip2.mp4", profile, "paced"), 0, &events);
        std::vector<std::pair<int, DNEncodeProgress>> samples;  // with the pass it was taken in
        auto timer = platform::RunLoop::main().scheduleRepeatingTimer(0.1, [&] {
            // The progress first: a pass that begins in between is then the later one's.
            const DNEncodeProgress progress = progressNow();
            samples.emplace_back(events.started.load(), progress);
        });
        if (stopInPass != 0) {
            // Well into the pass, so that the converter is at work when it is stopped.
            EXPECT_TRUE(runMainLoopUntil(
                [&] { return events.started == stopInPass && progressNow().percent > 50 * stopInPass - 40; },
                20));
            DNVideoZadodededStop();
        }
        EXPECT_TRUE(conversion.finish(stopInPass ? 3 : 20));
        platform::RunLoop::main().cancel(timer);

        if (stopInPass != 0) {
            expectStoppedWithNothingLeft(conversion.result(), events, stopInPass, folder, "QV_");
            continue;
        }
        EXPECT_TRUE(temporaryEntries("QV_").empty());
        EXPECT_EQ(conversion.result(), 0);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"paced.mp4"});
        bool inFirst = false, inSecond = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto& [pass, progress] = samples[i];
            if (i > 0) {
                EXPECT_GE(progress.percent, samples[i - 1].second.percent);
            }
            if (pass == 1) {
                EXPECT_LE(progress.percent, 50);
            }
            inFirst |= pass == 1 && progress.percent > 0 && progress.percent < 50;
            inSecond |= pass == 2 && progress.percent > 50 && progress.percent < 100;
        }
        EXPECT_TRUE(inFirst);
        EXPECT_TRUE(inSecond);
        EXPECT_EQ(progressNow().percent, 100);
    }
}

TEST(ConvertManager, PassProgressGivesEachPassItsShare) {
    struct Case {
        int parts, started;
        float percent, expected;
    };
    const Case cases[] = {{2, 1, 50, 25},   {2, 2, 50, 75}, {2, 1, 100, 50},
                          {2, 2, 100, 100}, {2, 0, 40, 40}, {1, 1, 60, 60}};
    for (const Case& test : cases)
        EXPECT_NEAR(DNPassProgress(test.parts, test.started, test.percent), test.expected, 0.01)
            << test.parts << " parts, " << test.started << " started, " << test.percent << "%";
}

TEST(ConvertManager, SecondStartWhileOneRunsIsRefusedAndProgressRisesToHundred) {
    PacedConverter paced;
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto first = fileNodeOf("clip2.mp4", profile, "first");
    EventCounter events;
    std::atomic<bool> done{false};
    std::int32_t firstResult = -100;
    std::thread worker([&] {
        firstResult = convert(first, &events);
        done = true;
    });

    ASSERT_TRUE(runMainLoopUntil([&] { return events.started > 0; }, 10));
    auto second = fileNodeOf("clip.mp4", profile, "second");
    EXPECT_EQ(convert(second), -1);
    EXPECT_FALSE(done) << "the second start waited for the first run's end";

    // Queried from the main thread, as the progress sheet's timer does.
    std::vector<DNEncodeProgress> samples;
    auto timer =
        platform::RunLoop::main().scheduleRepeatingTimer(0.1, [&] { samples.push_back(progressNow()); });
    runMainLoopUntil([&] { return done.load(); }, 60);
    platform::RunLoop::main().cancel(timer);
    worker.join();
    samples.push_back(progressNow());

    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"first.mp4"});
    ASSERT_GE(samples.size(), 5u);
    bool between = false, rate = false, frames = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        EXPECT_GE(samples[i].percent, 0);
        EXPECT_LE(samples[i].percent, 100);
        if (i > 0) {
            EXPECT_GE(samples[i].percent, samples[i - 1].percent);
            EXPECT_GE(samples[i].frameNumber, samples[i - 1].frameNumber);
        }
        // The frames the converter has written of the 2 s clip's 50.
        EXPECT_LE(samples[i].frameNumber, 50);
        frames |= samples[i].frameNumber > 0;
        between |= samples[i].percent > 0 && samples[i].percent < 100;
        // The converter reads the 25-frame clip at its own speed: its real rate is about 25.
        EXPECT_LE(samples[i].fps, 40);
        rate |= samples[i].fps > 0;
    }
    EXPECT_TRUE(between);
    EXPECT_TRUE(rate);
    EXPECT_TRUE(frames);
    EXPECT_EQ(samples.back().percent, 100);
}

TEST(ConvertManager, StopDuringAGroupIsNoSuccessAndLeavesNoMemberFiles) {
    PacedConverter paced;
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto group = groupOf({fileNodeOf("clip.mp4", profile, "a"), fileNodeOf("clip2.mp4", profile, "b")},
                         profile, "Stopped");
    EventCounter events;
    BackgroundConversion conversion(group, 0, &events);
    ASSERT_TRUE(runMainLoopUntil([&] { return events.started > 0; }, 10));
    DNVideoZadodededStop();
    EXPECT_TRUE(conversion.finish(3));
    expectStoppedWithNothingLeft(conversion.result(), events, 1, folder, "kogroup");
}

TEST(ConvertManager, GroupProgressSharesNinetyEightPercentAmongMembersAndTwoForTheJoin) {
    struct Case {
        int parts, started;
        float percent, expected;
    };
    const Case cases[] = {
        {4, 2, 50, 49},   {4, 4, 50, 99}, {4, 1, 0, 0},   {4, 3, 100, 98 * 2.0f / 3 + 98.0f / 3},
        {4, 4, 100, 100}, {3, 0, 40, 40}, {1, 1, 60, 60},
    };
    for (const Case& test : cases)
        EXPECT_NEAR(DNGroupProgress(test.parts, test.started, test.percent), test.expected, 0.01)
            << test.parts << " parts, " << test.started << " started, " << test.percent << "%";
}

TEST(ConvertManager, GroupConvertedTimeCountsTheMembersBeforeTheRunningOne) {
    struct Case {
        std::vector<std::int32_t> members;
        int passes, started, runSeconds, expected;
    };
    const Case cases[] = {
        {{15, 6}, 1, 1, 4, 4},     // the first member
        {{15, 6}, 1, 2, 3, 18},    // the second member goes on from the first's whole length
        {{15, 6}, 1, 3, 2, 21},    // the join: every member converted
        {{15, 6}, 2, 2, 9, 9},     // the first member's second pass
        {{15, 6}, 2, 3, 1, 16},    // the second member's first pass
        {{15, 6}, 1, 0, 0, 0},     // nothing started yet
        {{}, 1, 2, 7, 7},          // no lengths known: the engine's seconds
        {{15, 6}, 1, 2, -1, 15},   // an engine reading no seconds yet
    };
    for (const Case& test : cases)
        EXPECT_EQ(DNGroupConvertedTime(test.members, test.passes, test.started, test.runSeconds), test.expected)
            << test.members.size() << " members, " << test.passes << " passes, run " << test.started;
}

TEST(ConvertManager, EngineLinesReachTheLogButItsStatusLinesDoNot) {
    LogWatch log;
    DNConvertLogRelay("Stream mapping: #0:0 -> #0:0 (h264 -> libx264)");
    DNConvertLogRelay("frame=   25 fps=0.0 q=-1.0 size=N/A time=00:00:01.00");
    DNConvertLogRelay(nullptr);
    EXPECT_NE(log.added().find("\tStream mapping: #0:0 -> #0:0 (h264 -> libx264)\n"), std::string::npos);
    EXPECT_EQ(log.added().find("frame="), std::string::npos);
}
