// DVD titles through the real batch, the real sheet and the real disc engine, headless: two of a
// disc's three titles ticked and another disc's titles merged, polled once a second as the sheet's
// timer polls, with a picture of the sheet taken mid-run; and the stop button pressed in the middle
// of a title. The sheet's timer runs on the virtual clock, moved on by one second for each real
// second, so that every poll sees the engine where it really is.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "ProgressSheetTestSupport.h"
#include "controls/DNButton.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "model/DNDVDGroupTitle.h"
#include "platform/foundation/FileManager.h"
#include "platform/kit/Panel.h"
#include "platform/kit/ProgressIndicator.h"
#include "platform/kit/TextField.h"

using namespace encoder_test;
using namespace progress_test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLongTitleSeconds = 60;

// The test disc whose first title lasts a minute (title 2: 2 s, title 3: 4 s), made on first use.
std::string longDVDFolder() {
    static const bool made = [] {
        const std::string command = std::string("'") + DVD_FIXTURE_SCRIPT + "' '" + DVD_FIXTURE_DIR +
                                    "' --long-title " + std::to_string(kLongTitleSeconds);
        return std::system(command.c_str()) == 0;
    }();
    if (!made) throw std::runtime_error("the long DVD fixture could not be made");
    return std::string(DVD_FIXTURE_DIR) + "/LONGDVD" + std::to_string(kLongTitleSeconds);
}

int secondsOf(const std::string& clock) {
    int h = 0, m = 0, s = 0;
    return std::sscanf(clock.c_str(), "%d:%d:%d", &h, &m, &s) == 3 ? h * 3600 + m * 60 + s : -1;
}

// The programs this process runs ("qvvideocore-rea": the kernel keeps 15 characters of a name).
std::set<std::string> childNames() {
    std::set<std::string> names;
    for (const pid_t child : dazuruziv::testing::childProcesses()) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string name;
        if (std::getline(comm, name)) names.insert(name);
    }
    return names;
}

// What the sheet shows after one poll of its timer.
struct Poll {
    double at = 0;  // real seconds since the batch began
    std::string item, title, target, start, end, duration, converted, percentText;
    int percent = 0;
};

// Passes the batch's reports on to the sheet and notes, in real time, when each item began
// converting and when the next one was handed over.
class TimedSheet : public NXConvertProgressSheet {
public:
    TimedSheet(std::shared_ptr<NXProgressController> sheet, Clock::time_point origin)
        : sheet_(std::move(sheet)), origin_(origin) {}

    void setTotalConvertCount(std::int32_t count) override { sheet_->setTotalConvertCount(count); }
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override {
        sheet_->setInfoWithNode(node);
        handedOver.push_back(now());
    }
    void setStartConvertFailed(bool failed) override { sheet_->setStartConvertFailed(failed); }
    void addFailedItem(const NXConvertFailedItem& item) override { sheet_->addFailedItem(item); }
    void addConvertedOutput(const std::string& output) override { sheet_->addConvertedOutput(output); }
    bool isShowConvertView() const override { return sheet_->isShowConvertView(); }
    void showConvertViewView() override { sheet_->showConvertViewView(); }
    void zadodededStateDidChanged(std::int32_t code) override {
        sheet_->zadodededStateDidChanged(code);
        if (code == DNConvertEventStarted) started.push_back(now());
    }

    std::vector<double> handedOver;
    std::vector<double> started;

private:
    double now() const { return std::chrono::duration<double>(Clock::now() - origin_).count(); }

    std::shared_ptr<NXProgressController> sheet_;
    Clock::time_point origin_;
};

class DiscBatchThroughSheetTest : public ProgressSheetTest {
protected:
    void SetUp() override {
        ProgressSheetTest::SetUp();
        DNQVEncoderSetLibraryPath({});  // the bundle's disc engine
        origin = Clock::now();
    }

    std::shared_ptr<TimedSheet> startBatch(std::vector<std::shared_ptr<NXBasicMediaNode>> nodes) {
        batch = std::make_shared<NXBatchConverter>();
        batch->setMediaFiles(std::move(nodes));
        auto timed = std::make_shared<TimedSheet>(sheet, origin);
        batch->setProgressController(timed);
        std::shared_ptr<NXBatchConverter> b = batch;
        sheet->showWithInWindow(
            window, [b] { b->convertVideos(); }, [b] { return b->updaterConvert(); },
            [b] { b->interruptConvert(); }, NXProgressController::BeginWithConvertView, batch);
        return timed;
    }

