// Downloads driven through the downloader window as a user drives it: videos added through the
// address sheet (one at a quality other than the preferred one), started with Download Now, one
// job skipped while it waits and one while it runs with the rows' skip buttons, and Stop All; the
// rows' states in the order they came, and the files that arrive in the output folder, checked
// with ffprobe and against their source.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "KitTestSupport.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "YoutubeTestSupport.h"
#include "fakes/FakeAlertPresenter.h"
#include "fakes/FakeFilePanelPresenter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/kit/Button.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "support/MountedFolder.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"
#include "youtube/DNYoutubeDownloadManager.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/DNYoutubeChoiceList.h"
#include "youtube/views/DNYoutubeParseSheet.h"
#include "youtube/views/NXButton.h"
#include "youtube/views/NXProgressBar.h"
#include "youtube/views/NXVideoDownloadOption.h"
#include "youtube/views/NXYoutubeControlller.h"

using youtubetest::ffprobe;
using youtubetest::mediaFolder;
using youtubetest::mediaURL;

namespace {

using RowHistory = std::vector<std::pair<int, std::string>>;  // a state and the row's words then

class WindowDownloads : public testing::Test {
protected:
    void SetUp() override {
        auto setting = DNSetting::shareSetting()->downloadSetting();
        setting->setFavFormat("mp4");
        setting->setFavResolution("120P");
        setting->setIsSpeedLimited(false);
        setting->setIsProxyEnabled(false);
        setting->setIsFinishedOpenTarget(true);
        // What the window asks the desktop to open is written down, not opened.
        platform::Workspace::shared().setLauncher(
            [this](const std::vector<std::string>& argv, platform::ExitHandler) {
                launched.push_back(argv);
                return true;
            });
        output = vantrel::testing::makeTempFolder("window-downloads");
        controller = NXYoutubeControlller::create();
        ASSERT_TRUE(controller);
        controller->setDestFolderPath(output);
        controller->window()->makeKeyAndOrderFront();
        kittest::pump();
    }
    void TearDown() override {
        if (controller) DNYoutubeDownloadManager::cancelAll();
        platform::Workspace::shared().setLauncher(platform::launchDetached);
    }

    // A click in the middle of a control of the window or of its sheet.
    void click(platform::Window& window, platform::View& control) {
        kittest::click(window, control.convertPointToView(control.bounds().center(), nullptr));
        kittest::pump();
    }
    bool runUntil(const std::function<bool()>& condition, double seconds = 60) {
        return platform::RunLoop::main().runUntil(condition, seconds);
    }

    // Adds a video through the address sheet; `choice` is the row of the choice list to click,
    // or -1 to keep the preferred one.
    DNYoutubeNodePtr addThroughSheet(const std::string& address, int choice = -1) {
        const std::size_t before = controller->youtubeTable->dataSource().size();
        click(*controller->window(), *controller->addButton);
        const auto sheet = controller->youtubeParseController();
        if (!sheet) return nullptr;
        sheet->youtubeURLAddress->setStringValue(address);
        sheet->controlTextDidChange(*sheet->youtubeURLAddress);
        click(*sheet->panel, *sheet->analyzeButton);
        if (!runUntil([&] { return sheet->isReady2ClickOK(); })) return nullptr;
        if (choice >= 0) {
            const auto row = sheet->videoList->convertPointToView(
                {60, DNYoutubeChoiceList::kRowHeight * (choice + 1.5)}, nullptr);
            kittest::click(*sheet->panel, row);
        }
        click(*sheet->panel, *sheet->okButton);
        if (!runUntil([&] { return controller->youtubeTable->dataSource().size() > before; }, 10)) return nullptr;
        return controller->youtubeTable->dataSource().back();
    }
    // Adds a video whose server misbehaves on purpose, as the sheet hands one over.
    DNYoutubeNodePtr addByHand(const std::string& title, const std::string& address) {
        auto segment = std::make_shared<DNYoutubeVideoSegment>();
        segment->setContainerFormat("mp4");
        segment->setResolution(120);
        segment->setVideoURLs({address});
        segment->setIsSelected(true);
        auto link = DNYoutubeLinkNode::linkNode();
        link->setTitle(title);
        link->setSourceURL(address);
        link->setVideosSegments({segment});
        controller->userHaveChoosedWhatHeWant({link, {}});
        return controller->youtubeTable->dataSource().back();
    }
    // Writes down each state the job's row goes through, with the words the row shows then.
    void followRow(const DNYoutubeNodePtr& job) {
        auto& history = histories[job.get()];
        const auto cell = controller->youtubeTable->cellOf(job);
        tokens.emplace_back(job, job->addObserver("state", [&history, raw = job.get(), cell](const std::string&) {
            if (history.empty() || history.back().first != raw->state())
                history.emplace_back(raw->state(), cell->stateField()->stringValue());
        }));
    }
    void skipWithRowButton(const DNYoutubeNodePtr& job) {
        const auto cell = controller->youtubeTable->cellOf(job);
        controller->youtubeTable->documentView()->scrollRectToVisible(cell->frame());
        click(*controller->window(), *cell->skipButton());
    }

