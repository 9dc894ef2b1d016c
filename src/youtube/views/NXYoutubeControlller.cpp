/*
 * Runs the downloader's window: the job list, the run of downloads, the output folder, the sheets
 * and the question before closing. Starting a run offers the listed jobs to the download manager
 * and remembers those it accepts; notifications then report finished files and the end of the run.
 * A stop by the user and a queue that has run empty both pass through the same clean-up, which
 * also notes the skipped jobs for the next start. Callbacks that may come later hold the
 * controller weakly, so it can be destroyed while a sheet or a delayed call is pending.
 */
#include "youtube/views/NXYoutubeControlller.h"

#include <algorithm>

#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "Utilities/Utilities.h"
#include "controls/DNFolderAlerts.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/kit/Alert.h"
#include "platform/kit/Application.h"
#include "platform/kit/Button.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/SavePanel.h"
#include "platform/kit/TextField.h"
#include "platform/system/Workspace.h"
#include "youtube/DNYoutubeDownloadManager.h"
#include "youtube/DNYoutubeParser.h"
#include "youtube/views/DNYoutubeCell.h"
#include "youtube/views/NXButton.h"
#include "youtube/views/NXVideoDownloadOption.h"

using platform::localizedString;

namespace {

constexpr double kCloseDelay = 0.25;

std::shared_ptr<NXVideoDownloadSetting> downloadSetting() {
    return DNSetting::shareSetting()->downloadSetting();
}

}  // namespace

// Runs windowDidLoad here and not in the constructor, because weak_from_this gives an empty
// pointer until a shared_ptr owns the object. A failed load, or one that sets no window, returns
// null.
std::shared_ptr<NXYoutubeControlller> NXYoutubeControlller::create() {
    DNRegisterYoutubeNib();
    std::shared_ptr<NXYoutubeControlller> controller(new NXYoutubeControlller());
    if (!platform::Nib::loadNibNamed("NXYoutube", *controller) || !controller->window_) return nullptr;
    controller->windowDidLoad();
    return controller;
}

