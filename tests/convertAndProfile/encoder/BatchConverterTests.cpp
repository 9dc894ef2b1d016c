// The batch driver end to end with a recording progress sheet: a list converted item after item
// with the sheet told everything on the main thread, failed items (and slideshows that cannot be
// rendered) reported while the batch goes on, a stop in the middle that ends the batch promptly
// and cleanly, and the media-library step.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "convertAndProfile/RenderedSlideshow.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/NXBatchConverter.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/NXDVDSourceInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using platform::FileManager;
using platform::RunLoop;

namespace {

class RecordingSheet : public NXConvertProgressSheet {
public:
    void setTotalConvertCount(std::int32_t count) override { note("total " + std::to_string(count)); }
    void setInfoWithNode(const std::shared_ptr<NXBasicMediaNode>& node) override {
        note("item");
        nodes.push_back(node);
    }
    void setStartConvertFailed(bool failed) override { note(failed ? "failed" : "done"); }
    void addFailedItem(const NXConvertFailedItem& item) override {
        if (!RunLoop::isMainThread()) offMainThread = true;
        failures.push_back(item);
    }
    void addConvertedOutput(const std::string& output) override {
        if (!RunLoop::isMainThread()) offMainThread = true;
        outputs.push_back(output);
    }
    bool isShowConvertView() const override { return convertViewShown; }
    void showConvertViewView() override {
        note("show conversion view");
        convertViewShown = true;
    }
    void zadodededStateDidChanged(std::int32_t code) override {
        if (code == DNConvertEventStarted) started++;
        if (!RunLoop::isMainThread()) offMainThread = true;
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<NXBasicMediaNode>> nodes;
    std::vector<NXConvertFailedItem> failures;
    std::vector<std::string> outputs;
    std::atomic<int> started{0};
    bool convertViewShown = false;
    bool offMainThread = false;

private:
    void note(const std::string& call) {
        if (!RunLoop::isMainThread()) offMainThread = true;
        calls.push_back(call);
    }
};

struct BatchRun {
    std::vector<platform::Value> progress;
    double secondsBeforeStop = -1;  // from the start of the batch to the stop
    double stopSeconds = -1;        // from the stop to the end of the batch
    platform::Value atStop;         // the progress that met `stopWhen`
};

// What the progress sheet does: the batch on a worker thread, the progress asked for from the
// main thread, and a stop once `stopWhen` holds.
BatchRun runBatch(const std::shared_ptr<NXBatchConverter>& batch, std::function<bool()> stopWhen = {}) {
    BatchRun run;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        batch->convertVideos();
        done = true;
    });
    const auto startedAt = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point stoppedAt;
    auto timer = RunLoop::main().scheduleRepeatingTimer(0.1, [&] {
        run.progress.push_back(batch->updaterConvert());
        if (stopWhen && run.stopSeconds < 0 && stopWhen()) {
            run.atStop = batch->updaterConvert();
            batch->interruptConvert();
            stoppedAt = std::chrono::steady_clock::now();
            run.secondsBeforeStop = std::chrono::duration<double>(stoppedAt - startedAt).count();
            run.stopSeconds = 0;
        }
    });
    runMainLoopUntil([&] { return done.load(); }, 60);
    RunLoop::main().cancel(timer);
    worker.join();
    if (run.stopSeconds == 0)
        run.stopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
    RunLoop::main().runFor(0.05);  // what the batch queued for the main thread last
    return run;
}

std::shared_ptr<NXBatchConverter> batchOf(std::vector<std::shared_ptr<NXBasicMediaNode>> nodes,
                                          const std::shared_ptr<RecordingSheet>& sheet) {
    auto batch = std::make_shared<NXBatchConverter>();
    batch->setMediaFiles(std::move(nodes));
    batch->setProgressController(sheet);
    return batch;
}

}  // namespace

