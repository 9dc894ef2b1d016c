// A real batch run through the real sheet, headless: a fixture file converted with a shipped
// profile to the end, a merged group with its length and progress, a batch stopped with the
// sheet's own button (while a file converts, and while a slideshow renders), the photos of a
// slideshow rendered after another one, a batch stopped for quitting, and batches whose failed
// items end in an alert
// (a full disk among them). The batch reports to the sheet through a thin watcher that notes what
// the sheet shows right after each report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "EncoderTestSupport.h"
#include "ProgressSheetTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "convertAndProfile/RenderedSlideshow.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/progress/ImgEncodeProgressView.h"
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "support/MountedFolder.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using namespace progress_test;

namespace {

class WatchedSheet : public NXConvertProgressSheet {
public:
    explicit WatchedSheet(std::shared_ptr<NXProgressController> sheet) : sheet_(std::move(sheet)) {}

    void setTotalConvertCount(std::int32_t count) override { sheet_->setTotalConvertCount(count); }
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override {
        sheet_->setInfoWithNode(node);
        items++;
        afterItem = {sheet_->state_remain->stringValue(), sheet_->state_remain_above_progress->stringValue()};
    }
    void setStartConvertFailed(bool failed) override { sheet_->setStartConvertFailed(failed); }
    void addFailedItem(const NXConvertFailedItem& item) override { sheet_->addFailedItem(item); }
    void addConvertedOutput(const std::string& output) override { sheet_->addConvertedOutput(output); }
    bool isShowConvertView() const override { return sheet_->isShowConvertView(); }
    void showConvertViewView() override { sheet_->showConvertViewView(); }
    void showPhotos2VideoView() override { sheet_->showPhotos2VideoView(); }
    void slideshowRenderingBegins() override { sheet_->slideshowRenderingBegins(); }
    void zadodededStateDidChanged(std::int32_t code) override {
        sheet_->zadodededStateDidChanged(code);
        if (code != DNConvertEventStarted || started) return;
        started = true;
        afterStart = sheet_->state_remain_above_progress->stringValue();
        stopEnabledAfterStart = sheet_->stopButton->isEnabled();
    }

    int items = 0;
    std::vector<std::string> afterItem;
    bool started = false;
    std::string afterStart;
    bool stopEnabledAfterStart = false;

private:
    std::shared_ptr<NXProgressController> sheet_;
};

class BatchThroughSheetTest : public ProgressSheetTest {
protected:
    std::shared_ptr<WatchedSheet> startBatch(std::vector<std::shared_ptr<NXBasicMediaNode>> nodes) {
        batch = std::make_shared<NXBatchConverter>();
        batch->setMediaFiles(std::move(nodes));
        auto watched = std::make_shared<WatchedSheet>(sheet);
        batch->setProgressController(watched);
        std::shared_ptr<NXBatchConverter> b = batch;
        sheet->showWithInWindow(
            window, [b] { b->convertVideos(); }, [b] { return b->updaterConvert(); },
            [b] { b->interruptConvert(); }, NXProgressController::BeginWithConvertView, batch);
        return watched;
    }

    static void chooseEndActions(bool shutdown, bool openFolder) {
        auto settings = DNSetting::shareSetting()->appSetting();
        settings->setIsShutdowWhenDone(shutdown);
        settings->setIsOpenFolderWhenDone(openFolder);
    }

    std::string text(const std::shared_ptr<platform::TextField>& field) const { return field->stringValue(); }

    std::shared_ptr<NXBatchConverter> batch;
};

}  // namespace

