// DVD titles through the conversion manager, the disc builders and the disc engine adapter, with
// the stand-in engine in the engine's place: a title in one pass or two, merged titles joined with
// no title file left behind, a stop in the middle of a merge, and the failures of a title.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <sstream>
#include <thread>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "model/DNDVDGroupTitle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

using namespace encoder_test;
using platform::FileManager;

namespace {

std::int32_t convert(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                     EventCounter* events = nullptr) {
    return DNVideoZadodededStart(node, titleIndex, EventCounter::callback, events);
}

DNEncodeProgress progressNow() {
    DNEncodeProgress progress;
    DNVideoZadodededProgress(&progress);
    return progress;
}

std::shared_ptr<DNDVDGroupTitle> mergedTitlesOf(const std::shared_ptr<DNDVDNode>& dvd,
                                                const std::vector<int>& ticked) {
    for (const auto& title : dvd->titles())
        title->setIsSelected(std::find(ticked.begin(), ticked.end(), title->index()) != ticked.end());
    dvd->setMergeIntoOne(true);
    return DNDVDGroupTitle::dvdGroupTitleWithDVDNode(dvd);
}

using Item = std::pair<std::shared_ptr<NXBasicMediaNode>, int>;

Item itemOf(std::shared_ptr<NXBasicMediaNode> node, int titleIndex) {
    return {std::move(node), titleIndex};
}

const char* const kTitleProfile = "DVD_PCGen_MP4_MPEG4_profile";

}  // namespace

TEST(DiscConversion, TitleConvertsOnTheDiscEngineInOnePassOrTwoIntoOneOutput) {
    DiscStandIn engine;
    for (bool twoPass : {false, true}) {
        SCOPED_TRACE(twoPass ? "two passes" : "one pass");
        const std::string folder = useNewOutputFolder();
        auto profile = catalogueDVDProfile(kTitleProfile);
        profile->setUserEnableTwopassCode(twoPass);
        auto dvd = dvdNodeOf({3, 1, 2}, profile, "Movie");
        EventCounter events;
        LogWatch log;
        ASSERT_EQ(convert(dvd, 1, &events), 0) << log.added();
        EXPECT_EQ(events.started, twoPass ? 2 : 1);
        EXPECT_EQ(progressNow().percent, 100);
        EXPECT_EQ(engine.configOption(), 0);  // the engine safe mode follows the setting

        const std::string output = dvd->titleAtIndex(1)->outputName();
        ASSERT_FALSE(output.empty());
        EXPECT_EQ(FileManager::deletingLastPathComponent(output), folder);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{FileManager::lastPathComponent(output)});
        EXPECT_NE(engine.arguments().find("dvdnav://2"), std::string::npos) << engine.arguments();
        EXPECT_EQ(engine.arguments().find("vpass=2") != std::string::npos, twoPass) << engine.arguments();
        if (twoPass) {
            EXPECT_NE(log.added().find("vpass=1"), std::string::npos);
            EXPECT_NE(log.added().find("-o /dev/null"), std::string::npos);
        }
        EXPECT_TRUE(temporaryEntries("QV_").empty());
    }
}