    std::string output;
    std::shared_ptr<NXYoutubeControlller> controller;
    std::map<const DNYoutubeNode*, RowHistory> histories;
    std::vector<std::pair<DNYoutubeNodePtr, platform::ObserverToken>> tokens;
    std::vector<std::vector<std::string>> launched;
};

const RowHistory kFinishedRow{{1, "Wait for download"}, {2, "Wait for download"}, {3, "Finished"}};

TEST_F(WindowDownloads, ChosenQualitySkipsAndStopAllEndInTheRightFiles) {
    const std::string stalling = "clip.mp4?stall=40&seconds=20&key=window-";
    // The DASH video at 240 lines, though 120 is preferred: the sheet's second choice.
    const auto dash = addThroughSheet(mediaURL("dash/manifest.mpd"), 1);
    ASSERT_TRUE(dash);
    ASSERT_EQ(dash->selectedSgmt()->resolution(), 240);
    const auto running = addByHand("running", mediaURL(stalling + "skip"));
    const auto queued = addByHand("queued", mediaURL("clip.mp4?key=queued"));
    const auto direct = addThroughSheet(mediaURL("clip.mp4"));
    ASSERT_TRUE(direct);
    // The DASH job goes first, so the stalling one runs while the others wait behind it.
    for (const auto& job : {dash, running, queued, direct}) followRow(job);

    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(controller->isDownloadStarted());
    EXPECT_EQ(controller->downloadNowButton->customTitle(), "Stop All");
    ASSERT_TRUE(runUntil([&] { return running->downloadSize() > 0; })) << running->failureReason();
    skipWithRowButton(queued);
    skipWithRowButton(running);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }, 120));

    EXPECT_EQ(histories[dash.get()], kFinishedRow) << dash->failureReason();
    EXPECT_EQ(histories[direct.get()], kFinishedRow) << direct->failureReason();
    EXPECT_EQ(histories[running.get()],
              (RowHistory{{1, "Wait for download"}, {2, "Wait for download"}, {5, "Skipped"}}));
    // A job waits as ready until its turn comes.
    EXPECT_EQ(histories[queued.get()], (RowHistory{{5, "Skipped"}}));
    EXPECT_EQ(controller->downloadNowButton->customTitle(), "Download Now");

    // The DASH video: the chosen height, its picture and separate sound merged, two seconds.
    const std::string streams = ffprobe(dash->outputFile(), "stream=codec_name,codec_type,height");
    EXPECT_NE(streams.find("h264,video,240"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac,audio"), std::string::npos) << streams;
    EXPECT_NEAR(std::atof(ffprobe(dash->outputFile(), "format=duration").c_str()), 2.0, 0.3);
    // The direct one byte for byte; nothing else in the output folder.
    EXPECT_EQ(vantrel::testing::readFile(direct->outputFile()), vantrel::testing::readFile(mediaFolder() + "/clip.mp4"));
    auto files = platform::FileManager::contentsOfDirectory(output).value_or(std::vector<std::string>{});
    std::sort(files.begin(), files.end());
    auto expected = std::vector<std::string>{platform::FileManager::lastPathComponent(dash->outputFile()),
                                             platform::FileManager::lastPathComponent(direct->outputFile())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);

    // The next Download Now starts the skipped jobs again (they run before the new one, which
    // stalls). Stop All while a video downloads: its row is ready again, and the next Download Now
    // goes on from the bytes it had, to the whole file.
    const auto stopped = addByHand("stopped", mediaURL(stalling + "stop"));
    followRow(stopped);
    // Stopped once all that the server sends before it stalls has come, so that the resume
    // starts at a known byte.
    const auto cut = platform::FileManager::fileSize(mediaFolder() + "/clip.mp4").value_or(0) * 40 / 100;
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return stopped->downloadSize() >= std::int64_t(cut); })) << stopped->failureReason();
    EXPECT_EQ(controller->downloadNowButton->customTitle(), "Stop All");
    click(*controller->window(), *controller->downloadNowButton);
    EXPECT_EQ(stopped->state(), DNYoutubeJobReady);
    EXPECT_FALSE(DNYoutubeDownloadManager::isYoutubeDownloaderDownloading());
    EXPECT_EQ(controller->downloadNowButton->customTitle(), "Download Now");
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }, 60));
    EXPECT_EQ(histories[stopped.get()].at(2).first, DNYoutubeJobReady);
    EXPECT_EQ(histories[stopped.get()].back(), (std::pair<int, std::string>{3, "Finished"}));
    EXPECT_NE(youtubetest::server().get("/ranges").find("clip.mp4 " + std::to_string(cut)), std::string::npos)
        << youtubetest::server().get("/ranges");
    EXPECT_EQ(vantrel::testing::readFile(stopped->outputFile()), vantrel::testing::readFile(mediaFolder() + "/clip.mp4"));
    for (const auto& job : {running, queued}) {
        ASSERT_EQ(job->state(), DNYoutubeJobFinished) << job->failureReason();
        EXPECT_EQ(vantrel::testing::readFile(job->outputFile()),
                  vantrel::testing::readFile(mediaFolder() + "/clip.mp4"));
    }
    // A finished job is never downloaded again.
    EXPECT_EQ(histories[direct.get()], kFinishedRow);
    for (auto& [job, token] : tokens) job->removeObserver(token);
}

