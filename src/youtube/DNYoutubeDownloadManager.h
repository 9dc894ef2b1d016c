// DNYoutubeDownloadManager: the download queue. It takes jobs (state ready) and downloads them one
// after another into the output folder given with the last job added: the picture stream's parts
// in order, then the separate sound's parts, each resuming what an earlier try (even one of an
// earlier run of the program) left in the Downloads folder; then the parts are joined and the
// sound merged in, on the queue's own thread, and the job ends as one file. It keeps each job's
// state, byte count and failure reason up to date for the rows, and posts a notification for every
// finished file and one when it has run out of jobs.
//
// Threads: everything but the joining and merging runs on the main thread, and the class is used
// from the main thread only. Reports of a request the queue no longer waits for (a skipped or
// stopped job's) are ignored, so a job never runs twice and two never run at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "http/NXHTTPRequest.h"
#include "platform/foundation/OperationQueue.h"
#include "youtube/DNYoutubeNode.h"

class NXVideoDownloadSetting;

inline constexpr const char* DNNotificationAYoutubeDownloadFinished =
    "DNNotificationAYoutubeDownloadFinished";
inline constexpr const char* DNNotificationFinishedDownloadProcess = "DNNotificationFinishedDownloadProcess";

class DNYoutubeDownloadManager : public NXHTTPRequestDelegate,
                                 public NXHTTPProgressDelegate,
                                 public std::enable_shared_from_this<DNYoutubeDownloadManager> {
public:
    // The process's queue, made on first use, with the user's settings and Downloads folder.
    static std::shared_ptr<DNYoutubeDownloadManager> sharedManager();
    static bool addYoutubeDownloadJob(const DNYoutubeNodePtr& job, const std::string& outputDir);
    static int addYoutubeDownloadJobs(const std::vector<DNYoutubeNodePtr>& jobs,
                                      const std::string& outputDir);
    static bool isYoutubeDownloaderDownloading();
    static void cancelAll();
    static void cancelYoutubeDownloadJob(const DNYoutubeNodePtr& job);

    // A queue of its own. A null setting reads the user's; an empty folder means the user's
    // Downloads folder (where cut downloads wait to be resumed).
    explicit DNYoutubeDownloadManager(std::shared_ptr<NXVideoDownloadSetting> setting = nullptr,
                                      std::string downloadsFolder = {});
    ~DNYoutubeDownloadManager() override;

    // Accepts a ready job (state 0) not queued yet and starts the queue when it is idle.
    bool addJob(const DNYoutubeNodePtr& job, const std::string& outputDir);
    int addJobs(const std::vector<DNYoutubeNodePtr>& jobs, const std::string& outputDir);
    bool isDownloading() const { return isDownloading_; }
    std::string outputDir() const { return outputDir_; }
    // Skip: the job becomes skipped and leaves the queue; the running one's download stops.
    void stopDownload(const DNYoutubeNodePtr& job);
    // Stop all: every queued job becomes ready again and the queue goes idle.
    void stopAllDownload();

    bool respondsToSelector(const NXSelector& selector) const override;
    void requestSelector(const NXSelector& selector, const NXHTTPRequestPtr& request) override;
    void requestDidReceiveBytes(const NXHTTPRequestPtr& request, std::int64_t bytes) override;

private:
    struct Step {
        std::string address;
        std::string partialFile;  // where bytes gather (resumed from)
        std::string doneFile;     // the whole part
        bool audio = false;
        int index = 0;
    };
    // What is known of one stream's size: its parts, how many of them are whole, and their bytes.
    struct StreamTally {
        double parts = 0, wholeParts = 0, wholeBytes = 0, guessedBytes = 0;
        // As many times the whole parts' mean as the stream has parts, else the analysis's guess.
        double estimate() const { return wholeParts > 0 ? wholeBytes / wholeParts * parts : guessedBytes; }
    };

    void startDownload();
    void downloadNext();
    void scheduleNext(double delay);
    void startDownloadThread_private();
    bool setUpJob(const DNYoutubeNodePtr& job, std::string* reason);
    void startStep();
    void requestDidStart(const NXHTTPRequestPtr& request);
    void requestDidFinished(const NXHTTPRequestPtr& request);
    void requestDidFailed(const NXHTTPRequestPtr& request);
    void stepDone();
    void reviseEstimate();
    void finishStreams();
    void jobDidEnd(std::uint64_t turn, const DNYoutubeNodePtr& job, const std::string& failure);
    void announceFinished(const DNYoutubeNodePtr& job);
    void failJob(const DNYoutubeNodePtr& job, const std::string& reason);
    void removeJob(const DNYoutubeNodePtr& job);
    void postDownloadFinishedNotification();
    std::shared_ptr<NXVideoDownloadSetting> setting() const;

    std::shared_ptr<NXVideoDownloadSetting> setting_;
    std::string downloadsFolder_;
    std::string outputDir_;
    std::vector<DNYoutubeNodePtr> downloadJobs_;
    DNYoutubeNodePtr runningJob_;
    std::vector<Step> steps_;
    std::size_t stepIndex_ = 0;
    // The running job's picture and sound streams, kept up as parts arrive.
    StreamTally videoTally_, audioTally_;
    NXHTTPRequestPtr currentRequest_;
    // Counts the jobs started: a report about an earlier turn comes too late and is dropped.
    std::uint64_t turn_ = 0;
    bool isDownloading_ = false;
    bool nextScheduled_ = false;
    platform::OperationQueue operationQueue_{1};
};
