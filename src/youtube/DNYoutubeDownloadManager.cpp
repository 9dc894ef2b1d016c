/*
 * Downloads videos one job at a time. A job is cut into steps, one request for each video part and
 * then for each audio part; after the last step a worker queue joins the parts, merges separate
 * audio and reports back to the main loop. A job that ends or is stopped leaves the queue, and the
 * next is scheduled unless everything was stopped. Records kept beside the part files let a cut
 * download continue. The current request and a turn number tell the running job's reports from
 * late ones.
 */
#include "youtube/DNYoutubeDownloadManager.h"

#include <unistd.h>

#include <algorithm>

#include "Utilities/DNLogger.h"
#include "Utilities/DNSetting.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "Utilities/Utilities.h"
#include "model/DNGeneralEngineMediaInfo.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StandardFolders.h"
#include "youtube/DNYoutubeDownloader.h"
#include "youtube/DNYoutubeKeptPart.h"
#include "youtube/DNYoutubeStreamFiles.h"
#include "youtube/NXStreamMergeOperation.h"

namespace {

// The pause between one job's end and the next job's start.
constexpr double kNextJobDelay = 0.1;

}  // namespace

// ---- The shared queue ----

std::shared_ptr<DNYoutubeDownloadManager> DNYoutubeDownloadManager::sharedManager() {
    // Made on first use and held by a shared pointer, which the weak_from_this and
    // shared_from_this calls below depend on.
    static auto manager = std::make_shared<DNYoutubeDownloadManager>();
    return manager;
}

bool DNYoutubeDownloadManager::addYoutubeDownloadJob(const DNYoutubeNodePtr& job,
                                                     const std::string& outputDir) {
    return sharedManager()->addJob(job, outputDir);
}

bool DNYoutubeDownloadManager::isYoutubeDownloaderDownloading() {
    return sharedManager()->isDownloading();
}

void DNYoutubeDownloadManager::cancelAll() {
    sharedManager()->stopAllDownload();
}

void DNYoutubeDownloadManager::cancelYoutubeDownloadJob(const DNYoutubeNodePtr& job) {
    sharedManager()->stopDownload(job);
}

void DNYoutubeDownloadManager::discardYoutubeDownloadJob(const DNYoutubeNodePtr& job) {
    sharedManager()->discardJob(job);
}

std::string DNYoutubeDownloadManager::defaultPartsFolder() {
    return platform::StandardFolders::cacheHome() + "/Quillora/Vantrel/Partial Downloads";
}

// ---- Accepting, starting and ending jobs ----

DNYoutubeDownloadManager::DNYoutubeDownloadManager(std::shared_ptr<NXVideoDownloadSetting> setting,
                                                   std::string partsFolder)
    : setting_(std::move(setting)),
      partsFolder_(partsFolder.empty() ? defaultPartsFolder() : std::move(partsFolder)),
      outputDir_(platform::StandardFolders::downloadsFolder()) {}

DNYoutubeDownloadManager::~DNYoutubeDownloadManager() {
    // The request is detached before the queue goes. A join on the worker needs no such step,
    // since its report comes back through a weak pointer.
    if (currentRequest_) currentRequest_->clearDelegatesAndCancel();
}

std::shared_ptr<NXVideoDownloadSetting> DNYoutubeDownloadManager::setting() const {
    // A setting handed to the constructor wins over the shared one. startStep asks anew for each
    // request, so the choice is not fixed when a job starts.
    return setting_ ? setting_ : DNSetting::shareSetting()->downloadSetting();
}

// Accepts a job in the ready state that is not queued yet. A failed or skipped job has to be made
// ready again before it can come back.
bool DNYoutubeDownloadManager::addJob(const DNYoutubeNodePtr& job, const std::string& outputDir) {
    if (!job || job->state() != DNYoutubeJobReady) return false;
    if (std::find(downloadJobs_.begin(), downloadJobs_.end(), job) != downloadJobs_.end()) return false;
    outputDir_ = outputDir;
    job->setFailureReason("");
    // The job stays in this list while it runs and leaves it when it ends or is stopped, so the
    // running job is the front entry.
    downloadJobs_.push_back(job);
    startDownload();
    return true;
}

