// The progress sheet driven by a scripted batch: the numbers and the remaining-time estimate of a
// converting item, the labels of each kind of item, the render counters and the slide between the
// two views, and what the sheet does when the batch returns, as the settings choose.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <sstream>
#include <thread>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "ProgressSheetTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNDVDNode.h"
#include "model/DNDVDTitle.h"
#include "model/DNDVDTitleSetting.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"
#include "model/DNNodeSetting.h"
#include "model/DNTVideo.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Button.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "support/TestEnvironment.h"

using namespace progress_test;
using platform::Value;

namespace {

// A batch whose converter runs until the test lets it return, and whose progress is what the
// test sets.
struct ScriptedBatch {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> converterRuns{0};
    int interrupts = 0;
    Value info;

    void showOn(NXProgressController& sheet, const std::shared_ptr<platform::Window>& window,
                unsigned beginView = NXProgressController::BeginWithConvertView) {
        sheet.showWithInWindow(
            window,
            [this] {
                ++converterRuns;
                released.wait();
            },
            [this] { return info; }, [this] { ++interrupts; }, beginView, nullptr);
    }
    void finish() { release.set_value(); }
};

Value conversionInfo(int percent, int fps, int convertedTime, int frames = 0) {
    Value info = Value::dictionary();
    info.set("EncodeCategory", 2);
    info.set("current_percent", percent);
    info.set("currentFPS", fps);
    info.set("frame_number", frames);
    info.set("convertedTime", convertedTime);
    return info;
}

Value renderInfo(double current, double total, Value image) {
    Value info = Value::dictionary();
    info.set("EncodeCategory", 0);
    info.set("currentFrame", current);
    info.set("totalFrames", total);
    info.set("currentImage", std::move(image));
    return info;
}

std::shared_ptr<DNFileNode> trimmedFileNode(float duration, float trimStart, float trimEnd) {
    auto node = std::make_shared<DNFileNode>();
    node->setPath("/media/holiday.mov");
    node->setOutputName("/out/holiday.mp4");
    auto video = std::make_shared<DNTVideo>();
    video->setDuration(duration);
    node->setVideoTracks({video});
    node->setting()->setTrimEnable(true);
    node->setting()->setTrimStartPercent(trimStart);
    node->setting()->setTrimEndPercent(trimEnd);
    return node;
}

std::shared_ptr<DNDVDTitle> titleOf(const std::shared_ptr<DNDVDNode>& dvd, int index, int length) {
    auto title = std::make_shared<DNDVDTitle>();
    title->setIndex(index);
    title->setLength(length);
    title->setParent(dvd);
    dvd->appendTitle(title);
    return title;
}

std::shared_ptr<DNDVDNode> dvdNamed(const std::string& name, std::int32_t globalID) {
    auto dvd = std::make_shared<DNDVDNode>();
    auto source = std::make_shared<NXDVDSourceInfo>();
    source->setName(name);
    dvd->setSourceInfo(source);
    auto profile = std::make_shared<DNProfile>();
    profile->setGlobalID(globalID);
    dvd->setProfile(profile);
    return dvd;
}

std::string text(const std::shared_ptr<platform::TextField>& field) {
    return field->stringValue();
}

}  // namespace