TEST(DiscConversion, MergedTitlesAreJoinedIntoOneOutputAndNoTitleFileStays) {
    DiscStandIn engine;
    const std::string folder = useNewOutputFolder();
    auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile(kTitleProfile), "Movie");
    auto merged = mergedTitlesOf(dvd, {0, 2});
    EventCounter events;
    LogWatch log;
    ASSERT_EQ(convert(merged, -1, &events), 0) << log.added();
    EXPECT_EQ(events.started, 3);  // two titles and the join
    EXPECT_EQ(progressNow().percent, 100);
    ASSERT_FALSE(merged->outputName().empty());
    EXPECT_EQ(entriesOf(folder),
              std::vector<std::string>{FileManager::lastPathComponent(merged->outputName())});
    EXPECT_TRUE(temporaryEntries("kotitles").empty());
    // The titles are as they were.
    for (const auto& title : dvd->titles()) {
        EXPECT_TRUE(title->outputName().empty());
        EXPECT_FALSE(title->setting()->autoExpandToProfile());
    }

    // One title alone is converted as it is, straight into the output folder.
    FileManager::removeItem(merged->outputName());
    auto single = mergedTitlesOf(dvd, {2});
    EventCounter singleEvents;
    ASSERT_EQ(convert(single, -1, &singleEvents), 0);
    EXPECT_EQ(singleEvents.started, 1);
    EXPECT_TRUE(single->outputName().empty());
    EXPECT_EQ(entriesOf(folder),
              std::vector<std::string>{FileManager::lastPathComponent(dvd->titleAtIndex(2)->outputName())});
}

// Titles that keep their own size could not be joined: each is given the largest frame that a
// title alone is given (720 wide, as high as its shape makes it: 720x406 at 16:9, 720x540 at 4:3),
// and keeps its own shape inside it.
TEST(DiscConversion, MergedTitlesUnderKeepOriginAreAllGivenTheLargestSize) {
    DiscStandIn engine;
    useNewOutputFolder();
    auto profile = catalogueDVDProfile(kTitleProfile);
    ASSERT_NE(profile->videoResolution(), nullptr);
    profile->videoResolution()->setCurrentValue("keep origin");
    auto dvd = dvdNodeOf({3, 1, 2}, profile, "Movie");
    dvd->titleAtIndex(0)->videoTracks().front()->setVideoResolution({720, 480});
    dvd->titleAtIndex(0)->videoTracks().front()->setVideoAspect({16, 9});
    dvd->titleAtIndex(2)->videoTracks().front()->setVideoResolution({352, 576});
    dvd->titleAtIndex(2)->videoTracks().front()->setVideoAspect({4, 3});
    LogWatch log;
    ASSERT_EQ(convert(mergedTitlesOf(dvd, {0, 2}), -1), 0) << log.added();

    std::istringstream lines(log.added());
    std::vector<std::string> aspects;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("dvdnav://") == std::string::npos) continue;
        EXPECT_NE(line.find("expand=720:540,"), std::string::npos) << line;
        const std::size_t aspect = line.find("-aspect ");
        aspects.push_back(aspect == std::string::npos
                              ? ""
                              : line.substr(aspect + 8, line.find(' ', aspect + 8) - aspect - 8));
    }
    EXPECT_EQ(aspects, (std::vector<std::string>{"16:9", "4:3"}));
    EXPECT_EQ(dvd->profile()->videoResolution()->currentValue(), "keep origin");
}

TEST(DiscConversion, StopMidMergeIsAStopThatReachesTheEngineAtOnceAndLeavesNothing) {
    DiscStandIn engine;
    engine.holdUntilStopped(true);
    const std::string folder = useNewOutputFolder();
    auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile(kTitleProfile), "Movie");
    auto merged = mergedTitlesOf(dvd, {0, 1, 2});
    EventCounter events;
    BackgroundConversion conversion(merged, -1, &events);
    ASSERT_TRUE(runMainLoopUntil([&] { return engine.converting(); }, 10));
    // Halfway through the first of three titles: the titles share 98 percent, the join the rest.
    engine.report({1, 25, 25, 50});
    EXPECT_EQ(progressNow().percent, 16);
    EXPECT_EQ(progressNow().frameNumber, 25);
    // The engine holds the run until it is stopped: only the stop can end it.
    DNVideoZadodededStop();
    EXPECT_TRUE(conversion.finish(60));
    engine.holdUntilStopped(false);
    expectStoppedWithNothingLeft(conversion.result(), events, 1, folder, "kotitles");
}