int DNYoutubeDownloadManager::addJobs(const std::vector<DNYoutubeNodePtr>& jobs,
                                      const std::string& outputDir) {
    int accepted = 0;
    // A refused job is not counted and does not end the loop: three jobs, one of them queued
    // already, give 2.
    for (const auto& job : jobs) accepted += addJob(job, outputDir) ? 1 : 0;
    return accepted;
}

void DNYoutubeDownloadManager::startDownload() {
    // The flag stays set in the pause between two jobs as well; a job added then simply waits in
    // the list for its turn.
    if (isDownloading_) return;
    isDownloading_ = true;
    // The first job starts as soon as the caller is done adding jobs.
    scheduleNext(0);
}

// Called after a job has left the queue, even when none remains: the pass it schedules is the one
// that clears isDownloading_ and posts the end of the run.
void DNYoutubeDownloadManager::downloadNext() {
    // A queue that has run empty says so at once; the next job waits a moment.
    scheduleNext(downloadJobs_.empty() ? 0 : kNextJobDelay);
}

void DNYoutubeDownloadManager::scheduleNext(double delay) {
    // One hand-over at a time: however many reports ask for the next job, one starts.
    if (nextScheduled_) return;
    // A hand-over already pending keeps its own delay. If everything is stopped during the 0.1
    // second pause and a job is added at once, the pending timer starts that job and no second one
    // is set.
    nextScheduled_ = true;
    std::weak_ptr<DNYoutubeDownloadManager> weak = weak_from_this();
    // The timer holds a weak pointer, so it neither keeps the queue alive nor calls into one that
    // is gone.
    platform::RunLoop::main().performAfterDelay(delay, [weak] {
        if (auto self = weak.lock()) self->startDownloadThread_private();
    });
}

void DNYoutubeDownloadManager::startDownloadThread_private() {
    nextScheduled_ = false;
    // stopAllDownload does not take back a pending hand-over; it clears isDownloading_, and the
    // late call ends here.
    if (!isDownloading_ || runningJob_) return;
    if (downloadJobs_.empty()) {
        // Cleared before the notification, so that an observer adding a job from inside it starts
        // a new run.
        isDownloading_ = false;
        postDownloadFinishedNotification();
        return;
    }
    // A pointer of its own, not a reference into the list: failJob erases the list's entry while
    // the job is still in use.
    const DNYoutubeNodePtr job = downloadJobs_.front();
    runningJob_ = job;
    // Gives this start its own number, which finishStreams hands to the worker and jobDidEnd
    // compares.
    ++turn_;
    job->setDownloadSize(0);
    wholeBytes_ = stepBytes_ = 0;
    std::string reason;
    // A job that cannot be set up fails before any request exists; failJob then schedules the next
    // one, so it does not hold up the queue.
    if (!setUpJob(job, &reason)) {
        failJob(job, reason);
        return;
    }
    // Set before startStep, which may fail the job at once: the failed state must be the last one
    // written. The job stays in this state until its first request reports that it started.
    job->setState(DNYoutubeJobWaiting);
    startStep();
}