TEST_F(ProgressSheetTest, ShowsTheConversionNumbersAndCountsTheTimeLeftDown) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    EXPECT_EQ(window->attachedSheet(), sheet->progressPanel_.get());
    EXPECT_EQ(text(sheet->currentTargetName), "fetching...");

    // A second batch is refused while this one runs.
    batch.showOn(*sheet, window);
    ASSERT_TRUE(runUntil([&] { return batch.converterRuns == 1; }, 10));

    auto node = trimmedFileNode(200, 0.25f, 0.75f);
    sheet->setTotalConvertCount(2);
    sheet->setInfoWithNode(node);
    EXPECT_EQ(text(sheet->state_remain), "1 / 2 Converting");
    EXPECT_EQ(text(sheet->state_remain_above_progress), "Waiting...");
    EXPECT_FALSE(sheet->stopButton->isEnabled());
    EXPECT_FALSE(sheet->waitingProgress->isHidden());
    EXPECT_TRUE(sheet->waitingProgress->isAnimating());

    sheet->zadodededStateDidChanged(DNConvertEventStarted);
    EXPECT_EQ(text(sheet->state_remain_above_progress), "Converting...");
    EXPECT_TRUE(sheet->stopButton->isEnabled());
    EXPECT_TRUE(sheet->waitingProgress->isHidden());

    // The item's name comes with its count; nothing to show for a while leaves the numbers as they are.
    EXPECT_EQ(text(sheet->currentTitle), "holiday.mov");
    clock->advance(99);
    EXPECT_EQ(text(sheet->progress), "0 %");
    EXPECT_EQ(text(sheet->totalFrams), "0");
    batch.info = conversionInfo(50, 24, 75, 1800);
    clock->advance(1);
    EXPECT_EQ(text(sheet->progress), "50 % ");
    EXPECT_EQ(sheet->curProgress->doubleValue(), 50);
    EXPECT_EQ(text(sheet->convertfps), "24 ");
    EXPECT_EQ(text(sheet->totalFrams), "1800");
    EXPECT_EQ(text(sheet->converttime), "00:01:15");
    EXPECT_EQ(text(sheet->timeRemaid), "00:01:40");  // half done in 100 s
    EXPECT_EQ(text(sheet->currentTitle), "holiday.mov");
    EXPECT_EQ(text(sheet->currentTargetName), "holiday.mp4");
    EXPECT_EQ(text(sheet->startTimeLabel), "00:00:50");
    EXPECT_EQ(text(sheet->endTimeLabel), "00:02:30");
    EXPECT_EQ(text(sheet->medioDuration), "00:01:40");

    clock->advance(1);
    EXPECT_EQ(text(sheet->timeRemaid), "00:01:39");  // the percent stood still
    // Nothing done gives nothing to reckon the time left from.
    batch.info = conversionInfo(0, 24, 75);
    clock->advance(1);
    EXPECT_EQ(text(sheet->progress), "0 % ");
    EXPECT_EQ(text(sheet->timeRemaid), "--:--:--");
    // 1 % done in 103 s leaves 99 parts of 103 s.
    batch.info = conversionInfo(1, 24, 75);
    clock->advance(1);
    EXPECT_EQ(text(sheet->timeRemaid), "02:49:57");

    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    EXPECT_EQ(batch.converterRuns, 1);
}

TEST_F(ProgressSheetTest, AfterTheStopButtonTheNumbersStandStillAndTheNextBatchStartsAfresh) {
    {
        ScriptedBatch batch;
        batch.showOn(*sheet, window);
        sheet->setInfoWithNode(trimmedFileNode(200, 0, 1));
        sheet->zadodededStateDidChanged(DNConvertEventStarted);
        clock->advance(9);
        batch.info = conversionInfo(40, 25, 80);
        clock->advance(1);
        EXPECT_EQ(text(sheet->timeRemaid), "00:00:15");

        sheet->stopButton->performClick();
        EXPECT_EQ(batch.interrupts, 1);
        EXPECT_EQ(text(sheet->state_remain_above_progress), "Stopping...");
        batch.info = conversionInfo(90, 25, 180);
        clock->advance(3);
        EXPECT_EQ(text(sheet->progress), "40 % ");
        // An engine that got going just before the stop does not bring "Converting..." back.
        sheet->zadodededStateDidChanged(DNConvertEventStarted);
        EXPECT_EQ(text(sheet->state_remain_above_progress), "Stopping...");
        EXPECT_FALSE(sheet->stopButton->isEnabled());
        batch.finish();
        ASSERT_TRUE(runUntil([&] { return ended(); }));
    }

    // The next batch's estimate owes nothing to the last one's, and counts down to zero only.
    ScriptedBatch next;
    next.info = conversionInfo(40, 25, 1);
    next.showOn(*sheet, window);
    clock->advance(1);
    EXPECT_EQ(text(sheet->timeRemaid), "00:00:01");
    clock->advance(3);
    EXPECT_EQ(text(sheet->timeRemaid), "00:00:00");
    next.finish();
    // The converter is done with the batch once its own end has arrived, not the first batch's.
    ASSERT_TRUE(runUntil([&] { return endObjects.size() == 2; }));
}