TEST(DiscConversion, FailuresFailTheTitleWithAReasonAndLeaveNothing) {
    auto profile = catalogueDVDProfile(kTitleProfile);
    // Merged titles only point to their DVD, which the list holds.
    std::vector<std::shared_ptr<DNDVDNode>> list;
    auto kept = [&](std::shared_ptr<DNDVDNode> dvd) { return list.emplace_back(std::move(dvd)); };
    struct Case {
        const char* what;
        std::function<Item()> item;
        std::string library;  // empty: the stand-in
        DNConvertFailure failure;
    };
    const Case cases[] = {
        {"the engine's failure",
         [&] {
             DiscStandIn().finish(QVEncoderEncrypted, "encrypted discs are not supported");
             return itemOf(dvdNodeOf({3}, profile, "Movie"), 0);
         },
         "",
         {DNFailureEngineError, "encrypted discs are not supported"}},
        {"a title the disc lacks",
         [&] { return itemOf(dvdNodeOf({3}, profile, "Movie"), 7); },
         "",
         {DNFailureTitleMissing, ""}},
        {"titles merged under a profile of one title a file",
         [&] {
             return itemOf(
                 mergedTitlesOf(
                     kept(dvdNodeOf({3, 2}, catalogueDVDProfile("DVD_Music_MP3_profile"), "Sound")), {0, 1}),
                 -1);
         },
         "",
         {DNFailureTitlesNotJoined, ""}},
        {"a merged title that fails",
         [&] {
             DiscStandIn().finish(QVEncoderReadFailed, "the disc could not be read to the end", "dvdnav://2");
             return itemOf(mergedTitlesOf(kept(dvdNodeOf({3, 2}, profile, "Movie")), {0, 1}), -1);
         },
         "",
         {DNFailureEngineError, "the disc could not be read to the end"}},
        {"a merged title the disc no longer lists",
         [&] {
             auto dvd = kept(dvdNodeOf({3, 2, 1}, profile, "Movie"));
             auto merged = mergedTitlesOf(dvd, {0, 2});
             dvd->children().pop_back();
             return itemOf(merged, -1);
         },
         "",
         {DNFailureTitleMissing, "Title 2 of the merged titles is no longer on the disc's list."}},
        {"no disc engine",
         [&] { return itemOf(dvdNodeOf({3}, profile, "Movie"), 0); },
         "/nonexistent/qvvideocore.so",
         {DNFailureEngineMissing, ""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        DiscStandIn engine;
        const std::string folder = useNewOutputFolder();
        const auto [node, titleIndex] = test.item();
        if (!test.library.empty()) DNQVEncoderSetLibraryPath(test.library);
        EXPECT_NE(convert(node, titleIndex), 0);
        EXPECT_EQ(DNVideoZadodededLastFailure(), test.failure);
        EXPECT_TRUE(entriesOf(folder).empty());
        EXPECT_TRUE(temporaryEntries("kotitles").empty());
    }
}

// The real disc engine of the bundle on the test DVD: a two-pass title whose first pass writes
// only the encoder's statistics, and one output the user can play.
TEST(DiscConversion, TwoPassTitleOfTheTestDiscConvertsForRealIntoOnePlayableFile) {
    DNQVEncoderSetLibraryPath({});
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueDVDProfile(kTitleProfile);
    profile->setUserEnableTwopassCode(true);
    auto dvd = dvdNodeOf({3, 1, 2}, profile, "Tiny", dvdFixtureFolder());
    EventCounter events;
    LogWatch log;
    BackgroundConversion conversion(dvd, 1, &events);
    std::vector<std::pair<int, DNEncodeProgress>> samples;  // with the pass it was taken in
    auto timer = platform::RunLoop::main().scheduleRepeatingTimer(0.05, [&] {
        const DNEncodeProgress progress = progressNow();
        samples.emplace_back(events.started.load(), progress);
    });
    EXPECT_TRUE(conversion.finish(60));
    platform::RunLoop::main().cancel(timer);

    ASSERT_EQ(conversion.result(), 0) << log.added();
    EXPECT_EQ(events.started, 2);
    EXPECT_NE(log.added().find("-o /dev/null"), std::string::npos);
    for (std::size_t i = 1; i < samples.size(); ++i)
        EXPECT_GE(samples[i].second.percent, samples[i - 1].second.percent);
    for (const auto& [pass, progress] : samples) {
        if (pass == 1) {
            EXPECT_LE(progress.percent, 50);
        }
    }
    // Finished, it shows its whole length beside its 100 percent, not the time of the last poll.
    EXPECT_EQ(progressNow().percent, 100);
    EXPECT_EQ(progressNow().convertedTime, 1) << log.added();

    const std::string output = dvd->titleAtIndex(1)->outputName();
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{FileManager::lastPathComponent(output)});
    const auto result = probe(output);
    ASSERT_TRUE(result.readable);
    EXPECT_NEAR(result.duration, 1.0, 0.3);
    ASSERT_NE(streamOf(result, "video"), nullptr);
    EXPECT_EQ((*streamOf(result, "video"))["codec_name"], "mpeg4");
    EXPECT_NE(streamOf(result, "audio"), nullptr);
    EXPECT_TRUE(temporaryEntries("QV_").empty());
}

// The tag sheet's texts reach a title's output, the comments with the title; a double quote, which
// the engine's tag option cannot carry, comes out as "_".
TEST(DiscConversion, TheSheetsTagsReachTheOutputOfATitleOfTheTestDisc) {
    DNQVEncoderSetLibraryPath({});
    const std::string folder = useNewOutputFolder();
    auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile(kTitleProfile), "Tiny", dvdFixtureFolder());
    dvd->nodeInfo()->setDisplayName("Tiny trip");
    dvd->nodeInfo()->setComments("Shot at dawn: \"calm\" water");
    LogWatch log;
    ASSERT_EQ(convert(dvd, 1), 0) << log.added();
    const std::string tags = dazuruziv::testing::captureOutput(
        {"ffprobe", "-v", "error", "-show_entries", "format_tags=title,comment", "-of", "default=nw=1",
         dvd->titleAtIndex(1)->outputName()});
    EXPECT_NE(tags.find("TAG:title=Tiny trip\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:comment=Shot at dawn: _calm_ water\n"), std::string::npos) << tags;
}