TEST_F(BatchThroughSheetTest, ConvertsAFileToTheEndAndClearsTheSheet) {
    const std::string folder = useNewOutputFolder();
    PacedConverter paced;  // the three seconds of the clip last three seconds
    auto watched = startBatch({fileNodeOf("clip.mp4", catalogueProfile("MP4_H264_profile"), "one")});

    ASSERT_TRUE(runUntil([&] { return watched->started || ended(); }));
    ASSERT_FALSE(ended());
    EXPECT_EQ(watched->afterItem, (std::vector<std::string>{"1 / 1 Converting", "Waiting..."}));
    EXPECT_EQ(watched->afterStart, "Converting...");
    EXPECT_TRUE(watched->stopEnabledAfterStart);

    clock->advance(1);  // one tick of the sheet's timer while the item converts
    EXPECT_EQ(text(sheet->currentTitle), "clip.mp4");
    EXPECT_EQ(text(sheet->currentTargetName), "one.mp4");
    EXPECT_EQ(text(sheet->startTimeLabel), "00:00:00");
    EXPECT_EQ(text(sheet->endTimeLabel), "00:00:03");
    EXPECT_EQ(text(sheet->medioDuration), "00:00:03");
    EXPECT_THAT(text(sheet->progress), ::testing::MatchesRegex("[0-9]+ % "));
    EXPECT_EQ(sheet->curProgress->doubleValue(), std::stod(text(sheet->progress)));

    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    clock->advance(0.01);  // the fields are cleared on the next pass
    EXPECT_EQ(batch->convertedOutputs(), std::vector<std::string>{folder + "/one.mp4"});
    EXPECT_TRUE(probe(folder + "/one.mp4").readable);
    EXPECT_EQ(endObjects, std::vector<int>{0});
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->progressPanel_->isVisible());
    EXPECT_EQ(text(sheet->progress), "0 %");
    EXPECT_EQ(text(sheet->currentTitle), "");
    EXPECT_EQ(text(sheet->endTimeLabel), "00:00:00");
    EXPECT_EQ(text(sheet->state_remain_above_progress), "");
    EXPECT_FALSE(sheet->stopButton->isEnabled());
    EXPECT_EQ(sheet->curProgress->doubleValue(), 0);
}

// Two files merged into one output: the sheet shows the group's whole length, the frames the
// converter writes, and a time left that comes from the progress the engine reports.
TEST_F(BatchThroughSheetTest, AMergedGroupShowsItsLengthFramesAndARealTimeLeft) {
    const std::string folder = useNewOutputFolder();
    PacedConverter paced;  // 3 s and 2 s of media take their own time
    auto profile = catalogueProfile("MP4_H264_profile");
    auto group = groupOf({fileNodeOf("clip.mp4", profile, "one"), fileNodeOf("clip2.mp4", profile, "two")},
                         profile, "joined");
    auto watched = startBatch({group});
    ASSERT_TRUE(runUntil([&] { return watched->started || ended(); }));

    int mostFrames = 0;
    int ticks = 0;
    double lastPercent = 0;
    while (!ended() && ticks < 30) {
        runUntil([] { return false; }, 1.0);
        clock->advance(1);
        ++ticks;
        if (ended()) break;
        SCOPED_TRACE(fmt::format("{} s: {} done, {} left", ticks, text(sheet->progress), text(sheet->timeRemaid)));
        EXPECT_EQ(text(sheet->startTimeLabel), "00:00:00");
        EXPECT_EQ(text(sheet->endTimeLabel), "00:00:05");
        EXPECT_EQ(text(sheet->medioDuration), "00:00:05");
        const int frames = std::stoi(text(sheet->totalFrams));
        EXPECT_LE(frames, 125);  // the frames of the run going on, of the 125 in all
        mostFrames = std::max(mostFrames, frames);
        // The time left is the group's own pace carried on over what is left of it: the time since
        // its first run began, spread over the percent done, whichever member converts now. A
        // start taken from a later run, or a percent that falls back at each member, gives
        // another figure. (How fast the pace is depends on the machine's load, so no fixed bound.)
        const std::string left = text(sheet->timeRemaid);
        if (left != "--:--:--") {
            int hours = 0, minutes = 0, seconds = 0;
            ASSERT_EQ(std::sscanf(left.c_str(), "%d:%d:%d", &hours, &minutes, &seconds), 3) << left;
            const double percent = std::stod(text(sheet->progress));
            ASSERT_GT(percent, 0);
            EXPECT_GE(percent, lastPercent) << "the group's percent fell back at a member";
            lastPercent = percent;
            const double atThisPace = ticks * (100 - percent) / percent;
            EXPECT_LE(hours * 3600 + minutes * 60 + seconds, atThisPace + 2);
        }
    }
    EXPECT_GT(mostFrames, 0);
    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    EXPECT_EQ(batch->convertedOutputs(), std::vector<std::string>{folder + "/joined.mp4"});
    EXPECT_NEAR(probe(folder + "/joined.mp4").duration, 5.0, 0.2);
}