// The user stops a batch with the mouse on the Stop button, which shows its highlight under the
// mouse; the sheet closes under it. Each time the sheet opens again it is fresh: the button shows
// its own face until the mouse comes over it.
TEST_F(ProgressSheetTest, TheStopButtonShowsItsOwnFaceEachTimeTheSheetOpens) {
    DNButton& stop = *sheet->stopButton;
    ASSERT_TRUE(stop.normalImage().isValid());
    ASSERT_TRUE(stop.highlightImage().isValid());
    const platform::Point onTheButton = stop.frame().center();
    sheet->progressPanel_->setTitle("progress sheet");  // how the test finds its Qt window
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        ScriptedBatch batch;
        batch.showOn(*sheet, window);
        kittest::pump();
        EXPECT_TRUE(stop.image().isSameImage(stop.normalImage()));
        sheet->setInfoWithNode(trimmedFileNode(200, 0, 1));
        sheet->zadodededStateDidChanged(DNConvertEventStarted);

        kittest::moveMouse(*sheet->progressPanel_, {20, 150});
        EXPECT_TRUE(stop.image().isSameImage(stop.normalImage()));
        kittest::moveMouse(*sheet->progressPanel_, onTheButton);
        EXPECT_TRUE(stop.image().isSameImage(stop.highlightImage()));
        kittest::click(*sheet->progressPanel_, onTheButton);
        EXPECT_EQ(batch.interrupts, 1);
        batch.finish();
        ASSERT_TRUE(runUntil([&] { return static_cast<int>(endObjects.size()) == run; }));
        kittest::pump();
        EXPECT_FALSE(sheet->progressPanel_->isVisible());
        EXPECT_TRUE(stop.image().isSameImage(stop.normalImage()));
    }
}

TEST_F(ProgressSheetTest, LabelsEachKindOfItem) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    batch.info = conversionInfo(10, 25, 30);

    // A title copied by the ISO backup has no span of time.
    auto iso = dvdNamed("DISC", 1000002);
    sheet->setInfoWithNode(titleOf(iso, 0, 600));
    clock->advance(1);
    EXPECT_EQ(text(sheet->currentTitle), "DISC(1)");
    for (const auto& field :
         {sheet->startTimeLabel, sheet->endTimeLabel, sheet->medioDuration, sheet->converttime})
        EXPECT_EQ(text(field), "--:--:--");

    // Another DVD profile shows the title's length.
    auto dvd = dvdNamed("MOVIE", 1000001);
    sheet->setInfoWithNode(titleOf(dvd, 1, 600));
    clock->advance(1);
    EXPECT_EQ(text(sheet->currentTitle), "MOVIE(2)");
    EXPECT_EQ(text(sheet->endTimeLabel), "00:10:00");
    EXPECT_EQ(text(sheet->converttime), "00:00:30");

    // Merged titles 1 and 3 of MOVIE, the whole of both.
    auto merged = std::make_shared<DNDVDGroupTitle>();
    merged->setSourceInfo(dvd->sourceInfo());
    merged->appendTitle(titleOf(dvd, 0, 100));
    merged->appendTitle(titleOf(dvd, 2, 50));
    sheet->setInfoWithNode(merged);
    clock->advance(1);
    EXPECT_EQ(text(sheet->currentTitle), "MOVIE(1,3)");
    EXPECT_EQ(text(sheet->startTimeLabel), "--:--:--");
    EXPECT_EQ(text(sheet->medioDuration), "00:02:30");
    EXPECT_EQ(text(sheet->state_remain), "3 / 0 Converting");

    // Files merged into one output: the members' whole lengths, one after the other (a member's
    // own trim is not converted); a member shorter than a second still counts.
    struct GroupCase {
        std::vector<float> lengths;
        const char* end;
    };
    for (const GroupCase& c : {GroupCase{{7.5f, 7.2f, 6.9f}, "00:00:21"}, GroupCase{{0.5f}, "00:00:01"},
                               GroupCase{{3600, 0.4f}, "01:00:00"}}) {
        std::vector<std::shared_ptr<DNFileNode>> members;
        for (float length : c.lengths) members.push_back(trimmedFileNode(length, 0.5f, 0.75f));
        auto group = DNFileGroupNode::fileGroupNodeWithNodes(members);
        sheet->setInfoWithNode(group);
        clock->advance(1);
        SCOPED_TRACE(c.end);
        EXPECT_EQ(text(sheet->currentTitle), "holiday.mov");
        EXPECT_EQ(text(sheet->startTimeLabel), "00:00:00");
        EXPECT_EQ(text(sheet->endTimeLabel), c.end);
        EXPECT_EQ(text(sheet->medioDuration), c.end);
    }

    // A clip shorter than a second is not shown as lasting nothing.
    auto shortClip = trimmedFileNode(0.5f, 0, 1);
    shortClip->setting()->setTrimEnable(false);
    sheet->setInfoWithNode(shortClip);
    clock->advance(1);
    EXPECT_EQ(text(sheet->endTimeLabel), "00:00:01");
    EXPECT_EQ(text(sheet->medioDuration), "00:00:01");

    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