// Turns the selected choice into output paths and an ordered list of steps. The checks that can
// fail come before steps_ is touched, so on false the reason is filled in and the old steps are
// still there.
bool DNYoutubeDownloadManager::setUpJob(const DNYoutubeNodePtr& job, std::string* reason) {
    const auto segment = job->selectedSgmt();
    if (!segment || segment->videoURLs().empty()) {
        *reason = "No choice of the video is selected.";
        return false;
    }
    if (!platform::FileManager::isDirectory(outputDir_) &&
        !platform::FileManager::createDirectory(outputDir_)) {
        *reason = "The folder " + outputDir_ + " cannot be made.";
        return false;
    }
    if (!platform::FileManager::isDirectory(partsFolder_) &&
        !platform::FileManager::createDirectory(partsFolder_)) {
        *reason = "The folder " + partsFolder_ + " cannot be made.";
        return false;
    }
    const std::string container = job->containerName();
    const auto link = job->youtubeLink();
    job->setOutputFile(DNUniqueFilePath(outputDir_, job->fileBase() + "." + container));
    // Emptied first, so that names from an earlier try do not remain when the video has no
    // separate audio. With separate audio these two files receive the joined streams and feed the
    // merge.
    job->setTempVideoFile("");
    job->setTempAudioFile("");
    if (!link->biggestSizeOfAudioStream().empty()) {
        job->setTempVideoFile(DNUniqueFilePath(outputDir_, job->fileBase() + "[VideoStream]." + container));
        job->setTempAudioFile(DNUniqueFilePath(outputDir_, job->fileBase() + "[AudioStream].data"));
    }
    steps_.clear();
    stepIndex_ = 0;
    audioTally_ = {};
    videoTally_ = {};
    audioTally_.guessedBytes = link->biggestSizeOfAudioStream().empty() ? 0 : link->audioStreamSize();
    // The choice's size covers both streams: 50,000,000 bytes with 8,000,000 of audio leave
    // 42,000,000 for the video. An audio guess above the whole gives 0, not a negative size.
    videoTally_.guessedBytes = std::max(0.0, segment->videoSize() - audioTally_.guessedBytes);
    auto addSteps = [&](const std::vector<std::string>& addresses, bool audio) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            Step step;
            step.address = addresses[i];
            step.audio = audio;
            step.index = int(i);
            // Video parts are numbered from 1, so index 0 asks for fileBase(1). Audio parts share
            // one base name, and the address is the one argument that differs between them.
            const std::string base = audio ? job->fileBase() : job->fileBase(int(i) + 1);
            step.partialFile = DNYoutubeNode::partialFilePath(
                partsFolder_, base, audio ? "[AudioStream]" : container, step.address);
            // Three files share one stem: the bytes still arriving, the finished part (.part) and
            // the record of the content they came from (.content).
            const std::string stem = platform::FileManager::deletingPathExtension(step.partialFile);
            step.doneFile = stem + ".part";
            step.recordFile = stem + ".content";
            // Registered before a byte is fetched, so that deleting or discarding also covers
            // steps that have not run yet.
            for (const auto* file : {&step.partialFile, &step.doneFile, &step.recordFile})
                job->addPartFile(*file);
            steps_.push_back(std::move(step));
        }
    };
    // The order matters: stepIndex_ walks it, and finishStreams joins the parts of each stream in
    // the same order.
    addSteps(segment->videoURLs(), false);
    addSteps(link->biggestSizeOfAudioStream(), true);
    videoTally_.parts = double(segment->videoURLs().size());
    audioTally_.parts = double(link->biggestSizeOfAudioStream().size());
    return true;
}

// Sends the request for the current step. stepIndex_ must be in range: setUpJob leaves at least
// one step, and requestDidFinished checks the index before it comes here.
void DNYoutubeDownloadManager::startStep() {
    Step& step = steps_[stepIndex_];
    const auto url = platform::net::URL::URLWithString(step.address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https")) {
        failJob(runningJob_, "The address " + step.address + " cannot be downloaded.");
        return;
    }
    // A part that an earlier try got whole is confirmed as a cut one is continued: by asking for
    // what follows it, if the content is still the same. The answer then carries no bytes.
    if (platform::FileManager::fileExists(step.doneFile))
        ::rename(step.doneFile.c_str(), step.partialFile.c_str());
    std::optional<std::string> ifRange;
    // Kept bytes are of use only with a record that yields an If-Range value. Without one the
    // server cannot be asked whether its content is still the same, so bytes and record are
    // dropped and the part starts from zero.
    if (platform::FileManager::fileExists(step.partialFile)) {
        const auto kept = DNYoutubeKeptPart::read(step.recordFile);
        if (kept) ifRange = kept->ifRangeValue();
        if (!ifRange) {
            platform::FileManager::removeItem(step.partialFile);
            platform::FileManager::removeItem(step.recordFile);
        }
    }
    // Remembered for the answer: a 416 to a continued part can mean that it is whole or that it is
    // outdated, while to a fresh request it is a plain failure.
    step.resumed = ifRange.has_value();
    stepBytes_ = 0;
    NXHTTPRequestPtr request;
    if (step.audio) {
        auto audio = NXHTTPRequest::requestWithURL<NXYoutubeAudioDownloader>(*url);
        audio->setYoutubeNode(runningJob_);
        request = audio;
    } else {
        auto video = NXHTTPRequest::requestWithURL<DNYoutubeDownloader>(*url);
        video->setYoutubeNode(runningJob_);
        video->setVideoURLIndex(step.index);
        request = video;
    }
    // A server that honours this sends just the rest (206) while its content is unchanged, and the
    // whole body (200) once it has changed.
    if (ifRange) request->addRequestHeader("If-Range", *ifRange);
    // Two paths keep a cut part apart from a whole one: keptBytes measures the partial file,
    // stepDone the finished one.
    request->setDownloadDestinationPath(step.doneFile);
    request->setTemporaryFileDownloadPath(step.partialFile);
    request->setAllowResumeForFileDownloads(true);
    request->setShowAccurateProgress(true);
    request->setDelegate(shared_from_this());
    request->setQueue(shared_from_this());
    // These three names must match the strings compared in respondsToSelector and requestSelector;
    // a name changed in one place alone is no longer dispatched.
    request->setDidStartSelector("requestDidStart:");
    request->setDidFinishSelector("requestDidFinished:");
    request->setDidFailSelector("requestDidFailed:");
    DNYoutubeApplyDownloadSetting(*request, *setting());
    // Set before the start, because reports from a request other than currentRequest_ are dropped.
    currentRequest_ = request;
    request->startAsynchronous();
}

