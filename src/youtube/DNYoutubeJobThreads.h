// DNYoutubeJobThreads: the threads of online-video work that a window starts and may walk away
// from (analyses, cover fetches). The owner never waits for the network: each job runs on a
// detached thread that reports only through what it holds, finished jobs are forgotten as new
// ones start, and cancelAll (also run when the owner goes) ends the requests that the jobs run
// through runRequest and refuses their later ones.
//
// Owner's thread only, except runRequest (any thread).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "http/NXHTTPRequest.h"

class DNYoutubeJobThreads {
public:
    DNYoutubeJobThreads() = default;
    ~DNYoutubeJobThreads();
    DNYoutubeJobThreads(const DNYoutubeJobThreads&) = delete;
    DNYoutubeJobThreads& operator=(const DNYoutubeJobThreads&) = delete;

    void start(std::function<void()> body);
    void cancelAll();
    // The jobs kept: the unfinished ones and those that ended since the last start or cancel.
    std::size_t size() const { return jobs_.size(); }
    std::size_t unfinishedCount() const;

    // Runs the request on the calling thread and returns when it has ended. On a job's thread a
    // cancelled job's request ends early with the cancelled error, and a request asked for after
    // the cancel is not sent: the answer is then false.
    static bool runRequest(const NXHTTPRequestPtr& request);

    struct Job;

private:
    void forgetFinished();

    std::vector<std::shared_ptr<Job>> jobs_;
};