TEST(BatchConverter, ConvertsTheListItemAfterItemAndTellsTheSheetOnTheMainThread) {
    const std::string folder = useNewOutputFolder();
    auto mp4 = catalogueProfile("MP4_H264_profile");
    auto mov = catalogueProfile("MOV_H264_profile");
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch =
        batchOf({fileNodeOf("clip.mp4", mp4, "one"),
                 groupOf({fileNodeOf("clip.mp4", mp4, "a"), fileNodeOf("clip2.mp4", mp4, "b")}, mp4, "two"),
                 fileNodeOf("clip2.mp4", mov, "three")},
                sheet);

    BatchRun run = runBatch(batch);

    EXPECT_EQ(batch->convertedOutputs(),
              (std::vector<std::string>{folder + "/one.mp4", folder + "/two.mp4", folder + "/three.mov"}));
    for (const std::string& output : batch->convertedOutputs()) EXPECT_TRUE(probe(output).readable) << output;
    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"total 3", "show conversion view", "item", "done",
                                                      "item", "done", "item", "done"}));
    EXPECT_EQ(sheet->nodes, batch->mediaFiles());
    EXPECT_EQ(sheet->outputs, batch->convertedOutputs());
    EXPECT_TRUE(sheet->failures.empty());
    EXPECT_TRUE(batch->failedItems().empty());
    EXPECT_EQ(sheet->started, 5);  // one, the two members and their join, three
    EXPECT_FALSE(sheet->offMainThread);

    for (const platform::Value& info : run.progress) {
        if (info.isNull()) continue;
        EXPECT_EQ(info["EncodeCategory"].toInteger(), 2);
        EXPECT_GE(info["current_percent"].toInteger(), 0);
        EXPECT_LE(info["current_percent"].toInteger(), 100);
    }
    EXPECT_TRUE(batch->updaterConvert().isNull());
    EXPECT_EQ(batch->category(), DNConvertCategoryIdle);
    ASSERT_FALSE(DNProfileManager::profileManager().recentVideoProfiles().empty());
    EXPECT_EQ(DNProfileManager::profileManager().recentVideoProfiles().front()->GlobalID(), mov->GlobalID());
}

TEST(BatchConverter, FailedItemsAreReportedAndTheBatchGoesOn) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto noBuilder = profile->copy();
    noBuilder->setArgvAssembler("");
    const std::string broken = vantrel::testing::writeFile(
        vantrel::testing::makeTempFolder("broken") + "/broken.mp4", "not a movie");
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({fileNodeOf("clip.mp4", noBuilder, "no builder"), describedNode(broken, 3, profile),
                          fileNodeOf("clip2.mp4", profile, "good")},
                         sheet);

    runBatch(batch);

    EXPECT_EQ(batch->convertedOutputs(), std::vector<std::string>{folder + "/good.mp4"});
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"good.mp4"});
    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"total 3", "show conversion view", "item", "failed",
                                                      "item", "failed", "item", "done"}));
    // Each failed item by the name the list shows, with what went wrong.
    const std::vector<NXConvertFailedItem> failed = batch->failedItems();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0], (NXConvertFailedItem{"clip.mp4", {DNFailureNoBuilder, ""}}));
    EXPECT_EQ(failed[1].name, "broken.mp4");
    EXPECT_EQ(failed[1].failure.reason, DNFailureEngineError);
    EXPECT_NE(failed[1].failure.detail.find("Invalid data found when processing input"), std::string::npos);
    EXPECT_EQ(sheet->failures, failed);
    EXPECT_EQ(sheet->outputs, std::vector<std::string>{folder + "/good.mp4"});
}