TEST_F(BatchThroughSheetTest, TheStopButtonEndsTheBatchAfterTheRunningItem) {
    const std::string folder = useNewOutputFolder();
    PacedConverter paced;
    auto profile = catalogueProfile("MP4_H264_profile");
    auto watched =
        startBatch({fileNodeOf("clip.mp4", profile, "one"), fileNodeOf("clip2.mp4", profile, "two")});
    ASSERT_TRUE(runUntil([&] { return watched->started || ended(); }));
    ASSERT_FALSE(ended());

    sheet->stopButton->performClick();  // the button as the interface file wired it
    EXPECT_EQ(text(sheet->state_remain_above_progress), "Stopping...");
    EXPECT_FALSE(sheet->stopButton->isEnabled());
    EXPECT_FALSE(sheet->waitingProgress->isHidden());
    EXPECT_FALSE(sheet->hasUpdateTimer());

    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    EXPECT_EQ(watched->items, 1);  // the second file was never started
    EXPECT_TRUE(batch->convertedOutputs().empty());
    EXPECT_FALSE(platform::FileManager::fileExists(folder + "/two.mp4"));
    EXPECT_EQ(endObjects, std::vector<int>{0});  // a stop is no failure
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

// A slideshow first in the list: Stop is offered while it renders, before any engine has run, and
// ends the batch there with no movie, finished or partial, and nothing after it converted.
TEST_F(BatchThroughSheetTest, TheStopButtonEndsASlideshowsRenderingAndTheBatch) {
    const std::string folder = useNewOutputFolder();
    PacedConverter paced;  // the renderer's encoder too: 2 photos x (3 + 1) s take 8 s
    auto profile = catalogueProfile("MP4_H264_profile");
    profile->videoResolution()->setCurrentValue("160x120");
    profile->videoFrameRate()->setCurrentValue("10");
    auto show = slideshow_test::fixtureSlideshow(profile, "Trip");
    show->setting()->setInterval(3);
    LogWatch log;
    auto watched = startBatch({show, fileNodeOf("clip2.mp4", profile, "after")});

    ASSERT_TRUE(runUntil([&] {
        const platform::Value info = batch->updaterConvert();
        return ended() || (!info.isNull() && info["EncodeCategory"].toInteger() == 0 &&
                           info["currentFrame"].toReal() > 0);
    }));
    ASSERT_FALSE(ended()) << "the rendering ended before it could be stopped";
    EXPECT_FALSE(sheet->isShowConvertView());
    const bool stopOffered = sheet->stopButton->isEnabled();
    EXPECT_TRUE(stopOffered);
    sheet->stopButton->performClick();
    if (!stopOffered) sheet->stopAndWaitForEnd();  // what the user could not do; the test ends cleanly
    EXPECT_EQ(text(sheet->state_remain_above_progress), "Stopping...");

    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    EXPECT_NE(log.added().find("The rendering of the slideshow " + show->path() + " was stopped."),
              std::string::npos);
    EXPECT_EQ(watched->items, 0);  // the file after it was never started
    EXPECT_TRUE(batch->convertedOutputs().empty());
    EXPECT_FALSE(show->fileNode());
    EXPECT_TRUE(entriesOf(folder).empty());  // neither the movie nor the renderer's partial one
    EXPECT_TRUE(temporaryEntries("NXImageEngine.").empty());
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(batch->failedItems().empty());
    EXPECT_EQ(endObjects, std::vector<int>{0});  // a stop is no failure
    EXPECT_TRUE(alerts->shown.empty());
    EXPECT_EQ(window->attachedSheet(), nullptr);
}

namespace {

// A new folder of two small photos of one plain colour.
std::string twoPhotosOf(const std::string& prefix, platform::Color colour) {
    const std::string folder = vantrel::testing::makeTempFolder(prefix);
    for (const char* name : {"/a.png", "/b.png"}) {
        const platform::Size size{64, 48};
        platform::Image::drawn(size, [&](platform::GraphicsContext& context) {
            context.fillRect(platform::Rect({0, 0}, size), colour);
        }).savePNG(folder + name);
    }
    return folder;
}

bool shows(const platform::Color& shown, const platform::Color& photo) {
    return shown.isClose(photo, 0.15);
}

struct EarlierSlideshow {
    const char* name;
    bool stoppedInItsOwnBatch;  // else rendered and converted first in the same batch
};

class SlideshowAfterAnotherTest : public BatchThroughSheetTest,
                                  public ::testing::WithParamInterface<EarlierSlideshow> {
protected:
    // Hands `look` the photos view as drawn (the colour in the middle of the photo on the stack and
    // of the one in the movie icon), at once and after each quarter second that the sheet's clock
    // is moved on while the batch works. Until `look` has seen enough; false after 60 s.
    bool watchPhotos(const std::function<bool(platform::Color stack, platform::Color icon)>& look) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const auto& view = sheet->photoEncodeProgress;
        while (std::chrono::steady_clock::now() < deadline) {
            const platform::Image drawn = view->imageOfView();
            const double height = view->bounds().height();
            const auto middleOf = [&](const platform::Rect& box) {
                return drawn.colorAtPoint({box.midX(), height - box.midY()});
            };
            if (look(middleOf(view->currentLayer()->frame()), middleOf(view->landedLayer()->frame())))
                return true;
            platform::RunLoop::main().runUntil([] { return false; }, 0.03);
            clock->advance(0.25);
        }
        return false;
    }
};

}  // namespace