NXYoutubeControlller::~NXYoutubeControlller() {
    stopRefreshTimer();
    if (ovPlaybackControl_) {
        // The delegate is cleared before the players are ended, so that their end is not reported
        // to a controller that is being destroyed. The pointer is null when loading failed before
        // setUpPreview ran.
        ovPlaybackControl_->setDelegate(nullptr);
        ovPlaybackControl_->terminatePlayers();
    }
    for (auto token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void NXYoutubeControlller::windowDidLoad() {
    window_->setDelegate(weak_from_this());
    setDestFolderPath(downloadSetting()->downloadTarget());
    extFuncCheckButton->setState(downloadSetting()->isAdd2ListOrCopy2iTunes() ? 1 : 0);
    youtubeTable->setDelegate(weak_from_this());
    window_->setTitle(DNAppName() + localizedString(" - Online Video Downloader"));
    downloadNowButton->setTitle(localizedString("Download Now"));
    showCompanyLogo();
    // From here on the player exists; windowDidResize and windowWillClose use it without testing
    // for null.
    setUpPreview();

    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Not handed on to the main loop as the next one is: it would then run after stopQueue has
    // cleared stoppingQueue_, and a stop by the user could lead to the shutdown meant for a
    // finished run.
    observers_.push_back(center.addObserver(DNNotificationFinishedDownloadProcess, nullptr,
                                            [weak](const platform::Notification&) {
                                                if (auto self = weak.lock()) self->onDNNotificationFinishedDownloadProcess();
                                            }));
    observers_.push_back(center.addObserver(DNNotificationAYoutubeDownloadFinished, nullptr,
                                            [weak](const platform::Notification& notification) {
                                                // Handed to the main thread whatever thread posted it.
                                                platform::RunLoop::main().perform([weak, notification] {
                                                    if (auto self = weak.lock())
                                                        self->onDNNotificationAYoutubeDownloadFinished(notification);
                                                });
                                            }));

    // The daily test whether the analysis library is outdated. No source of newer libraries is set
    // up, so it asks no server and is quick enough to run here.
    if (DNYoutubeParser::needUpdateYoutubeDownloader()) {
        auto alert = platform::Alert::alertWithMessageText(
            localizedString("Video Analysis Outdated"), localizedString("OK"), "", "",
            localizedString("The video analysis of this program is outdated. Please update the program."));
        alert->beginSheetModalForWindow(window_.get(), [](platform::ModalResponse) {});
    }
}

// Downloads use destFolderPath_; the field only shows it. Nothing is stored in the settings here,
// so a caller with a newly chosen folder has to do that itself.
void NXYoutubeControlller::setDestFolderPath(const std::string& path) {
    destFolderPath_ = path;
    if (destFolderField) {
        destFolderField->setStringValue(path);
        destFolderField->setToolTip(path);
    }
}

void NXYoutubeControlller::showCompanyLogo() {
    logoView->setImage(platform::Image::imageNamed("our_company.png"));
}

// Gives the collected downloads only while the check box is on, and leaves out files that have
// since been moved or deleted.
std::vector<std::string> NXYoutubeControlller::fileListNeedToConvert() const {
    if (extFuncCheckButton->state() != 1) return {};
    std::vector<std::string> files;
    for (const auto& path : downloadedURLCache_)
        if (platform::FileManager::fileExists(path)) files.push_back(path);
    return files;
}

// ---- Adding jobs

void NXYoutubeControlller::userWantAddNew(platform::Control*) {
    // The sheet is built at first use and then kept. If building fails the pointer stays null, so
    // the next click tries again.
    if (!youtubeParseController_) {
        youtubeParseController_ = DNYoutubeParseSheet::create();
        if (!youtubeParseController_) return;
        youtubeParseController_->setDelegate(weak_from_this());
    }
    youtubeParseController_->displayPanelWithWindow(*window_);
}

// Adds the chosen video to the list. While the queue is downloading, the job joins that run at
// once; otherwise it waits for the next start.
void NXYoutubeControlller::userHaveChoosedWhatHeWant(const DNYoutubeParseChoice& choice) {
    if (!choice.linkNode) return;
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(choice.linkNode);
    youtubeTable->addYoutubeVideoWith(job, choice.cover);
    // The job is offered to the queue only if a download is going on, and enters jobsOfRun_ only
    // if accepted, so that the end of the run takes it into account.
    if (DNYoutubeDownloadManager::isYoutubeDownloaderDownloading() &&
        DNYoutubeDownloadManager::addYoutubeDownloadJob(job, destFolderPath_))
        jobsOfRun_.push_back(job);
    youtubeTable->reloadData();
}

// ---- Starting and stopping

void NXYoutubeControlller::setDownloadStarted(bool started) {
    // The flag and the title change together, so the button names what the next click does.
    isDownloadStarted_ = started;
    downloadNowButton->setTitle(localizedString(started ? "Stop All" : "Download Now"));
}

void NXYoutubeControlller::userStartDownload(platform::Control*) {
    const auto& jobs = youtubeTable->dataSource();
    if (jobs.empty()) return;
    // The same button starts and stops, so a click during a run ends here.
    if (isDownloadStarted_) {
        setDownloadStarted(false);
        userWantStopAll();
        return;
    }
    // Said before any byte comes, not once a whole download has nowhere to go.
    if (DNRefuseOutputFolderBeforeStart(destFolderPath_, window_.get())) return;
    // A start tries the failed jobs again, and those skipped in an earlier run; until then they
    // show what became of them. A start that would run nothing else starts every skipped job.
    for (const auto& job : jobs) {
        // Say A was skipped during the last run and B after it ended: only A is in
        // skippedInEndedRun_, so A becomes ready again while B stays skipped.
        const bool skippedBefore =
            job->state() == DNYoutubeJobSkipped &&
            std::find(skippedInEndedRun_.begin(), skippedInEndedRun_.end(), job) != skippedInEndedRun_.end();
        if (job->state() == DNYoutubeJobFailed || skippedBefore) job->setState(DNYoutubeJobReady);
    }
    // Emptied once used. An old entry would bring back a job that the user skips between two later
    // runs.
    skippedInEndedRun_.clear();
    // If B from that example is alone in the list, nothing is ready at this point, so B is started
    // after all.
    if (std::none_of(jobs.begin(), jobs.end(),
                     [](const auto& job) { return job->state() == DNYoutubeJobReady; }))
        for (const auto& job : jobs)
            if (job->state() == DNYoutubeJobSkipped) job->setState(DNYoutubeJobReady);
    jobsOfRun_.clear();
    // Each job in the list is offered, whatever its state; the manager's answer decides which
    // belong to the run.
    for (const auto& job : jobs)
        if (DNYoutubeDownloadManager::addYoutubeDownloadJob(job, destFolderPath_)) jobsOfRun_.push_back(job);
    // If the manager accepts none, the button keeps offering a start.
    if (!jobsOfRun_.empty()) setDownloadStarted(true);
}

// The queue is stopped first; runDidEnd then sets jobs still marked as waiting or downloading back
// to ready.
void NXYoutubeControlller::userWantStopAll() {
    stopQueue();
    runDidEnd();
}

void NXYoutubeControlller::stopQueue() {
    // The queue says it is empty when stopped too; a run the user ended opens no folder.
    jobsOfRun_.clear();
    // Covers a notification that arrives while cancelAll is still working.
    // onDNNotificationFinishedDownloadProcess reads the flag and then leaves out the shutdown.
    stoppingQueue_ = true;
    DNYoutubeDownloadManager::cancelAll();
    stoppingQueue_ = false;
}

void NXYoutubeControlller::runDidEnd() {
    // Nothing waits or runs any more. Finished, failed and skipped jobs keep showing what became
    // of them.
    for (const auto& job : youtubeTable->dataSource()) {
        if (job->state() == DNYoutubeJobWaiting || job->state() == DNYoutubeJobDownloading)
            job->setState(DNYoutubeJobReady);
        // A stop can come here twice, through the queue's notification and through
        // userWantStopAll. A job listed twice does no harm, since the list is only searched and
        // cleared.
        if (job->state() == DNYoutubeJobSkipped) skippedInEndedRun_.push_back(job);
    }
}

// Stops the queue before discarding, so that no waiting job is started while the others are being
// taken away. The table is emptied last because the loop walks through its jobs.
void NXYoutubeControlller::removeEveryJob() {
    stopQueue();
    for (const auto& job : youtubeTable->dataSource())
        DNYoutubeDownloadManager::discardYoutubeDownloadJob(job);
    youtubeTable->removeAllVideo();
}

void NXYoutubeControlller::onDNNotificationAYoutubeDownloadFinished(const platform::Notification& notification) {
    // The check box counts at the moment a download finishes; ticking it later does not add
    // earlier files.
    if (extFuncCheckButton->state() != 1) return;
    // any_cast on a pointer gives null for another type, so a notification without a string path
    // is ignored.
    if (const auto* path = std::any_cast<std::string>(&notification.object)) downloadedURLCache_.push_back(*path);
}

// Closes a run: resets the jobs and the button, asks for attention, then opens the folder or shuts
// down if the options say so. The withdrawal of the close question depends on runDidEnd having
// reset the jobs still marked as active.
void NXYoutubeControlller::onDNNotificationFinishedDownloadProcess() {
    runDidEnd();
    setDownloadStarted(false);
    platform::Application::shared().requestUserAttention(platform::Application::AttentionRequest::Informational);
    // Has to be worked out before jobsOfRun_ is cleared. After a stop the list is already empty,
    // so the result is false and no folder opens.
    const bool anyFinished =
        std::any_of(jobsOfRun_.begin(), jobsOfRun_.end(),
                    [](const DNYoutubeNodePtr& job) { return job->state() == DNYoutubeJobFinished; });
    jobsOfRun_.clear();
    if (anyFinished && downloadSetting()->isFinishedOpenTarget()) OpenDestFolder(nullptr);
    if (!stoppingQueue_) downloadFinishedAndDoExtFunc();
    // A question whether to stop the downloads no longer stands once none runs.
    withdrawCloseQuestionWhenNothingRuns();
}

void NXYoutubeControlller::downloadFinishedAndDoExtFunc() {
    // Needs both the window's check box and the option in the sheet; either one alone does
    // nothing.
    if (extFuncCheckButton->state() == 1 && downloadSetting()->isFinishedShutdown()) DNSystemShutDown();
}

// ---- Clearing

void NXYoutubeControlller::userWantCleanFinished(platform::Control*) {
    showCompanyLogo();
    youtubeTable->removeFinishedVideo();
    youtubeTable->reloadData();
    // Stops the preview whichever job it shows, even one that stays in the list.
    stopPreviewIfPlaying();
}

void NXYoutubeControlller::userWantCleanAll(platform::Control*) {
    if (youtubeTable->dataSource().empty()) return;
    auto alert = platform::Alert::alertWithMessageText(
        localizedString("Are you sure you want to remove all download jobs?"), localizedString("OK"),
        localizedString("Cancel"), "", localizedString("Downloads that have not finished are stopped."));
    // A question before a loss, as the close question is: nothing has gone wrong.
    alert->setAlertStyle(platform::AlertStyle::Warning);
    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    // Nothing is removed until the answer comes, and removal then works on the list as it stands
    // at that moment.
    alert->beginSheetModalForWindow(window_.get(), [weak](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::AlertDefaultReturn) return;
        // Jobs taken out of the list do not go on downloading where nobody sees them.
        self->removeEveryJob();
        self->youtubeTable->reloadData();
        self->showCompanyLogo();
        self->stopPreviewIfPlaying();
        // stopQueue does not touch the button, so it is set back here.
        self->setDownloadStarted(false);
    });
}

// ---- Options and the output folder

void NXYoutubeControlller::userWantOptionSetting(platform::Control*) {
    if (!downloadOptionController_) {
        downloadOptionController_ = NXVideoDownloadOption::create();
        if (!downloadOptionController_) return;
        std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
        // The sheet knows nothing of this window, so the folder is read back from the shared
        // settings when it ends. Setting the handler once is enough because the sheet is kept.
        downloadOptionController_->setDidEnd([weak] {
            if (auto self = weak.lock()) self->setDestFolderPath(downloadSetting()->downloadTarget());
        });
    }
    downloadOptionController_->displayPanelWithWindow(*window_);
}

void NXYoutubeControlller::browse2SelectDestFolder(platform::Control*) {
    auto panel = platform::OpenPanel::openPanel();
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setAllowsMultipleSelection(false);
    panel->setCanCreateDirectories(true);
    panel->setDirectory(destFolderPath_);
    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    panel->beginSheetModalForWindow(window_.get(), [weak, panel](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self || response != platform::ModalResponseOK || panel->path().empty()) return;
        // A refusal returns before the path is shown or stored, so the former folder stays in use.
        if (DNRefuseUnwritableOutputFolder(panel->path(), self->window_.get())) return;
        self->setDestFolderPath(panel->path());
        // Stored as well as shown, so the options sheet starts from the same folder.
        downloadSetting()->setDownloadTarget(panel->path());
    });
}

