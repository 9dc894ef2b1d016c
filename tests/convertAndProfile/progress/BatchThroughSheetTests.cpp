// A real batch run through the real sheet, headless: a fixture file converted with a shipped
// profile to the end, and a batch stopped with the sheet's own button. The batch reports to the
// sheet through a thin watcher that notes what the sheet shows right after each report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EncoderTestSupport.h"
#include "ProgressSheetTestSupport.h"
#include "controls/DNButton.h"
#include "controls/DNProgressIndicator.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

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
    bool isShowConvertView() const override { return sheet_->isShowConvertView(); }
    void showConvertViewView() override { sheet_->showConvertViewView(); }
    void showPhotos2VideoView() override { sheet_->showPhotos2VideoView(); }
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
    EXPECT_EQ(window->attachedSheet(), nullptr);
}