// The sheet is used again for each batch, and its photos view for each slideshow: while a
// slideshow renders, the stack and the movie icon show its photos and never those of a slideshow
// rendered before it, whether that one was stopped or rendered to the end.
TEST_P(SlideshowAfterAnotherTest, ShowsOnlyItsOwnPhotosWhileItRenders) {
    useNewOutputFolder();
    PacedConverter paced;  // the renderer's encoder too: 2 photos x (2 + 1) s take 6 s
    auto profile = catalogueProfile("MP4_H264_profile");
    profile->videoResolution()->setCurrentValue("160x120");
    profile->videoFrameRate()->setCurrentValue("10");
    const platform::Color red = platform::Color::redColor(), blue = platform::Color::blueColor();
    auto earlier = slideshow_test::slideshowOfFolder(twoPhotosOf("red", red), profile, "earlier");
    auto later = slideshow_test::slideshowOfFolder(twoPhotosOf("blue", blue), profile, "later");
    earlier->setting()->setInterval(2);
    later->setting()->setInterval(2);
    const bool ownBatch = GetParam().stoppedInItsOwnBatch;

    auto watched = ownBatch ? startBatch({earlier}) : startBatch({earlier, later});
    // The earlier slideshow's photos are on the stack and in the icon.
    ASSERT_TRUE(watchPhotos([&](platform::Color stack, platform::Color icon) {
        return ended() || (shows(stack, red) && shows(icon, red));
    }));
    ASSERT_FALSE(ended()) << "the earlier slideshow ended before its photos were seen";
    if (ownBatch) {
        sheet->stopButton->performClick();
        ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
        endObjects.clear();
        watched = startBatch({later});
    }

    // From the first moment the photos view may show the later slideshow (for the second batch, as
    // its sheet opens) until both places show it.
    std::vector<std::string> earlierSeen;
    int looks = 0;
    const bool laterShown = watchPhotos([&](platform::Color stack, platform::Color icon) {
        if (ended()) return true;
        if (sheet->isShowConvertView() || (!ownBatch && watched->items == 0)) return false;
        ++looks;
        if (shows(stack, red) || shows(icon, red))
            earlierSeen.push_back(fmt::format("look {}:{}{}", looks, shows(stack, red) ? " stack" : "",
                                              shows(icon, red) ? " icon" : ""));
        return shows(stack, blue) && shows(icon, blue);
    });
    EXPECT_TRUE(laterShown && !ended())
        << "the later slideshow's photos were not both shown while it rendered";
    EXPECT_TRUE(earlierSeen.empty()) << "the earlier slideshow's photos showed at " << earlierSeen.front()
                                     << " (" << earlierSeen.size() << " of " << looks << " looks)";
    sheet->stopAndWaitForEnd();
}