TEST_F(WindowDownloads, ASaveToFolderThatTakesNoFilesIsRefusedWhenChosenAndBeforeAnyDownload) {
    const auto readOnly =
        vantrel::testing::MountedFolder::readOnly(vantrel::testing::makeTempFolder("read-only"));
    if (!readOnly.whyNot().empty()) GTEST_SKIP() << "no read-only folder here: " << readOnly.whyNot();
    vantrel::testing::noteWeakerForm(readOnly.weakerForm());
    const auto setting = DNSetting::shareSetting()->downloadSetting();
    const std::string stored = setting->downloadTarget();
    platform::fakes::ScopedAlertPresenter alerts;
    platform::fakes::ScopedFilePanelPresenter panels;

    // Chosen with the window's button and with the options sheet's.
    panels->answers = {{true, {readOnly.path()}}, {true, {readOnly.path()}}};
    controller->browse2SelectDestFolder(nullptr);
    controller->userWantOptionSetting(nullptr);
    const auto options = controller->downloadOptionController();
    ASSERT_TRUE(options);
    options->brower2Selected(nullptr);
    EXPECT_EQ(controller->destFolderPath(), output);
    EXPECT_EQ(setting->downloadTarget(), stored);
    EXPECT_EQ(options->targetFolderField->stringValue(), stored);
    ASSERT_EQ(alerts->shown.size(), 2u);
    for (const auto& shown : alerts->shown)
        EXPECT_EQ(shown.messageText, "The output folder cannot be written to.");
    EXPECT_EQ(alerts->shown[0].sheetParent, controller->window().get());
    EXPECT_EQ(alerts->shown[1].sheetParent, options->optionPanel.get());
    controller->window()->endSheet(options->optionPanel.get());

    // A folder that went read-only after it was chosen: Download Now fetches nothing.
    const auto parts = [] {
        return platform::FileManager::contentsOfDirectory(DNYoutubeDownloadManager::defaultPartsFolder())
            .value_or(std::vector<std::string>{});
    };
    const auto partsBefore = parts();
    controller->setDestFolderPath(readOnly.path());
    const auto job = addByHand("read-only", mediaURL("clip.mp4?key=read-only"));
    click(*controller->window(), *controller->downloadNowButton);
    EXPECT_FALSE(controller->isDownloadStarted());
    EXPECT_FALSE(DNYoutubeDownloadManager::isYoutubeDownloaderDownloading());
    EXPECT_EQ(job->state(), DNYoutubeJobReady);
    ASSERT_EQ(alerts->shown.size(), 3u);
    EXPECT_EQ(alerts->shown[2].messageText, "The output folder cannot be written to.");
    EXPECT_EQ(alerts->shown[2].sheetParent, controller->window().get());
    EXPECT_EQ(parts(), partsBefore) << "parts were downloaded for a folder that takes no files";
}