// A trim shows the span the builders convert: a file's ends rounded to the millisecond as its
// builder cuts them, a title's start and kept length in the disc engines' whole seconds. The
// seconds are set as the editor sets them, so the fractions carry float error.
TEST_F(ProgressSheetTest, ATrimShowsTheSpanThatIsConverted) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    batch.info = conversionInfo(10, 25, 30);
    struct TrimCase {
        const char* name;
        std::shared_ptr<NXBasicMediaNode> node;
        const char *start, *end, *length;
    };
    auto file = trimmedFileNode(30.03f, 0, 1);
    file->setTrimStartTime(5);
    file->setTrimEndTime(28);
    auto dvd = dvdNamed("MOVIE", 1000001);
    auto title = titleOf(dvd, 0, 3);
    title->setting()->setTrimEnable(true);
    title->setting()->setTrimStartPercent(1.0f / 3);
    title->setting()->setTrimEndPercent(3.0f / 3);
    for (const TrimCase& c : {TrimCase{"5-28 s of a 30.03 s file", file, "00:00:05", "00:00:28", "00:00:23"},
                              TrimCase{"1-3 s of a 3 s title, as the editor shows it", title, "00:00:01",
                                       "00:00:03", "00:00:02"}}) {
        SCOPED_TRACE(c.name);
        sheet->setInfoWithNode(c.node);
        clock->advance(1);
        EXPECT_EQ(text(sheet->startTimeLabel), c.start);
        EXPECT_EQ(text(sheet->endTimeLabel), c.end);
        EXPECT_EQ(text(sheet->medioDuration), c.length);
    }
    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

// An item converted in several engine runs (a group's members and their join, a file's two
// passes): each run sends its own started event, but the time left is reckoned from the item's
// first, and from what the engine really reports: nothing is known before the first percent.
TEST_F(ProgressSheetTest, TheTimeLeftOfAnItemOfSeveralRunsComesFromItsRealProgress) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    sheet->setTotalConvertCount(1);
    sheet->setInfoWithNode(trimmedFileNode(21, 0, 1));
    clock->advance(5);  // the engine takes its time to start
    sheet->zadodededStateDidChanged(DNConvertEventStarted);

    struct Tick {
        int percent;
        bool restarted;  // the next run sent its started event before the tick
        const char* left;
    };
    const Tick ticks[] = {
        {0, false, "--:--:--"},  // 1 s in, nothing reported yet: no guess from nothing
        {0, false, "--:--:--"},  {10, false, "00:00:27"},  // 10 % in 3 s
        {33, true, "00:00:08"},                            // the second member began: 33 % in 4 s, not in 0 s
        {50, false, "00:00:05"}, {66, true, "00:00:03"},   // the third member
        {98, true, "00:00:00"},                            // the join
    };
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.percent);
        if (tick.restarted) sheet->zadodededStateDidChanged(DNConvertEventStarted);
        batch.info = conversionInfo(tick.percent, 25, 0);
        clock->advance(1);
        EXPECT_EQ(text(sheet->timeRemaid), tick.left);
    }

    // The next item's time runs from its own start.
    sheet->setInfoWithNode(trimmedFileNode(21, 0, 1));
    clock->advance(10);
    sheet->zadodededStateDidChanged(DNConvertEventStarted);
    batch.info = conversionInfo(50, 25, 0);
    clock->advance(1);
    EXPECT_EQ(text(sheet->timeRemaid), "00:00:01");

    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