// ---- Reports of the requests (main thread) ----

bool DNYoutubeDownloadManager::respondsToSelector(const NXSelector& selector) const {
    // The last two selectors are announced here, but requestSelector does not dispatch them; bytes
    // and headers have report methods of their own below.
    return selector == "requestDidStart:" || selector == "requestDidFinished:" ||
           selector == "requestDidFailed:" || selector == "request:didReceiveBytes:" ||
           selector == "request:didReceiveResponseHeaders:";
}

void DNYoutubeDownloadManager::requestSelector(const NXSelector& selector, const NXHTTPRequestPtr& request) {
    if (!request || request != currentRequest_) return;  // a skipped or stopped job's late report
    if (selector == "requestDidStart:")
        requestDidStart(request);
    else if (selector == "requestDidFinished:")
        requestDidFinished(request);
    else if (selector == "requestDidFailed:")
        requestDidFailed(request);
}

void DNYoutubeDownloadManager::requestDidReceiveBytes(const NXHTTPRequestPtr& request, std::int64_t bytes) {
    if (request != currentRequest_ || !runningJob_) return;
    // The argument is an increment, not a total: with 3,000 bytes in finished parts and 500 in
    // this one, a report of 200 shows 3,700.
    stepBytes_ += bytes;
    runningJob_->setDownloadSize(wholeBytes_ + stepBytes_);
}

void DNYoutubeDownloadManager::requestDidReceiveResponseHeaders(
    const NXSelector&, const NXHTTPRequestPtr& request, const platform::net::HTTPHeaderDictionary& headers) {
    if (request != currentRequest_ || !runningJob_) return;
    // Written as soon as the bytes begin, so that a cut here can be continued later.
    recordContent(steps_[stepIndex_], request->responseStatusCode(), headers);
}

void DNYoutubeDownloadManager::recordContent(const Step& step, int status,
                                             const platform::net::HTTPHeaderDictionary& headers) {
    // Only a whole body starts the bytes afresh; a part or a refusal is judged against the record.
    if (status != 200) return;
    const auto content = DNYoutubeKeptPart::fromResponse(status, headers);
    // New bytes under an old record could be taken for the old content: no record is better.
    if (!content.ifRangeValue() || !content.write(step.recordFile))
        platform::FileManager::removeItem(step.recordFile);
}

// The job's bytes on disk: the finished parts plus the current partial file, which counts 0 when
// it is missing. Once the last step is done the index is past the end, and the finished parts are
// the whole answer.
std::int64_t DNYoutubeDownloadManager::keptBytes() const {
    if (stepIndex_ >= steps_.size()) return wholeBytes_;
    return wholeBytes_ +
           std::int64_t(platform::FileManager::fileSize(steps_[stepIndex_].partialFile).value_or(0));
}