// Titles 1 and 3 of the test DVD differ in size; joined, they make one file of their summed length.
TEST(DiscConversion, MergedTitlesOfTheTestDiscJoinForRealIntoOneFile) {
    DNQVEncoderSetLibraryPath({});
    const std::string folder = useNewOutputFolder();
    auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile(kTitleProfile), "Tiny", dvdFixtureFolder());
    auto merged = mergedTitlesOf(dvd, {0, 2});
    EventCounter events;
    LogWatch log;
    ASSERT_EQ(convert(merged, -1, &events), 0) << log.added();
    EXPECT_EQ(events.started, 3);
    EXPECT_EQ(progressNow().percent, 100);
    EXPECT_EQ(progressNow().convertedTime, 5);
    EXPECT_EQ(entriesOf(folder),
              std::vector<std::string>{FileManager::lastPathComponent(merged->outputName())});
    EXPECT_TRUE(temporaryEntries("kotitles").empty());
    const auto result = probe(merged->outputName());
    ASSERT_TRUE(result.readable);
    EXPECT_NEAR(result.duration, 5.0, 0.4);
    EXPECT_NE(streamOf(result, "video"), nullptr);
    EXPECT_NE(streamOf(result, "audio"), nullptr);
}

// A one-second title of the disc with its tone, into AVI with MP3 sound: the file holds the title's
// frames at their times and lasts its second, and the tone sounds with its picture. The sound
// coder's lead-in, stamped before the start, would otherwise move every picture after the first a
// frame late and add a frame.
TEST(DiscConversion, AnAVITitleKeepsItsFramesAndItsToneWithThem) {
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    auto dvd =
        dvdNodeOf({1}, catalogueDVDProfile("DVD_PCGen_AVI_MP3_Audio_profile"), "Title", bilingualDVDFolder());
    LogWatch log;

    ASSERT_EQ(DNVideoZadodededStart(dvd, 0, nullptr, nullptr), 0) << log.added();
    const std::string output = dvd->titleAtIndex(0)->outputName();
    const StreamTiming picture = pictureAndSoundTimingOf(output).picture;
    ASSERT_GT(picture.packets, 0);
    const double frame = picture.shortestStep;
    EXPECT_NEAR(picture.longestStep, frame, 0.001) << "a picture held a frame longer";
    EXPECT_EQ(picture.packets, static_cast<int>(std::lround(1.0 / frame)));
    EXPECT_NEAR(picture.seconds, 1.0, frame / 2);
    // The tone starts with the picture, moved by the sound coder's lead-in alone.
    const ToneSpan tone = toneSpansOf(output, {400}).front();
    EXPECT_GE(tone.begins, 0);
    EXPECT_LE(tone.begins, 0.1);
}