// Two ticked titles of one disc, as the batch hands them over: each title's output is named by
// its builder only after the sheet was told of the title, and the second title starts from clean
// numbers, not from where the first one ended.
TEST_F(ProgressSheetTest, EachTitleStartsCleanAndShowsItsOutputOnceTheBuilderNamedIt) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    auto dvd = dvdNamed("BILINGUAL", 3100001);
    auto second = titleOf(dvd, 1, 60);
    auto third = titleOf(dvd, 2, 60);
    sheet->setTotalConvertCount(2);

    for (const auto& title : {second, third}) {
        const std::string output = "BILINGUAL_T" + std::to_string(title->index() + 1) + ".mp4";
        SCOPED_TRACE(output);
        batch.info = Value();  // between two items the batch has nothing to tell
        sheet->setInfoWithNode(title);
        EXPECT_EQ(text(sheet->currentTitle), fmt::format("BILINGUAL({})", title->index() + 1));
        EXPECT_EQ(text(sheet->currentTargetName), "fetching...");
        EXPECT_EQ(sheet->curProgress->doubleValue(), 0);
        EXPECT_EQ(text(sheet->progress), "0 %");
        EXPECT_EQ(text(sheet->convertfps), "0");
        EXPECT_EQ(text(sheet->totalFrams), "0");
        EXPECT_EQ(text(sheet->converttime), "00:00:00");
        EXPECT_EQ(text(sheet->timeRemaid), "00:00:00");
        clock->advance(1);
        EXPECT_EQ(text(sheet->currentTargetName), "fetching...");

        title->setOutputName("/out/" + output);
        sheet->zadodededStateDidChanged(DNConvertEventStarted);
        batch.info = conversionInfo(95, 30, 57, 1425);
        clock->advance(1);
        EXPECT_EQ(text(sheet->currentTargetName), output);
        EXPECT_EQ(text(sheet->progress), "95 % ");
        EXPECT_EQ(text(sheet->convertfps), "30 ");
    }
    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

TEST_F(ProgressSheetTest, RenderCountersWaitForTheSlideAndTheLastSwitchWins) {
    const std::string photo = vantrel::testing::makeTempFolder("photos") + "/one.png";
    ASSERT_TRUE(platform::Image::drawn({200, 150}, [](platform::GraphicsContext&) {}).savePNG(photo));
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    EXPECT_TRUE(sheet->isShowConvertView());
    batch.info = renderInfo(30, 120, Value(photo));

    clock->advance(0.7);
    sheet->showPhotos2VideoView();
    EXPECT_FALSE(sheet->isShowConvertView());
    EXPECT_TRUE(sheet->isAnimationStart());
    clock->advance(0.3);  // the tick comes while the views slide
    EXPECT_EQ(text(sheet->encodeFrameLabel), "");
    clock->advance(1);
    EXPECT_FALSE(sheet->isAnimationStart());
    EXPECT_EQ(text(sheet->encodeFrameLabel), "30 / 120 Frame Finished");
    EXPECT_EQ(sheet->encodePhotoProgress->doubleValue(), 25);
    EXPECT_TRUE(sheet->photoEncodeProgress->currentLayer()->contents().isValid());
    EXPECT_EQ(sheet->videoConvertView->superview(), nullptr);
    EXPECT_EQ(sheet->photoEncodeView->frame(), sheet->photoEncodeView->bounds());

    // A renderer that does not know its length yet.
    batch.info = renderInfo(0, 0, Value());
    clock->advance(1);
    EXPECT_EQ(text(sheet->encodeFrameLabel), "0 / 0 Frame Finished");
    EXPECT_EQ(sheet->encodePhotoProgress->doubleValue(), 0);

    // Back to the conversion view and, half-way, to the photos again: the photos stay.
    sheet->showConvertViewView();
    clock->advance(0.25);
    sheet->showPhotos2VideoView();
    clock->advance(0.6);
    EXPECT_FALSE(sheet->isShowConvertView());
    EXPECT_EQ(sheet->videoConvertView->superview(), nullptr);
    EXPECT_NE(sheet->photoEncodeView->superview(), nullptr);
    EXPECT_EQ(sheet->photoEncodeView->frame(), sheet->photoEncodeView->bounds());

    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

// A sheet that goes away while its views slide (a batch that ended before the clock moved on)
// takes its views with it: the slide does not keep them.
TEST_F(ProgressSheetTest, TheViewsGoWithTheSheetWhileTheySlide) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    sheet->showPhotos2VideoView();
    ASSERT_TRUE(sheet->isAnimationStart());
    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
    ASSERT_TRUE(sheet->isAnimationStart()) << "the slide must still be under way";
    const std::pair<const char*, std::weak_ptr<platform::View>> views[] = {
        {"conversion view", sheet->videoConvertView},
        {"photos view", sheet->photoEncodeView},
        {"percent label", sheet->progress}};
    sheet.reset();
    for (const auto& [name, view] : views) EXPECT_TRUE(view.expired()) << name << " outlives the sheet";
}