// Fetches the current step from its first byte. With the three files gone, startStep sends no
// If-Range and leaves resumed false, so a 416 to the new request fails the job instead of leading
// back here.
void DNYoutubeDownloadManager::restartStepWithoutKeptBytes() {
    Step& step = steps_[stepIndex_];
    DNLog("the kept part of %s is not the server's content now: fetched again", step.address.c_str());
    if (currentRequest_) currentRequest_->clearDelegatesAndCancel();
    currentRequest_.reset();
    for (const auto* file : {&step.partialFile, &step.doneFile, &step.recordFile})
        platform::FileManager::removeItem(*file);
    // Back to the finished parts alone, since the bytes just removed no longer count.
    runningJob_->setDownloadSize(wholeBytes_);
    startStep();
}

void DNYoutubeDownloadManager::requestDidStart(const NXHTTPRequestPtr&) {
    runningJob_->setState(DNYoutubeJobDownloading);
}

// Judges the answer in order: the status, the file on disk, and for a continued part whether the
// content is still the recorded one. Only then is the step counted, and the next step or the
// joining begins.
void DNYoutubeDownloadManager::requestDidFinished(const NXHTTPRequestPtr& request) {
    const int status = request->responseStatusCode();
    const Step& step = steps_[stepIndex_];
    // The client finishes a 416 only for a kept part that is the whole content.
    const bool keptWhole = status == 416 && step.resumed;
    if ((status < 200 || status > 299) && !keptWhole) {
        failJob(runningJob_, "The server answered " + std::to_string(status) + " for " + step.address + ".");
        return;
    }
    if (!platform::FileManager::fileExists(step.doneFile)) {
        failJob(runningJob_, "The download of " + step.address + " left no file.");
        return;
    }
    const auto headers = request->responseHeaders().value_or(platform::net::HTTPHeaderDictionary{});
    if (status == 206 || keptWhole) {
        // A server that ignores If-Range would join kept bytes of one content to another's.
        const auto kept = DNYoutubeKeptPart::read(step.recordFile);
        if (!kept || !kept->describesSameContentAs(DNYoutubeKeptPart::fromResponse(status, headers))) {
            restartStepWithoutKeptBytes();
            return;
        }
    }
    // For a 200 this leaves a record beside the finished part. If the job is cut in a later step,
    // the next start can confirm this part instead of fetching it again.
    recordContent(step, status, headers);
    // Let go before the next step sets its own request; a further report from this one no longer
    // matches and is dropped.
    currentRequest_.reset();
    stepDone();
    if (stepIndex_ < steps_.size()) {
        startStep();
        return;
    }
    finishStreams();
}

void DNYoutubeDownloadManager::stepDone() {
    // The reference is bound before the index moves on, so it still names the finished step.
    const Step& step = steps_[stepIndex_++];
    // The size comes from the file, not from the reported bytes, so a continued part counts in
    // full. stepBytes_ then returns to 0, or the part would be counted twice.
    const auto size = platform::FileManager::fileSize(step.doneFile).value_or(0);
    StreamTally& tally = step.audio ? audioTally_ : videoTally_;
    tally.wholeParts += 1;
    tally.wholeBytes += double(size);
    wholeBytes_ += std::int64_t(size);
    stepBytes_ = 0;
    reviseEstimate();
}

void DNYoutubeDownloadManager::reviseEstimate() {
    // The analysis guesses a segmented stream's size from its announced rate; the parts received
    // tell better.
    double estimate = 0;
    // A stream without parts adds nothing, so a video without separate audio is estimated from its
    // video parts alone.
    for (const StreamTally* tally : {&videoTally_, &audioTally_})
        if (tally->parts > 0) estimate += tally->estimate();
    if (const auto segment = runningJob_->selectedSgmt()) segment->setVideoSize(estimate);
    runningJob_->setDownloadSize(wholeBytes_ + stepBytes_);  // the row follows the new total
}

void DNYoutubeDownloadManager::requestDidFailed(const NXHTTPRequestPtr& request) {
    const Step& step = steps_[stepIndex_];
    const int status = request->responseStatusCode();
    // Kept bytes past the end of what the server has now are not a part of it.
    if (status == 416 && step.resumed) {
        restartStepWithoutKeptBytes();
        return;
    }
    // A whole-body answer that was cut short still gets its record, which lets the next start
    // continue from the bytes on disk. Other statuses leave the record as it is.
    if (const auto headers = request->responseHeaders()) recordContent(step, status, *headers);
    const auto error = request->error();
    const std::string reason = error ? error->localizedDescription() : "unknown failure";
    // What arrived stays for the next start, and the row shows it.
    runningJob_->setDownloadSize(keptBytes());
    failJob(runningJob_, "The download of " + step.address + " failed: " + reason);
}