void NXYoutubeControlller::OpenDestFolder(platform::Control*) {
    if (!destFolderPath_.empty()) platform::Workspace::shared().openFile(destFolderPath_);
}

// ---- The rows

void NXYoutubeControlller::selectYoutubeNode(const DNYoutubeNodePtr& job) {
    const auto cell = youtubeTable->cellOf(job);
    // A job without a cell changes neither the selection nor the picture.
    if (!cell) return;
    cell->setIsSelected(true);
    const platform::Image cover = cell->thumbnailView()->image();
    // Without a valid cover the present picture stays. During a preview the logo view is hidden,
    // so a new cover appears only once the video has ended.
    if (cover.isValid()) logoView->setImage(cover);
    updatePlaybackControls();
}

void NXYoutubeControlller::removeYoutubeNode(const DNYoutubeNodePtr& job) {
    // A job taken out of the list does not download unseen, and its parts go with it.
    DNYoutubeDownloadManager::discardYoutubeDownloadJob(job);
    showCompanyLogo();
    // Unlike the two clean commands, this stops the preview only if it plays the removed job.
    if (job == playingJob_) stopPreviewIfPlaying();
    updatePlaybackControls();
}

void NXYoutubeControlller::skippedYoutubeNode(const DNYoutubeNodePtr& job) {
    // Only tells the manager; the job's state is not changed here.
    DNYoutubeDownloadManager::cancelYoutubeDownloadJob(job);
}