// The sheet is used again for every batch: one that opens on the photos view shows nothing of the
// last batch's slideshow, not even a photo that was still flying when that batch ended, and its
// first photo goes straight onto the stack.
TEST_F(ProgressSheetTest, ANewBatchOpensThePhotosViewWithoutTheLastOnesPhotos) {
    const std::string folder = vantrel::testing::makeTempFolder("photos");
    const auto blankPhoto = [&](const std::string& name) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::Image::drawn({200, 150}, [](platform::GraphicsContext&) {}).savePNG(path));
        return path;
    };
    const std::string oldPhoto = blankPhoto("old.png"), newPhoto = blankPhoto("new.png");
    const auto& photos = sheet->photoEncodeProgress;
    {
        ScriptedBatch last;
        last.showOn(*sheet, window, NXProgressController::BeginWithPhotosView);
        last.info = renderInfo(30, 120, Value(oldPhoto));
        clock->advance(1);  // onto the stack
        clock->advance(1);  // flying into the icon
        ASSERT_TRUE(photos->isFlying());
        last.finish();
        ASSERT_TRUE(runUntil([&] { return ended(); }));
    }
    endObjects.clear();

    ScriptedBatch next;
    next.showOn(*sheet, window, NXProgressController::BeginWithPhotosView);
    EXPECT_FALSE(photos->currentLayer()->contents().isValid());
    EXPECT_TRUE(photos->flyingLayer()->isHidden());
    EXPECT_EQ(text(sheet->encodeFrameLabel), "");
    EXPECT_EQ(sheet->encodePhotoProgress->doubleValue(), 0);
    clock->advance(1);  // the flight of the last batch's photo does not land
    EXPECT_FALSE(photos->landedLayer()->contents().isValid());
    next.info = renderInfo(10, 120, Value(newPhoto));
    clock->advance(1);
    EXPECT_TRUE(photos->currentLayer()->contents().isValid());
    EXPECT_TRUE(photos->flyingLayer()->isHidden());
    EXPECT_FALSE(photos->landedLayer()->contents().isValid());
    next.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

// The frame counter beside the photos' bar, in each language the program speaks: it shows whole
// for the counts of a long slideshow and beyond, and the bar gives it the room.
class FrameCounterTest : public ProgressSheetTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        platform::LocalizedStrings::setPreferredLanguages({GetParam()});
        platform::LocalizedStrings::resetCache();
        ProgressSheetTest::SetUp();
    }
    void TearDown() override {
        ProgressSheetTest::TearDown();
        platform::LocalizedStrings::setPreferredLanguages({});
        platform::LocalizedStrings::resetCache();
    }
};

TEST_P(FrameCounterTest, ShowsWholeBesideItsBarForLargeCounts) {
    if (std::string(GetParam()) != "en") {
        ASSERT_NE(platform::LocalizedStrings::localizedString("%d / %d Frame Finished"),
                  "%d / %d Frame Finished")
            << "the counter has no " << GetParam() << " translation";
    }
    ScriptedBatch batch;
    batch.showOn(*sheet, window, NXProgressController::BeginWithPhotosView);
    const std::pair<double, double> counts[] = {
        {1369, 1440}, {99999, 100000}, {98765432, 99999999}, {1234567890, 9876543210}};
    for (const auto& [current, total] : counts) {
        SCOPED_TRACE(fmt::format("{:.0f} / {:.0f}", current, total));
        batch.info = renderInfo(current, total, Value());
        clock->advance(1);
        const platform::TextField& label = *sheet->encodeFrameLabel;
        EXPECT_NE(label.stringValue().find(fmt::format("{:.0f}", current)), std::string::npos);
        EXPECT_NE(label.stringValue().find(fmt::format("{:.0f}", total)), std::string::npos);
        EXPECT_TRUE(layout_checks::labelShowsWholeText(label)) << layout_checks::describe(label) << " is cut";
        const platform::Rect bar = sheet->encodePhotoProgress->frame();
        EXPECT_TRUE(sheet->photoEncodeView->bounds().containsRect(label.frame()))
            << layout_checks::describe(label);
        EXPECT_LE(bar.maxX(), label.frame().minX());
        EXPECT_GE(bar.width(), 100);
    }
    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));
}