    // One real second of the main loop, then one tick of the sheet's timer; what it showed.
    Poll pollAfterASecond() {
        platform::RunLoop::main().runUntil([this] { return ended(); }, 1.0);
        clock->advance(1.0);
        Poll poll;
        poll.at = std::chrono::duration<double>(Clock::now() - origin).count();
        poll.item = sheet->state_remain->stringValue();
        poll.title = sheet->currentTitle->stringValue();
        poll.target = sheet->currentTargetName->stringValue();
        poll.start = sheet->startTimeLabel->stringValue();
        poll.end = sheet->endTimeLabel->stringValue();
        poll.duration = sheet->medioDuration->stringValue();
        poll.converted = sheet->converttime->stringValue();
        poll.percentText = sheet->progress->stringValue();
        poll.percent = static_cast<int>(sheet->curProgress->doubleValue());
        return poll;
    }

    std::shared_ptr<DNDVDNode> longDisc(const std::vector<int>& ticked) {
        auto dvd = dvdNodeOf({kLongTitleSeconds, 2, 4}, catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile"),
                             "Long", longDVDFolder());
        for (const auto& title : dvd->titles())
            title->setIsSelected(std::find(ticked.begin(), ticked.end(), title->index()) != ticked.end());
        return dvd;
    }

    Clock::time_point origin;
    std::shared_ptr<NXBatchConverter> batch;
};

}  // namespace

