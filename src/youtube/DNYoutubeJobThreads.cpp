/*
 * Starts each body on a detached thread and keeps a shared record of it, which the thread finds
 * again through its thread-local pointer when it calls runRequest. The record is held by both the
 * owner's list and the thread, so either can go first. Its mutex orders runRequest against
 * cancelAll: a request is either listed before the cancel, and gets a cancel posted to its
 * thread's run loop, or it finds the flag set and is not started.
 */
#include "youtube/DNYoutubeJobThreads.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/RunLoop.h"

struct DNYoutubeJobThreads::Job {
    std::atomic<bool> finished{false};
    std::mutex mutex;
    bool cancelled = false;                           // guarded by mutex
    std::optional<platform::RunLoop> loop;            // guarded by mutex; the job thread's
    std::vector<std::weak_ptr<NXHTTPRequest>> running;  // guarded by mutex
};

namespace {

thread_local std::shared_ptr<DNYoutubeJobThreads::Job> tJob;

}  // namespace

DNYoutubeJobThreads::~DNYoutubeJobThreads() {
    cancelAll();
}

void DNYoutubeJobThreads::start(std::function<void()> body) {
    forgetFinished();
    auto job = std::make_shared<Job>();
    jobs_.push_back(job);
    std::thread([job, body = std::move(body)] {
        {
            // The loop is stored before the body can list a request. A cancel that comes earlier
            // finds neither, and the flag alone stops what follows.
            std::lock_guard lock(job->mutex);
            job->loop.emplace(platform::RunLoop::current());
        }
        tJob = job;
        body();
        tJob.reset();
        job->finished = true;
    }).detach();
}

void DNYoutubeJobThreads::cancelAll() {
    for (const auto& job : jobs_) {
        std::lock_guard lock(job->mutex);
        job->cancelled = true;
        if (!job->loop) continue;
        // Cancelled from the job's own thread, which runs its requests: there the cancel meets
        // each request either running or already ended, never half-started.
        for (const auto& weak : job->running)
            job->loop->perform([weak] {
                if (auto request = weak.lock()) request->cancel();
            });
    }
    forgetFinished();
}

std::size_t DNYoutubeJobThreads::unfinishedCount() const {
    return static_cast<std::size_t>(
        std::count_if(jobs_.begin(), jobs_.end(), [](const auto& job) { return !job->finished; }));
}

void DNYoutubeJobThreads::forgetFinished() {
    std::erase_if(jobs_, [](const auto& job) { return job->finished.load(); });
}

bool DNYoutubeJobThreads::runRequest(const NXHTTPRequestPtr& request) {
    // Null on a thread that start did not make: the request then runs unlisted, out of reach of
    // cancelAll.
    const std::shared_ptr<Job> job = tJob;
    if (job) {
        std::lock_guard lock(job->mutex);
        if (job->cancelled) return false;
        job->running.push_back(request);
    }
    // Runs without the lock, or cancelAll would block its caller until the network answered.
    request->startSynchronous();
    if (job) {
        std::lock_guard lock(job->mutex);
        std::erase_if(job->running, [&](const auto& weak) {
            auto held = weak.lock();
            return !held || held == request;
        });
    }
    return true;
}