INSTANTIATE_TEST_SUITE_P(Languages, FrameCounterTest, ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST_F(ProgressSheetTest, ListsTheFailedItemsOfTheBatchInOneAlertWithAtMostTwentyLines) {
    ScriptedBatch batch;
    batch.showOn(*sheet, window);
    sheet->addFailedItem({"holiday.mov", {DNFailureDiskFull, ""}});
    sheet->addFailedItem({"broken.mp4", {DNFailureEngineError, "Invalid data found when processing input"}});
    sheet->addFailedItem({"", {DNFailureUnsupportedItem, ""}});
    for (int i = 0; i < 22; ++i)
        sheet->addFailedItem({"clip" + std::to_string(i) + ".mp4", {DNFailureEngineStatus, "1"}});
    batch.finish();
    ASSERT_TRUE(runUntil([&] { return ended(); }));

    ASSERT_EQ(alerts->shown.size(), 1u);
    const auto& alert = alerts->shown[0];
    EXPECT_EQ(alert.messageText, "Some items were not converted");
    EXPECT_EQ(alert.buttonTitles, std::vector<std::string>{"OK"});
    const std::vector<std::string> lines = linesOf(alert.informativeText);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "holiday.mov — The disk is full.");
    EXPECT_EQ(lines[1],
              "broken.mp4 — The converter reported an error: Invalid data found when processing input");
    EXPECT_EQ(lines[2], "Unnamed item — This kind of item cannot be converted.");
    EXPECT_EQ(lines[19], "clip16.mp4 — The converter failed with status 1.");
    EXPECT_EQ(lines[20], "and 5 more");

    // The next batch lists its own failures only, all twenty of them.
    ScriptedBatch next;
    next.showOn(*sheet, window);
    EXPECT_TRUE(sheet->failedItems().empty());
    for (int i = 0; i < 20; ++i) sheet->addFailedItem({"late.mp4", {DNFailureSourceMissing, ""}});
    next.finish();
    ASSERT_TRUE(runUntil([&] { return endObjects.size() == 2; }));
    ASSERT_EQ(alerts->shown.size(), 2u);
    EXPECT_EQ(linesOf(alerts->shown[1].informativeText),
              std::vector<std::string>(20, "late.mp4 — The source file is gone."));
}

