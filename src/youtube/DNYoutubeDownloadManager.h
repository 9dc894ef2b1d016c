// DNYoutubeDownloadManager: the download queue. It takes jobs (state ready) and downloads them one
// after another into the output folder given with the last job added: the picture stream's parts
// in order, then the separate sound's parts; then the parts are joined and the sound merged in, on
// the queue's own thread, and the job ends as one file. It keeps each job's state, byte count and
// failure reason up to date for the rows, and posts a notification for every finished file and one
// when it has run out of jobs.
//
// Parts gather in a private folder of the program, never in the user's: a cut or whole part that an
// earlier try left (even one of an earlier run) is continued or kept only when the server, asked
// with If-Range, still answers for the same content (see DNYoutubeKeptPart); else it is fetched
// again. A job's parts belong to it: they go when it finishes or when the window lets it go.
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
    static bool isYoutubeDownloaderDownloading();
    static void cancelAll();
    static void cancelYoutubeDownloadJob(const DNYoutubeNodePtr& job);
    // The job leaves the list: it stops if it was queued or running, and its parts are deleted.
    static void discardYoutubeDownloadJob(const DNYoutubeNodePtr& job);
    // Where the process's queue keeps parts: "Quillora/Vantrel/Partial Downloads" in the cache folder.
    static std::string defaultPartsFolder();

    // A queue of its own. A null setting reads the user's; an empty folder means the default one.
    explicit DNYoutubeDownloadManager(std::shared_ptr<NXVideoDownloadSetting> setting = nullptr,
                                      std::string partsFolder = {});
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
    void discardJob(const DNYoutubeNodePtr& job);

    bool respondsToSelector(const NXSelector& selector) const override;
    void requestSelector(const NXSelector& selector, const NXHTTPRequestPtr& request) override;
    void requestDidReceiveBytes(const NXHTTPRequestPtr& request, std::int64_t bytes) override;
    void requestDidReceiveResponseHeaders(const NXSelector& selector, const NXHTTPRequestPtr& request,
                                          const platform::net::HTTPHeaderDictionary& headers) override;

private:
    struct Step {
        std::string address;
        std::string partialFile;  // where bytes gather (resumed from)
        std::string doneFile;     // the whole part
        std::string recordFile;   // what the server said of the content (DNYoutubeKeptPart)
        bool audio = false;
        int index = 0;
        bool resumed = false;  // the request asks for what follows bytes kept from before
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
    void restartStepWithoutKeptBytes();
    void recordContent(const Step& step, int status, const platform::net::HTTPHeaderDictionary& headers);
    std::int64_t keptBytes() const;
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
    static void deletePartFiles(const DNYoutubeNodePtr& job);
    void postDownloadFinishedNotification();
    std::shared_ptr<NXVideoDownloadSetting> setting() const;

    std::shared_ptr<NXVideoDownloadSetting> setting_;
    std::string partsFolder_;
    std::string outputDir_;
    std::vector<DNYoutubeNodePtr> downloadJobs_;
    DNYoutubeNodePtr runningJob_;
    std::vector<Step> steps_;
    std::size_t stepIndex_ = 0;
    // The running job's picture and sound streams, kept up as parts arrive.
    StreamTally videoTally_, audioTally_;
    // The running job's bytes: of its whole parts, and of the part being fetched.
    std::int64_t wholeBytes_ = 0, stepBytes_ = 0;
    NXHTTPRequestPtr currentRequest_;
    // Counts the jobs started: a report about an earlier turn comes too late and is dropped.
    std::uint64_t turn_ = 0;
    bool isDownloading_ = false;
    bool nextScheduled_ = false;
    platform::OperationQueue operationQueue_{1};
};