INSTANTIATE_TEST_SUITE_P(Earlier, SlideshowAfterAnotherTest,
                         ::testing::Values(EarlierSlideshow{"StoppedInItsOwnBatch", true},
                                           EarlierSlideshow{"FirstInTheSameBatch", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchThroughSheetTest, FailedItemsAreListedInAnAlertAndKeepTheComputerOn) {
    const std::string folder = useNewOutputFolder();
    chooseEndActions(true, true);
    auto profile = catalogueProfile("MP4_H264_profile");
    auto noBuilder = profile->copy();
    noBuilder->setArgvAssembler("");
    startBatch({fileNodeOf("clip.mp4", noBuilder, "a"), describedNode(folder + "/../gone.mp4", 3, profile),
                fileNodeOf("clip2.mp4", profile, "good")});

    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"good.mp4"});
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].messageText, "Some items were not converted");
    EXPECT_EQ(alerts->shown[0].informativeText,
              "clip.mp4 — The output profile cannot convert this item.\n"
              "gone.mp4 — The source file is gone.");
    EXPECT_EQ(alerts->shown[0].sheetParent, window.get());
    // Something was converted, so the folder opens; the computer stays on for the alert.
    EXPECT_EQ(launches,
              (std::vector<std::vector<std::string>>{{"xdg-open", platform::fileURLForPath(folder)}}));
}

struct QuitMoment {
    const char* name;
    bool midway;  // else at once, before the batch has begun
};

class StopForQuitTest : public BatchThroughSheetTest, public ::testing::WithParamInterface<QuitMoment> {};

TEST_P(StopForQuitTest, LeavesNoConverterRunningNothingHalfWrittenAndTheSheetClosed) {
    const std::string folder = useNewOutputFolder();
    chooseEndActions(true, true);
    PacedConverter paced;  // five seconds of media in all, converted at their own pace
    auto profile = catalogueProfile("MP4_H264_profile");
    startBatch({fileNodeOf("clip.mp4", profile, "one"), fileNodeOf("clip2.mp4", profile, "two")});
    if (GetParam().midway) {
        // The converter has written part of the output.
        ASSERT_TRUE(runUntil([&] {
            std::error_code error;
            return std::filesystem::file_size(folder + "/one.mp4", error) > 0 && !error;
        }));
        ASSERT_FALSE(ended());
    }

    sheet->stopAndWaitForEnd();

    EXPECT_FALSE(sheet->isRunning());
    EXPECT_EQ(endObjects, std::vector<int>{0});
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_EQ(window->attachedSheet(), nullptr);
    EXPECT_FALSE(sheet->progressPanel_->isVisible());
    EXPECT_TRUE(batch->convertedOutputs().empty());
    EXPECT_TRUE(batch->failedItems().empty());
    // The program is quitting: no shut-down, no folder, no alert.
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(alerts->shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, StopForQuitTest,
                         ::testing::Values(QuitMoment{"RightAfterTheSheetOpened", false},
                                           QuitMoment{"MidwayThroughTheFirstItem", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BatchThroughSheetTest, ADiskThatFillsUpIsNamedInTheAlertAndLeavesNoPartialOutput) {
    const auto disk =
        vantrel::testing::MountedFolder::nearlyFull(vantrel::testing::makeTempFolder("disk"), 1 << 20, 8192);
    if (!disk.whyNot().empty())
        GTEST_SKIP() << "a small filesystem cannot be made here (" << disk.whyNot()
                     << "); the full disk is tested without one by the conversion manager's tests";

    const std::string folder = disk.path() + "/out";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
    DNSetting::shareSetting()->appSetting()->setVideoOutputDirectory(folder);
    LogWatch log;
    startBatch({fileNodeOf("clip.mp4", catalogueProfile("MP4_H264_profile"), "big")});

    ASSERT_TRUE(runUntil([&] { return ended(); }, 60, 1.0));
    // The converter had begun the output, and it was taken away again.
    EXPECT_NE(log.added().find("The unfinished output " + folder + "/big.mp4 was removed"),
              std::string::npos);
    const auto leftovers = entriesOf(folder);
    EXPECT_TRUE(leftovers.empty()) << leftovers.front();
    EXPECT_EQ(batch->failedItems(),
              (std::vector<NXConvertFailedItem>{{"clip.mp4", {DNFailureDiskFull, ""}}}));
    ASSERT_EQ(alerts->shown.size(), 1u);
    EXPECT_EQ(alerts->shown[0].informativeText, "clip.mp4 — The disk is full.");
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
}