// A length in the alert is written as the interface language writes numbers, whatever the system's.
TEST_F(ProgressSheetTest, TheLengthOfAFailedOutputIsWrittenInTheInterfaceLanguage) {
    const struct {
        const char* language;
        const char* line;
    } cases[] = {
        {"en", "clip.mp4 — The converted file lasts 1.5 seconds, which is not the length of the source or "
               "its trim."},
        {"de", "clip.mp4 — Die konvertierte Datei dauert 1,5 Sekunden; das ist nicht die Länge der "
               "Quelle oder ihres Zuschnitts."},
        {"fr", "clip.mp4 — Le fichier converti dure 1,5 secondes, ce qui n'est pas la durée de la "
               "source ni de son découpage."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        platform::LocalizedStrings::setPreferredLanguages({c.language});
        ScriptedBatch batch;
        batch.showOn(*sheet, window);
        sheet->addFailedItem({"clip.mp4", {DNFailureOutputLength, "1.5"}});
        batch.finish();
        const std::size_t before = alerts->shown.size();
        const bool alerted = runUntil([&] { return alerts->shown.size() > before; });
        EXPECT_TRUE(alerted) << "no alert after the batch";
        if (alerted) {
            EXPECT_EQ(linesOf(alerts->shown.back().informativeText), std::vector<std::string>{c.line});
        }
    }
    platform::LocalizedStrings::setPreferredLanguages({});
}

struct EndActionCase {
    const char* name;
    bool shutdown;
    bool openFolder;
    int converted;  // items the batch converted
    int failed;     // and items that failed, the last one among them
    bool shutsDown;
    bool opensFolder;
    bool stoppedByTheUser = false;  // the batch waits for the sheet's Stop
};

class ProgressSheetEndTest : public ProgressSheetTest, public ::testing::WithParamInterface<EndActionCase> {};

TEST_P(ProgressSheetEndTest, DoesWhatTheSettingsChooseAndClosesTheSheet) {
    const EndActionCase& c = GetParam();
    const std::string folder = vantrel::testing::makeTempFolder("output");
    auto settings = DNSetting::shareSetting()->appSetting();
    settings->setVideoOutputDirectory(folder);
    settings->setIsShutdowWhenDone(c.shutdown);
    settings->setIsOpenFolderWhenDone(c.openFolder);

    std::weak_ptr<NXProgressController> weak = sheet;
    auto interrupted = std::make_shared<std::atomic<bool>>(false);
    sheet->showWithInWindow(
        window,
        [weak, c, folder, interrupted] {
            platform::RunLoop::main().perform([weak, c, folder] {
                auto s = weak.lock();
                if (!s) return;
                for (int i = 0; i < c.converted; ++i) {
                    s->addConvertedOutput(folder + "/" + std::to_string(i) + ".mp4");
                    s->setStartConvertFailed(false);
                }
                for (int i = 0; i < c.failed; ++i) {
                    s->addFailedItem({"broken.mov", {DNFailureSourceUnreadable, ""}});
                    s->setStartConvertFailed(true);
                }
            });
            while (c.stoppedByTheUser && !*interrupted)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [] { return Value(); }, [interrupted] { *interrupted = true; },
        NXProgressController::BeginWithConvertView, nullptr);
    EXPECT_EQ(sheet->shutdownButton->state(), c.shutdown ? 1 : 0);
    EXPECT_EQ(sheet->openButton->state(), c.openFolder ? 1 : 0);
    if (c.stoppedByTheUser) sheet->stopProgress(sheet->stopButton.get());
    ASSERT_TRUE(runUntil([&] { return ended(); }));

    std::vector<std::vector<std::string>> expected;
    if (c.shutsDown) expected.push_back({"systemctl", "poweroff"});
    if (c.opensFolder) expected.push_back({"xdg-open", platform::fileURLForPath(folder)});
    EXPECT_EQ(launches, expected);
    EXPECT_EQ(endObjects, std::vector<int>{c.failed > 0 ? 1 : 0});
    // Failures are never lost to a shut-down: they are in an alert on the parent window.
    ASSERT_EQ(alerts->shown.size(), c.failed > 0 ? 1u : 0u);
    if (c.failed > 0) {
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    }
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->progressPanel_->isVisible());
    EXPECT_FALSE(sheet->hasUpdateTimer());
    EXPECT_FALSE(sheet->isRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ProgressSheetEndTest,
    ::testing::Values(EndActionCase{"Nothing", false, false, 1, 0, false, false},
                      EndActionCase{"ShutDown", true, false, 1, 0, true, false},
                      EndActionCase{"OpenFolderAfterAFailure", false, true, 1, 1, false, true},
                      EndActionCase{"NoFolderWhenNothingWasConverted", false, true, 0, 2, false, false},
                      EndActionCase{"NoShutDownAfterAFailure", true, true, 2, 1, false, true},
                      EndActionCase{"Both", true, true, 1, 0, true, true},
                      EndActionCase{"NoShutDownAfterAStop", true, true, 1, 0, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder to open at the end that nothing opened: the user is told where it is, once; the
// batches after it say so only in the log, whether no opener starts or the one that starts fails.
TEST_F(ProgressSheetTest, AFolderNothingOpensAtTheEndIsToldWithItsPathOnce) {
    const std::string folder = vantrel::testing::makeTempFolder("output");
    auto settings = DNSetting::shareSetting()->appSetting();
    settings->setVideoOutputDirectory(folder);
    settings->setIsOpenFolderWhenDone(true);
    const auto toldInLog = [&] {
        const std::string log = vantrel::testing::readFile(DNLogFilePath());
        std::size_t count = 0;
        for (auto at = log.find("Nothing opened the folder " + folder); at != std::string::npos;
             at = log.find("Nothing opened the folder " + folder, at + 1))
            ++count;
        return count;
    };
    std::weak_ptr<NXProgressController> weak = sheet;
    for (const bool openerStarts : {false, true, false}) {
        SCOPED_TRACE(openerStarts ? "the opener fails" : "no opener");
        platform::Workspace::shared().setLauncher(
            [openerStarts](const std::vector<std::string>&, platform::ExitHandler onExit) {
                if (openerStarts && onExit) std::thread([onExit] { onExit(4); }).join();
                return openerStarts;
            });
        const std::size_t loggedBefore = toldInLog();
        endObjects.clear();
        sheet->showWithInWindow(
            window,
            [weak, folder] {
                platform::RunLoop::main().perform([weak, folder] {
                    if (auto s = weak.lock()) s->addConvertedOutput(folder + "/a.mp4");
                });
            },
            [] { return Value(); }, [] {}, NXProgressController::BeginWithConvertView, nullptr);
        ASSERT_TRUE(runUntil([&] { return ended() && toldInLog() == loggedBefore + 1; }));
        ASSERT_EQ(alerts->shown.size(), 1u);
        EXPECT_EQ(alerts->shown[0].messageText, "The folder could not be opened.");
        EXPECT_NE(alerts->shown[0].informativeText.find(folder), std::string::npos);
        EXPECT_TRUE(alerts->shown[0].informativeTextSelectable);
        EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
        if (window->attachedSheet()) alerts->respondToSheet({});
    }
}