TEST(BatchConverter, SlideshowsConvertAsTheirMovieAndItemsThatCannotConvertAreReportedAsFailed) {
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueProfile("MP4_H264_profile");
    auto rendered = slideshow_test::renderedSlideshow(profile, "Trip");
    auto unrendered = slideshow_test::fixtureSlideshow(profile, "Not yet");
    unrendered->setImageNodes({});  // nothing to render
    auto unknown = NXBasicMediaNode::mediaNode();
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({rendered, unrendered, unknown, fileNodeOf("clip2.mp4", profile, "good")}, sheet);

    runBatch(batch);

    EXPECT_EQ(batch->convertedOutputs(),
              (std::vector<std::string>{folder + "/Trip.mp4", folder + "/good.mp4"}));
    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"total 4", "show conversion view", "item", "done",
                                                      "item", "failed", "item", "failed", "item", "done"}));
    // The sheet shows the slideshow whose movie converts, and the items that failed, as they are.
    ASSERT_EQ(sheet->nodes.size(), 4u);
    EXPECT_EQ(sheet->nodes[0], rendered);
    EXPECT_EQ(sheet->nodes[1], unrendered);
    EXPECT_EQ(sheet->nodes[2], unknown);
    EXPECT_EQ(batch->failedItems(),
              (std::vector<NXConvertFailedItem>{{"slideshow", {DNFailureSlideshowNotRendered, ""}},
                                                {"", {DNFailureUnsupportedItem, ""}}}));
    EXPECT_EQ(sheet->failures, batch->failedItems());
    EXPECT_FALSE(sheet->offMainThread);
}

// A DVD's ticked titles are items of their own, and one that fails does not end the batch; merged
// titles are one item, unless the profile writes one title a file: its titles go one by one.
TEST(BatchConverter, DVDTitlesAreItemsOfTheirOwnAndMergedTitlesAreOne) {
    DiscStandIn engine;
    engine.finish(QVEncoderReadFailed, "the disc could not be read to the end", "dvdnav://1");
    const std::string folder = useNewOutputFolder();
    auto profile = catalogueDVDProfile("DVD_PCGen_MP4_MPEG4_profile");
    auto dvdOf = [&](const std::string& name, const std::shared_ptr<DNProfile>& dvdProfile, int unticked,
                     bool merge) {
        auto dvd = dvdNodeOf({3, 2, 1}, dvdProfile, name);
        dvd->nodeInfo()->setDisplayName(name);
        dvd->titleAtIndex(unticked)->setIsSelected(false);
        dvd->setMergeIntoOne(merge);
        return dvd;
    };
    // The first title is the one the disc engine cannot read.
    auto ticked = dvdOf("Ticked", profile, 1, false);
    auto merged = dvdOf("Merged", profile, 0, true);
    auto sound = dvdOf("Sound", catalogueDVDProfile("DVD_Music_MP3_profile"), 0, true);
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({ticked, merged, sound}, sheet);

    BatchRun run = runBatch(batch);

    EXPECT_EQ(sheet->calls,
              (std::vector<std::string>{"total 5", "show conversion view", "item", "failed", "item", "done",
                                        "item", "done", "item", "done", "item", "done"}));
    ASSERT_EQ(sheet->nodes.size(), 5u);
    EXPECT_EQ(sheet->nodes[0], ticked->titleAtIndex(0));
    EXPECT_EQ(sheet->nodes[1], ticked->titleAtIndex(2));
    EXPECT_EQ(sheet->nodes[3], sound->titleAtIndex(1));
    EXPECT_EQ(batch->failedItems(),
              (std::vector<NXConvertFailedItem>{
                  {"Ticked - Title 1", {DNFailureEngineError, "the disc could not be read to the end"}}}));
    EXPECT_EQ(sheet->started, 7);  // two titles, two merged and their join, two sound titles

    const std::vector<std::string> outputs = batch->convertedOutputs();
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0], ticked->titleAtIndex(2)->outputName());
    EXPECT_EQ(outputs[2], sound->titleAtIndex(1)->outputName());
    EXPECT_EQ(outputs[3], sound->titleAtIndex(2)->outputName());
    std::vector<std::string> files;
    for (const std::string& output : outputs) files.push_back(FileManager::lastPathComponent(output));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(entriesOf(folder), files);
    EXPECT_TRUE(temporaryEntries("kotitles").empty());
    for (const platform::Value& info : run.progress) {
        if (info.isNull()) continue;
        EXPECT_EQ(info["EncodeCategory"].toInteger(), 2);
    }
    ASSERT_FALSE(DNProfileManager::profileManager().recentDVDProfiles().empty());
    EXPECT_EQ(DNProfileManager::profileManager().recentDVDProfiles().front()->argvAssembler(),
              "DVD_To_Music_MP3_With_QVEncoder");
}