// ---- Closing

bool NXYoutubeControlller::isAllDownloadjobFinished() const {
    const auto& jobs = youtubeTable->dataSource();
    return std::none_of(jobs.begin(), jobs.end(), [](const DNYoutubeNodePtr& job) {
        return job->state() == DNYoutubeJobWaiting || job->state() == DNYoutubeJobDownloading;
    });
}

// Returning false keeps the window open while the question is shown; the question's handler later
// asks for the close again.
bool NXYoutubeControlller::windowShouldClose(platform::Window&) {
    if (closingConfirmed_ || isAllDownloadjobFinished() || downloadSetting()->donotShowQuitWarningAgain()) return true;
    alerUserDownloadNotFinished();
    return false;
}

void NXYoutubeControlller::alerUserDownloadNotFinished() {
    auto alert = platform::Alert::alertWithMessageText(
        localizedString("Downloads have not finished. Close the downloader and stop them?"),
        localizedString("OK"), localizedString("Cancel"), "", "");
    alert->setAlertStyle(platform::AlertStyle::Warning);
    alert->setShowsSuppressionButton(true);
    // Kept so that withdrawCloseQuestionWhenNothingRuns can end the question while it is still
    // open.
    closeQuestion_ = alert;
    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    alert->beginSheetModalForWindow(window_.get(), [weak, alert](platform::ModalResponse response) {
        auto self = weak.lock();
        if (!self) return;
        // Read before the reset below, since this one handler serves both the user's answer and a
        // withdrawn question. The reset lets a later question start afresh.
        const bool withdrawn = self->closeQuestionWithdrawn_;
        self->closeQuestion_.reset();
        self->closeQuestionWithdrawn_ = false;
        if (withdrawn) {
            // Nothing is left to stop: the close the user asked for goes on, as a close does
            // while nothing runs.
            self->closeAfterTheQuestion();
            return;
        }
        // Cancel also drops a ticked suppression box: the choice is stored only together with OK.
        if (response != platform::AlertDefaultReturn) return;
        if (alert->suppressionButton())
            downloadSetting()->setDonotShowQuitWarningAgain(alert->suppressionButton()->state() == 1);
        self->removeEveryJob();
        // Lets the coming close through windowShouldClose without a second question.
        self->closingConfirmed_ = true;
        self->closeAfterTheQuestion();
    });
}