// A job skipped before a start sits out the run of the others and starts with the next; one that
// is all there is to start starts at once.
TEST_F(WindowDownloads, AJobSkippedBeforeAStartSitsOutOneRun) {
    const auto lone = addByHand("lone", mediaURL("clip.mp4?key=lone-idle"));
    skipWithRowButton(lone);
    ASSERT_EQ(lone->state(), DNYoutubeJobSkipped);
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(controller->isDownloadStarted());
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    EXPECT_EQ(lone->state(), DNYoutubeJobFinished) << lone->failureReason();

    const auto skipped = addByHand("skipped", mediaURL("clip.mp4?key=skipped-idle"));
    const auto other = addByHand("other", mediaURL("clip.mp4?key=other-idle"));
    skipWithRowButton(skipped);
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    EXPECT_EQ(other->state(), DNYoutubeJobFinished) << other->failureReason();
    EXPECT_EQ(skipped->state(), DNYoutubeJobSkipped);
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    EXPECT_EQ(skipped->state(), DNYoutubeJobFinished) << skipped->failureReason();
}

// "Open the folder when all are done" opens the Save-to folder when a run has run empty with a
// download of its own finished; a run with the option off, one whose jobs all failed or were
// skipped, and one the user stopped after a download had finished open nothing.
TEST_F(WindowDownloads, TheSaveToFolderOpensOnceARunHasFinishedADownload) {
    const auto setting = DNSetting::shareSetting()->downloadSetting();
    auto start = [&] {
        click(*controller->window(), *controller->downloadNowButton);
        return controller->isDownloadStarted();
    };
    auto runToTheEnd = [&] { return start() && runUntil([&] { return !controller->isDownloadStarted(); }); };
    using Launches = std::vector<std::vector<std::string>>;

    setting->setIsFinishedOpenTarget(false);
    const auto earlier = addByHand("earlier", mediaURL("clip.mp4?key=open-earlier"));
    ASSERT_TRUE(runToTheEnd());
    ASSERT_EQ(earlier->state(), DNYoutubeJobFinished) << earlier->failureReason();
    EXPECT_EQ(launched, Launches{}) << "the option is off";

    // The job finished before stays in the list, but this run finishes nothing.
    setting->setIsFinishedOpenTarget(true);
    const auto failing = addByHand("failing", mediaURL("missing.mp4"));
    const auto skipped = addByHand("skipped", mediaURL("clip.mp4?stall=40&seconds=20&key=open-skipped"));
    ASSERT_TRUE(start());
    ASSERT_TRUE(runUntil([&] { return skipped->downloadSize() > 0; })) << skipped->failureReason();
    skipWithRowButton(skipped);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    ASSERT_EQ(failing->state(), DNYoutubeJobFailed);
    ASSERT_EQ(skipped->state(), DNYoutubeJobSkipped);
    EXPECT_EQ(launched, Launches{}) << "nothing finished in the run";

    // Both are tried again; the skipped one finishes before the stalling one, which Stop All ends.
    // With the shut-down option on as well, a stop by the user neither opens nor shuts down.
    setting->setIsFinishedShutdown(true);
    controller->extFuncCheckButton->setState(1);
    const auto stopped = addByHand("stopped", mediaURL("clip.mp4?stall=40&seconds=20&key=open-stopped"));
    ASSERT_TRUE(start());
    ASSERT_TRUE(runUntil([&] { return stopped->downloadSize() > 0; })) << stopped->failureReason();
    ASSERT_EQ(skipped->state(), DNYoutubeJobFinished) << skipped->failureReason();
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_FALSE(controller->isDownloadStarted());
    EXPECT_EQ(launched, Launches{}) << "the user stopped the run";

    // The stopped job goes on to its end while the failing one fails again: the folder opens once,
    // and the run that ended by itself shuts the computer down.
    ASSERT_TRUE(runToTheEnd());
    setting->setIsFinishedShutdown(false);
    controller->extFuncCheckButton->setState(0);
    ASSERT_EQ(stopped->state(), DNYoutubeJobFinished) << stopped->failureReason();
    ASSERT_EQ(failing->state(), DNYoutubeJobFailed);
    EXPECT_EQ(launched,
              (Launches{{"xdg-open", platform::fileURLForPath(output)}, {"systemctl", "poweroff"}}));
}