// Title 1 of the test DVD (3 s) trimmed in the editor from its first second to its end: the output
// lasts the two seconds the editor shows, alone and merged with title 2 (1 s). In single precision
// the trim's kept part came to 1.999999 of the title's seconds, and the engine was given one.
TEST(DiscConversion, ATitleTrimmedInTheEditorLastsWhatTheEditorShowsAloneAndMerged) {
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    auto dvd = dvdNodeOf({3, 1, 2}, catalogueDVDProfile(kTitleProfile), "Trimmed", dvdFixtureFolder());
    dvd->setTitleSelected(0);
    dvd->setEnableTrimming(true);
    dvd->setTrimStartTime(1);
    dvd->setTrimEndTime(3);
    ASSERT_EQ(dvd->trimEndTime() - dvd->trimStartTime(), 2u);
    LogWatch log;

    ASSERT_EQ(convert(dvd, 0), 0) << log.added();
    EXPECT_NEAR(probe(dvd->titleAtIndex(0)->outputName()).duration, 2.0, 0.1) << log.added();
    auto merged = mergedTitlesOf(dvd, {0, 1});
    ASSERT_EQ(convert(merged, -1), 0) << log.added();
    EXPECT_NEAR(probe(merged->outputName()).duration, 3.0, 0.15) << log.added();
}

// A title set lists its sound for all of its titles; title 1 of this disc was made without it.
// Alone, the title converts without sound; merged before title 2, whose tone sounds for its
// second, the joined file has its sound and is silent for title 1's second.
TEST(DiscConversion, ATitleMadeWithoutSoundConvertsAloneAndSilentInAMerge) {
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    auto dvd = dvdNodeOf({1, 1}, catalogueDVDProfile(kTitleProfile), "Silent", silentTitleDVDFolder());
    LogWatch log;

    ASSERT_EQ(convert(dvd, 0), 0) << log.added();
    const auto alone = probe(dvd->titleAtIndex(0)->outputName());
    EXPECT_NEAR(alone.duration, 1.0, 0.1);
    EXPECT_NE(streamOf(alone, "video"), nullptr);
    EXPECT_EQ(streamOf(alone, "audio"), nullptr);

    auto merged = mergedTitlesOf(dvd, {0, 1});
    ASSERT_EQ(convert(merged, -1), 0) << log.added();
    const std::string output = merged->outputName();
    const PictureAndSoundTiming timing = pictureAndSoundTimingOf(output);
    EXPECT_NEAR(timing.picture.seconds, 2.0, 0.1);
    EXPECT_NEAR(timing.sound.seconds, 2.0, 0.1);
    const ToneSpan tone = toneSpansOf(output, {440}).front();
    EXPECT_NEAR(tone.begins, 1.0, 0.1);
    EXPECT_NEAR(tone.ends, 2.0, 0.1);
}