void NXYoutubeControlller::withdrawCloseQuestionWhenNothingRuns() {
    // Does nothing without an open question, after an earlier withdrawal, or while a job still
    // waits or downloads.
    if (!closeQuestion_ || closeQuestionWithdrawn_ || !isAllDownloadjobFinished()) return;
    // Set first: the question's answer may come at any pass of the main loop from now on.
    closeQuestionWithdrawn_ = true;
    // If the sheet can no longer be ended, the mark is taken back, so that the handler treats what
    // comes as the user's own answer.
    if (!closeQuestion_->endSheet()) closeQuestionWithdrawn_ = false;  // the user's answer is on its way
}

// Asks for the close after a short wait instead of within the question's own handler. The close
// passes through windowShouldClose again, so after a withdrawn question, a job started in the
// meantime brings the question back.
void NXYoutubeControlller::closeAfterTheQuestion() {
    std::weak_ptr<NXYoutubeControlller> weak = weak_from_this();
    platform::RunLoop::main().performAfterDelay(kCloseDelay, [weak] {
        if (auto controller = weak.lock()) controller->window_->performClose();
    });
}

// Stores the check box, which windowDidLoad reads back, then stops the queue without discarding
// its jobs; removeEveryJob would do both.
void NXYoutubeControlller::windowWillClose(platform::Window&) {
    downloadSetting()->setIsAdd2ListOrCopy2iTunes(extFuncCheckButton->state() == 1);
    stopQueue();
    // The preview's player ends with the window.
    if (ovPlaybackControl_->status() != NXOVPlayerControl::Idle) ovPlaybackControl_->terminatePlayers();
    // Posted last, after the queue and the player have been told to stop.
    platform::NotificationCenter::defaultCenter().post(NXYoutubeWindowWillCloseNotification, this);
}