// Parts of a job belong to it: taking it out of the list with its remove button, with Clear All or
// by closing the window while it downloads deletes them; nothing of them is ever in the output folder.
TEST_F(WindowDownloads, PartsLeaveTheListWithTheirJobs) {
    platform::fakes::ScopedAlertPresenter alerts;
    DNSetting::shareSetting()->downloadSetting()->setDonotShowQuitWarningAgain(false);
    const std::string parts = DNYoutubeDownloadManager::defaultPartsFolder();
    auto keptParts = [&] {
        return platform::FileManager::contentsOfDirectory(parts).value_or(std::vector<std::string>{}).size();
    };
    auto addFailing = [&](const std::string& title) {
        const auto job = addByHand(title, mediaURL("clip.mp4?key=" + title));
        job->selectedSgmt()->setVideoURLs({mediaURL("clip.mp4?key=" + title), mediaURL("missing.mp4")});
        return job;
    };
    auto removeOne = [&](const DNYoutubeNodePtr& job) {
        const auto cell = controller->youtubeTable->cellOf(job);
        cell->onRemoveORSkiped(cell->removeButton().get());
    };
    const auto removed = addFailing("removed");
    const auto cleared = addFailing("cleared");
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    ASSERT_EQ(removed->state(), DNYoutubeJobFailed);
    ASSERT_EQ(cleared->state(), DNYoutubeJobFailed);
    ASSERT_GT(keptParts(), 0u);
    ASSERT_GT(removed->downloadSize(), 0);

    removeOne(removed);
    for (const auto& file : removed->partFiles())
        EXPECT_FALSE(platform::FileManager::fileExists(file)) << file;
    ASSERT_GT(keptParts(), 0u) << "the other job keeps its parts";
    controller->userWantCleanAll(nullptr);
    ASSERT_EQ(alerts->pendingSheetCount(), 1u);
    EXPECT_EQ(alerts->shown.back().style, platform::AlertStyle::Warning) << "a question, not an error";
    alerts->respondToSheet({0, false});
    EXPECT_EQ(keptParts(), 0u);

    // Closed while a download waits for its server: OK stops it, and its parts go too.
    const auto stalled = addByHand("stalled", mediaURL("clip.mp4?stall=40&seconds=20&key=closed"));
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return stalled->downloadSize() > 0; })) << stalled->failureReason();
    ASSERT_GT(keptParts(), 0u);
    EXPECT_FALSE(controller->windowShouldClose(*controller->window()));
    ASSERT_EQ(alerts->pendingSheetCount(), 1u);
    alerts->respondToSheet({0, false});
    EXPECT_EQ(keptParts(), 0u);
    EXPECT_EQ(platform::FileManager::contentsOfDirectory(output), std::vector<std::string>{});
}