// ---- Joining and merging (the queue's thread), and the end of a job ----

void DNYoutubeDownloadManager::finishStreams() {
    std::vector<std::string> videoParts, audioParts;
    for (const Step& step : steps_) (step.audio ? audioParts : videoParts).push_back(step.doneFile);
    const DNYoutubeNodePtr job = runningJob_;
    const std::string output = job->outputFile();
    const std::string tempVideo = job->tempVideoFile();
    const std::string tempAudio = job->tempAudioFile();
    const std::uint64_t turn = turn_;
    std::weak_ptr<DNYoutubeDownloadManager> weak = weak_from_this();
    // The closure copies the paths, the job pointer and the turn. It must not read steps_ or
    // runningJob_, which the main thread may change while the worker runs.
    operationQueue_.addOperation([=] {
        std::string failure;
        // Without separate audio the parts are joined straight into the output. Otherwise each
        // stream is joined into its temporary file and the two are merged; the first failure ends
        // the chain.
        if (audioParts.empty()) {
            if (auto error = DNYoutubeJoinStreamParts(videoParts, output)) failure = *error;
        } else if (auto error = DNYoutubeJoinStreamParts(videoParts, tempVideo)) {
            failure = *error;
        } else if (auto audioError = DNYoutubeJoinStreamParts(audioParts, tempAudio)) {
            failure = *audioError;
        } else {
            NXStreamMergeOperation merge;
            merge.setVideoStreamFile(tempVideo);
            merge.setAudioStreamFile(tempAudio);
            merge.setDestFile(output);
            if (!merge.start()) failure = merge.failureReason();
        }
        if (failure.empty()) {
            // A server may answer with anything: only a file that reads as media is a video.
            const auto counts = DNGeneralEngineMediaInfo::shared().streamCounts(output);
            // A score of 25 is refused and 26 passes. A file that is refused is deleted, and the
            // job fails with the reason below.
            constexpr int kSureOfTheContainer = 26;
            if (!counts || counts->videoStreams + counts->audioStreams == 0 ||
                counts->probeScore < kSureOfTheContainer) {
                ::unlink(output.c_str());
                failure = "The downloaded file " + platform::FileManager::lastPathComponent(output) +
                          " cannot be read as media.";
            }
        }
        // Job states, the queue and the notifications belong to the main thread, so the result is
        // carried there together with the turn it was made for.
        platform::RunLoop::main().perform([weak, turn, job, failure] {
            if (auto self = weak.lock()) self->jobDidEnd(turn, job, failure);
        });
    });
}

void DNYoutubeDownloadManager::jobDidEnd(std::uint64_t turn, const DNYoutubeNodePtr& job,
                                         const std::string& failure) {
    // The job alone would not do, as the same one may be running again: started as turn 4, stopped
    // (5) and started anew (6), its first join still reports 4.
    const bool stale = turn != turn_ || job != runningJob_;
    if (stale) {
        // Stopped while its streams were being joined: the file is whole all the same, and a
        // later start must not download it a second time (if it was queued again and has not
        // started yet, it leaves the queue). A skipped job stays skipped.
        if (failure.empty() && job != runningJob_ && job->state() == DNYoutubeJobReady) {
            removeJob(job);
            deletePartFiles(job);
            announceFinished(job);
        }
        // The queue is not moved on for a stale report; the stop that raised the turn has already
        // seen to that.
        return;
    }
    if (!failure.empty()) {
        failJob(job, failure);
        return;
    }
    // The job leaves the queue and the running slot before it is announced, so an observer no
    // longer finds it there. Its parts can go because the output has been checked by now.
    removeJob(job);
    runningJob_.reset();
    deletePartFiles(job);
    announceFinished(job);
    downloadNext();
}