TEST(BatchConverter, StopInTheMiddleEndsTheBatchPromptlyAndLeavesNothingHalfDone) {
    PacedConverter paced;
    const std::string folder = useNewOutputFolder();
    DNSetting::shareSetting()->appSetting()->setIsAdd2iTunesLib(true);
    auto profile = catalogueProfile("MP4_H264_profile");
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({fileNodeOf("clip.mp4", profile, "one"), fileNodeOf("clip.mp4", profile, "two"),
                          fileNodeOf("clip.mp4", profile, "three")},
                         sheet);
    LogWatch log;

    BatchRun run = runBatch(batch, [&] {
        const platform::Value info = batch->updaterConvert();
        return !info.isNull() && info["current_percent"].toInteger() > 0;
    });
    DNSetting::shareSetting()->appSetting()->setIsAdd2iTunesLib(false);

    ASSERT_GE(run.stopSeconds, 0) << "the first item never made progress";
    // Paced, the three-second items cannot end sooner than the rest of the first and the two
    // others last: the batch ended before that.
    const double percentDone = run.atStop["current_percent"].toReal();
    EXPECT_LT(run.stopSeconds, 3.0 * (300 - percentDone) / 100) << "stopped at " << percentDone << " %";
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_TRUE(batch->convertedOutputs().empty());
    // The stop was the user's: the item is not reported as failed, and nothing else starts.
    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"total 3", "show conversion view", "item", "done"}));
    EXPECT_TRUE(batch->failedItems().empty());
    EXPECT_TRUE(sheet->failures.empty());
    EXPECT_EQ(log.added().find("media library"), std::string::npos);
    EXPECT_EQ(batch->category(), DNConvertCategoryIdle);
    EXPECT_FALSE(batch->isInterrupted());
}

// An image holds the whole disc: a disc with two titles ticked is backed up once, and a disc that
// cannot be is reported by its name while the batch goes on.
TEST(BatchConverter, DiscImageIsMadeOnceHoweverManyTitlesAreTicked) {
    const std::string folder = useNewOutputFolder();
    const std::string image = dvdFixtureFolder() + ".iso";
    auto profile = catalogueDVDProfile("DVD_ISO_Backup_profile");
    auto twoTitles = dvdNodeOf({3, 1, 2}, profile, "TINYDVD", image);
    twoTitles->titleAtIndex(1)->setIsSelected(false);
    auto missing = dvdNodeOf({3}, profile, "GONE", folder + "/nothing");
    missing->nodeInfo()->setDisplayName("GONE");
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({twoTitles, missing}, sheet);

    BatchRun run = runBatch(batch);

    EXPECT_EQ(sheet->calls, (std::vector<std::string>{"total 2", "show conversion view", "item", "done",
                                                      "item", "failed"}));
    EXPECT_EQ(sheet->started, 1);
    ASSERT_EQ(batch->convertedOutputs(), std::vector<std::string>{folder + "/TINYDVD.iso"});
    EXPECT_EQ(std::system(("cmp -s '" + image + "' '" + folder + "/TINYDVD.iso'").c_str()), 0);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"TINYDVD.iso"});
    EXPECT_EQ(batch->failedItems(),
              (std::vector<NXConvertFailedItem>{
                  {"GONE", {DNFailureEngineError, "There is no DVD at " + folder + "/nothing."}}}));
}