// Closed while a download runs, and the question left up: once the download has finished under
// it, the question goes, and the window closes as a close with nothing running does, the video
// whole in the output folder. The question is taken down from outside its own code; run with
// freed memory filled (as app_e2e_online_video_close runs the program) a use of it after its
// deletion shows at once.
TEST_F(WindowDownloads, TheCloseQuestionGoesOnceNothingRunsAndTheWindowCloses) {
    DNSetting::shareSetting()->downloadSetting()->setDonotShowQuitWarningAgain(false);
    int closed = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        NXYoutubeWindowWillCloseNotification, nullptr, [&](const platform::Notification&) { ++closed; });
    const auto job = addByHand("slow", mediaURL("clip.mp4?stall=40&seconds=3&key=closed-under-question"));
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return job->downloadSize() > 0; })) << job->failureReason();

    ASSERT_FALSE(controller->windowShouldClose(*controller->window())) << "the download ended too soon";
    kittest::pump();
    QPointer<QMessageBox> question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_FALSE(question.isNull());
    EXPECT_EQ(question->informativeText(), "") << "a blank second line";
    ASSERT_TRUE(runUntil([&] { return job->state() == DNYoutubeJobFinished; })) << job->failureReason();
    ASSERT_TRUE(runUntil([&] { return closed == 1; }, 10)) << "the downloader stayed open";
    EXPECT_TRUE(question.isNull()) << "the question is still there";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(job->state(), DNYoutubeJobFinished) << "the close stopped nothing";
    EXPECT_TRUE(platform::FileManager::fileExists(job->outputFile())) << job->outputFile();
    platform::RunLoop::main().runFor(0.3);
    EXPECT_EQ(closed, 1);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
}

// The analysis guesses an HLS stream's size from the rates its playlist announces; the row's total
// follows the parts as they arrive, and the finished row is full and gives the file's own size.
TEST_F(WindowDownloads, HLSRowFollowsWhatArrivesAndEndsFullAtItsRealSize) {
    const auto hls = addThroughSheet(mediaURL("hls/master.m3u8"));
    ASSERT_TRUE(hls);
    const double guessed = hls->selectedSgmt()->videoSize();
    const auto cell = controller->youtubeTable->cellOf(hls);
    std::vector<std::string> counts;  // the row's "received/total Mb" at each arrival of bytes
    const auto token = hls->addObserver("downloadSize", [&](const std::string&) {
        if (hls->state() == DNYoutubeJobDownloading) counts.push_back(cell->stateField()->stringValue());
    });
    click(*controller->window(), *controller->downloadNowButton);
    ASSERT_TRUE(runUntil([&] { return !controller->isDownloadStarted(); }));
    hls->removeObserver(token);
    ASSERT_EQ(hls->state(), DNYoutubeJobFinished) << hls->failureReason();

    const double real = double(platform::FileManager::fileSize(hls->outputFile()).value_or(0));
    const double mb = 1048576.0;
    ASSERT_GT(std::abs(guessed - real), real * 0.5) << "the fixture's guess is meant to be far off";
    ASSERT_FALSE(counts.empty());
    const std::string last = counts.back();
    const double total = std::atof(last.substr(last.find('/') + 1).c_str());
    EXPECT_NEAR(total, real / mb, 0.01 + real / mb * 0.25) << last << " for a file of " << real << " bytes";

    EXPECT_DOUBLE_EQ(cell->progressbar()->progress(), 1.0);
    EXPECT_EQ(cell->progressbar()->percentNotice(), "100%");
    EXPECT_EQ(cell->stateField()->stringValue(), "Finished");
    EXPECT_DOUBLE_EQ(hls->selectedSgmt()->videoSize(), real);
    EXPECT_EQ(cell->videoInfo()->titleOfSelectedItem(), DNYoutubeCell::segmentTitle(*hls->selectedSgmt()));
}

}  // namespace