TEST_F(DiscBatchThroughSheetTest, TickedTitlesAndMergedTitlesConvertWhileTheSheetFollowsTheEngine) {
    const std::string folder = useNewOutputFolder();
    auto ticked = longDisc({0, 2});
    auto merged = dvdNodeOf({3, 1, 2}, catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile"), "Joined",
                            dvdFixtureFolder());
    for (const auto& title : merged->titles()) title->setIsSelected(title->index() != 1);
    merged->setMergeIntoOne(true);
    auto timed = startBatch({ticked, merged});

    std::vector<Poll> polls;
    std::string picture;
    while (!ended()) {
        ASSERT_LT(polls.size(), 180u) << "the batch did not end";
        polls.push_back(pollAfterASecond());
        const Poll& poll = polls.back();
        if (picture.empty() && poll.title == "LONGDVD60(1)" && poll.percent >= 20 && poll.percent <= 80) {
            std::filesystem::create_directories(SHEET_PICTURE_DIR);
            picture = std::string(SHEET_PICTURE_DIR) + "/dvd-batch-mid-title.png";
            EXPECT_TRUE(sheet->progressPanel_->imageOfWindow(2).savePNG(picture));
        }
    }
    EXPECT_FALSE(picture.empty()) << "no poll saw the first title midway";

    EXPECT_TRUE(batch->failedItems().empty());
    EXPECT_EQ(endObjects, std::vector<int>{0});
    const std::string firstOutput = ticked->titleAtIndex(0)->outputName();
    const std::string thirdOutput = ticked->titleAtIndex(2)->outputName();
    const auto joined = batch->convertedOutputs();
    ASSERT_EQ(joined.size(), 3u);
    EXPECT_EQ(joined[0], firstOutput);
    EXPECT_EQ(joined[1], thirdOutput);
    std::map<std::string, double> lengths = {
        {firstOutput, kLongTitleSeconds}, {thirdOutput, 4}, {joined[2], 5}};
    std::vector<std::string> names;
    for (const auto& [output, seconds] : lengths) {
        SCOPED_TRACE(output);
        const auto result = probe(output);
        EXPECT_TRUE(result.readable);
        EXPECT_NEAR(result.duration, seconds, 0.5);
        names.push_back(platform::FileManager::lastPathComponent(output));
    }
    auto inFolder = entriesOf(folder);
    std::sort(inFolder.begin(), inFolder.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(inFolder, names);

    // The first title's polls: its names and times, and a percent that rises with the real time
    // the engine takes, in step with the converted time beside it.
    ASSERT_EQ(timed->handedOver.size(), 3u);
    ASSERT_EQ(timed->started.size(), 2u + 3u);  // the merge: two titles and the join
    const double begun = timed->started[0], done = timed->handedOver[1];
    std::vector<Poll> first;
    for (const Poll& poll : polls)
        if (poll.at > begun && poll.at < done) first.push_back(poll);
    ASSERT_GE(first.size(), 3u) << "the first title converted in " << done - begun << " s";
    // The engine reports nothing while ffmpeg starts and probes the title, which takes a while on a
    // loaded machine: the percent is held to the real time from the first poll that shows some.
    const auto moving = std::find_if(first.begin(), first.end(), [](const Poll& poll) { return poll.percent > 0; });
    ASSERT_NE(moving, first.end()) << "no poll showed the first title under way";
    const double movingAt = moving->at, movingPercent = moving->percent;
    int previous = 0;
    for (const Poll& poll : first) {
        SCOPED_TRACE(poll.percentText + " at " + std::to_string(poll.at - begun) + " s");
        EXPECT_EQ(poll.item, "1 / 3 Converting");
        EXPECT_EQ(poll.title, "LONGDVD60(1)");
        EXPECT_EQ(poll.target, platform::FileManager::lastPathComponent(firstOutput));
        EXPECT_EQ(poll.start, "00:00:00");
        EXPECT_EQ(poll.end, "00:01:00");
        EXPECT_EQ(poll.duration, "00:01:00");
        EXPECT_EQ(poll.percentText, std::to_string(poll.percent) + " % ");
        EXPECT_GE(poll.percent, previous);
        EXPECT_NEAR(secondsOf(poll.converted), poll.percent * kLongTitleSeconds / 100.0, 2.0);
        if (poll.at >= movingAt) {
            const double expected = movingPercent + (100 - movingPercent) * (poll.at - movingAt) / (done - movingAt);
            EXPECT_NEAR(poll.percent, expected, 25);
        }
        previous = poll.percent;
    }
    EXPECT_GT(first.back().percent, first.front().percent);
    std::string seen;
    for (const Poll& poll : first) seen += std::to_string(poll.percent) + " ";
    RecordProperty("first_title_polls", seen + "in " + std::to_string(done - begun) + " s");

    // The merged titles are one item, named after the disc and its titles.
    bool mergedSeen = false;
    for (const Poll& poll : polls) {
        if (poll.item != "3 / 3 Converting" || poll.title.empty()) continue;
        mergedSeen = true;
        EXPECT_EQ(poll.title, "TINYDVD(1,3)");
        EXPECT_EQ(poll.start, "--:--:--");
        EXPECT_EQ(poll.duration, "00:00:05");
    }
    if (!mergedSeen) std::printf("the merged titles converted between two polls\n");
}

TEST_F(DiscBatchThroughSheetTest, StopInTheMiddleOfATitleEndsTheEngineWithinASecondAndLeavesNothing) {
    const std::string folder = useNewOutputFolder();
    auto dvd = longDisc({0, 2});
    auto timed = startBatch({dvd});
    Poll poll;
    while (poll.percent < 10) {
        ASSERT_FALSE(ended());
        poll = pollAfterASecond();
    }
    ASSERT_LT(poll.percent, 90) << "the title converted too fast to be stopped midway";
    // ffmpeg converts; the reader child may have handed it the whole title already.
    ASSERT_EQ(childNames().count("ffmpeg"), 1u);

    const auto pressed = Clock::now();
    sheet->stopButton->performClick();
    ASSERT_TRUE(runUntil(
        [&] {
            return dazuruziv::testing::childProcesses().empty() && batch->category() == DNConvertCategoryIdle;
        },
        5));
    const double engineEnded = std::chrono::duration<double>(Clock::now() - pressed).count();
    EXPECT_LT(engineEnded, 1.0);
    RecordProperty("engine_ended_after_stop_s", std::to_string(engineEnded));
    ASSERT_TRUE(runUntil([&] { return ended(); }, 10));

    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(entriesOf(folder).empty());   // neither the output nor its unfinished copy
    EXPECT_EQ(timed->handedOver.size(), 1u);  // the third title was never begun
    EXPECT_TRUE(batch->convertedOutputs().empty());
    EXPECT_TRUE(batch->failedItems().empty());
    EXPECT_EQ(endObjects, std::vector<int>{0});
    EXPECT_TRUE(alerts->shown.empty());
}