// A drive that has handed over the start of the disc and then waits: the stop ends the backup at
// once, with no image and no process left.
TEST(BatchConverter, StopEndsADiscImageAndLeavesNothing) {
    const std::string folder = useNewOutputFolder();
    const std::string device = vantrel::testing::makeTempFolder("drive") + "/sr0";
    ASSERT_EQ(::mkfifo(device.c_str(), 0600), 0);
    const int drive = ::open(device.c_str(), O_RDWR);
    ASSERT_GE(drive, 0);
    const std::string image = vantrel::testing::readFile(dvdFixtureFolder() + ".iso");
    ASSERT_EQ(::write(drive, image.data(), 64 * 1024), 64 * 1024);
    auto dvd = dvdNodeOf({3}, catalogueDVDProfile("DVD_ISO_Backup_profile"), "DISC", "/media/DISC");
    dvd->sourceInfo()->setSourceType(NXDVDSourceTypeDisc);
    dvd->sourceInfo()->setDevicePath(device);
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({dvd}, sheet);

    BatchRun run = runBatch(batch, [&] { return sheet->started > 0; });
    ::close(drive);

    // The drive hands over nothing more: only the stop can have ended the backup.
    ASSERT_GE(run.stopSeconds, 0) << "the backup never began";
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_TRUE(batch->failedItems().empty());
    bool progressShown = false;
    for (const platform::Value& info : run.progress)
        progressShown = progressShown || (!info.isNull() && info["EncodeCategory"].toInteger() == 2);
    EXPECT_TRUE(progressShown);
}

// The stop comes once the engine reports its own rate, as the sheet shows it.
TEST(BatchConverter, StopEndsAnMKVBackupPromptlyAndLeavesNothing) {
    const std::string folder = useNewOutputFolder();
    auto dvd = dvdNodeOf({60}, catalogueDVDProfile("DVD_MKV_Backup_profile"), "LONG", longTitleDVDFolder());
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({dvd}, sheet);

    BatchRun run = runBatch(batch, [&] {
        const platform::Value info = batch->updaterConvert();
        return !info.isNull() && info["currentFPS"].toInteger() > 0 && info["convertedTime"].toInteger() > 0;
    });

    ASSERT_GE(run.stopSeconds, 0) << "the backup never showed its rate";
    // The backup ends before the rest of the title could have been written at the pace it kept.
    const double secondsDone = run.atStop["convertedTime"].toReal();
    EXPECT_LT(run.stopSeconds, run.secondsBeforeStop / secondsDone * (60 - secondsDone))
        << "stopped after " << run.secondsBeforeStop << " s at " << secondsDone << " s of 60";
    EXPECT_TRUE(dazuruziv::testing::childProcesses().empty());
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_TRUE(batch->failedItems().empty());
}

TEST(BatchConverter, StopOutsideABatchDoesNotReachTheNextOne) {
    const std::string folder = useNewOutputFolder();
    auto sheet = std::make_shared<RecordingSheet>();
    auto batch = batchOf({fileNodeOf("clip2.mp4", catalogueProfile("MP4_H264_profile"), "late")}, sheet);
    batch->interruptConvert();
    runBatch(batch);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"late.mp4"});
}

TEST(BatchConverter, MediaLibraryStepOffersOnlyExistingMp4AndM4vFilesAndSaysItIsUnavailable) {
    const std::string folder = vantrel::testing::makeTempFolder("library");
    for (const char* name : {"a.mp4", "b.MP4", "c.mkv", "e.m4v"})
        vantrel::testing::writeFile(folder + "/" + name, "x");
    auto batch = std::make_shared<NXBatchConverter>();

    LogWatch log;
    batch->addToAppleiTunesThread(
        {folder + "/a.mp4", folder + "/b.MP4", folder + "/c.mkv", folder + "/d.m4v", folder + "/e.m4v"});
    const std::string text = log.added();
    EXPECT_NE(text.find("Adding 2 files to the media library is not available on this system: " + folder +
                        "/a.mp4, " + folder + "/e.m4v"),
              std::string::npos)
        << text;

    LogWatch none;
    batch->addToAppleiTunesThread({folder + "/c.mkv"});
    EXPECT_EQ(none.added().find("media library"), std::string::npos);
}