void DNYoutubeDownloadManager::announceFinished(const DNYoutubeNodePtr& job) {
    const auto size = std::int64_t(platform::FileManager::fileSize(job->outputFile()).value_or(0));
    // The size of what was made replaces every guess, before the row hears of the bytes.
    if (const auto segment = job->selectedSgmt()) segment->setVideoSize(double(size));
    job->setDownloadSize(size);
    // Size and state are final before the post, so an observer that looks up the job finds it
    // finished.
    job->setState(DNYoutubeJobFinished);
    platform::NotificationCenter::defaultCenter().post(DNNotificationAYoutubeDownloadFinished, nullptr,
                                                       job->outputFile());
}

// The shared end of a failing job, with or without a request under way. The part files stay,
// unlike after a success, so that a new try can continue from them.
void DNYoutubeDownloadManager::failJob(const DNYoutubeNodePtr& job, const std::string& reason) {
    DNLog("download of \"%s\" failed: %s", job->youtubeLink() ? job->youtubeLink()->title().c_str() : "",
          reason.c_str());
    if (currentRequest_) currentRequest_->clearDelegatesAndCancel();
    currentRequest_.reset();
    job->setFailureReason(reason);
    job->setState(DNYoutubeJobFailed);
    removeJob(job);
    // Several callers pass runningJob_ itself by reference, so this reset empties job as well. It
    // has to stay after the last use of job.
    if (job == runningJob_) runningJob_.reset();
    downloadNext();
}

void DNYoutubeDownloadManager::removeJob(const DNYoutubeNodePtr& job) {
    // A job that is not in the list leaves it unchanged, so callers need not check first.
    downloadJobs_.erase(std::remove(downloadJobs_.begin(), downloadJobs_.end(), job), downloadJobs_.end());
}

// Marks a job as skipped and takes it out of the queue; its part files stay. Stopping the running
// job also cancels its request and schedules the next one, while a finished job keeps its state.
void DNYoutubeDownloadManager::stopDownload(const DNYoutubeNodePtr& job) {
    if (!job) return;
    if (job == runningJob_) {
        if (currentRequest_) currentRequest_->clearDelegatesAndCancel();
        currentRequest_.reset();
        runningJob_.reset();
        ++turn_;  // a join or merge still running is no longer waited for
        job->setState(DNYoutubeJobSkipped);
        removeJob(job);
        downloadNext();
        return;
    }
    if (job->state() == DNYoutubeJobFinished) return;
    job->setState(DNYoutubeJobSkipped);
    removeJob(job);
}

void DNYoutubeDownloadManager::stopAllDownload() {
    // Ready, not skipped, so that addJob takes these jobs again. The running job is still in the
    // list and is reset with the others.
    for (const auto& job : downloadJobs_) job->setState(DNYoutubeJobReady);
    downloadJobs_.clear();
    if (currentRequest_) currentRequest_->clearDelegatesAndCancel();
    currentRequest_.reset();
    runningJob_.reset();
    ++turn_;
    // Read before it is cleared, so that a stop while nothing runs posts no notification.
    const bool wasDownloading = isDownloading_;
    isDownloading_ = false;
    if (wasDownloading) postDownloadFinishedNotification();
}

void DNYoutubeDownloadManager::discardJob(const DNYoutubeNodePtr& job) {
    if (!job) return;
    // A job that is neither running nor queued does not go through stopDownload, which would
    // change its state to skipped.
    if (job == runningJob_ ||
        std::find(downloadJobs_.begin(), downloadJobs_.end(), job) != downloadJobs_.end())
        stopDownload(job);
    // Another job of the same video may be downloading into the same parts right now.
    const auto inUse = runningJob_ ? runningJob_->partFiles() : std::vector<std::string>{};
    for (const auto& file : job->partFiles())
        if (std::find(inUse.begin(), inUse.end(), file) == inUse.end())
            platform::FileManager::removeItem(file);
    job->forgetPartFiles();
}

void DNYoutubeDownloadManager::deletePartFiles(const DNYoutubeNodePtr& job) {
    // The list is walked before it is forgotten, since the job's own list is what names the files
    // to delete.
    for (const auto& file : job->partFiles()) platform::FileManager::removeItem(file);
    job->forgetPartFiles();
}

void DNYoutubeDownloadManager::postDownloadFinishedNotification() {
    platform::NotificationCenter::defaultCenter().post(DNNotificationFinishedDownloadProcess);
}
