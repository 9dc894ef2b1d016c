// The manager's entry points: each call of DNVideoZadodededStart makes a job and runs it; stop and
// progress reach the job of the running call; the relays pass the engines' events and lines on.
#include "convertAndProfile/encoder/DNConvertManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"

namespace {

// What the manager keeps from one call to the next; gManagerLock guards all of it.
struct DNConvertManagerState {
    // The job of the running call, null when idle: set and cleared by the conversion thread, and
    // the only way other threads reach the job.
    convert_manager::ConvertJob* currentJob = nullptr;
    int runCounter = 0;  // finished calls, for the log
    // The last valid overall percent handed out; it carries over to the next item.
    float lastPercent = 0;
    // What the last progress query handed out; answered between runs and between items.
    DNEncodeProgress lastProgress;
};

std::mutex gManagerLock;
DNConvertManagerState gState;

}  // namespace

std::int32_t DNVideoZadodededStart(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                   DNConvertEventCallback callback, void* owner) {
    int runNumber;
    {
        std::lock_guard lock(gManagerLock);
        runNumber = gState.runCounter + 1;
    }
    DNLog("======================================== The %d Times Video Encode Will Start \n", runNumber);
    convert_manager::ConvertJob job(callback, owner, titleIndex);
    {
        std::lock_guard lock(gManagerLock);
        if (gState.currentJob != nullptr) {
            std::fprintf(stderr,
                         "It seems that the encoder is running, you can NOT set up multiple conversion "
                         "simultaneously! \n");
            return -1;
        }
        gState.currentJob = &job;
        gState.lastProgress = DNEncodeProgress{};
    }
    convert_manager::resetFailure();

    const std::int32_t result = job.convert(node);
    convert_manager::settleFailure(result, job.stopRequested());

    int finished;
    {
        std::lock_guard lock(gManagerLock);
        gState.currentJob = nullptr;
        if (result == 0) {
            // The figures at the end of the last run, not at the last poll during it.
            const DNEncodeProgress end = job.figuresAtLastRunEnd();
            gState.lastProgress.convertedTime = std::max(gState.lastProgress.convertedTime, end.convertedTime);
            if (end.frameNumber > 0) {
                gState.lastProgress.frameNumber = end.frameNumber;
                gState.lastProgress.fps = end.fps;
            }
            gState.lastPercent = 100;
            gState.lastProgress.percent = 100;
        }
        finished = ++gState.runCounter;
    }
    DNLog("======================================== The %d Times Video Encode Did Finished \n", finished);
    return result;
}

void DNVideoZadodededStop() {
    std::lock_guard lock(gManagerLock);
    if (gState.currentJob != nullptr) gState.currentJob->requestStop();
}

float DNGroupProgress(std::int32_t partCount, std::int32_t startedCount, float percent) {
    if (partCount < 2 || startedCount < 1) return percent;
    const float parts = static_cast<float>(partCount - 1);
    if (startedCount < partCount)
        return static_cast<float>(startedCount - 1) / parts * 98.0f + percent / 100.0f * (98.0f / parts);
    return percent * 2.0f / 100.0f + 98.0f;
}

float DNPassProgress(std::int32_t partCount, std::int32_t startedCount, float percent) {
    if (partCount < 2 || startedCount < 1) return percent;
    const float parts = static_cast<float>(partCount);
    return static_cast<float>(startedCount - 1) / parts * 100.0f + percent / parts;
}

std::int32_t DNGroupConvertedTime(const std::vector<std::int32_t>& memberSeconds, std::int32_t passCount,
                                  std::int32_t startedCount, std::int32_t runSeconds) {
    if (memberSeconds.empty() || passCount < 1 || startedCount < 1) return runSeconds;
    const auto running = static_cast<std::size_t>((startedCount - 1) / passCount);
    const auto before = memberSeconds.begin() + static_cast<std::ptrdiff_t>(std::min(running, memberSeconds.size()));
    const std::int32_t done = std::accumulate(memberSeconds.begin(), before, std::int32_t{0});
    return running < memberSeconds.size() ? done + std::max(runSeconds, 0) : done;
}

void DNVideoZadodededProgress(DNEncodeProgress* record) {
    if (record == nullptr) return;
    std::lock_guard lock(gManagerLock);
    const auto reading = gState.currentJob ? gState.currentJob->readProgress() : std::nullopt;
    if (!reading) {
        *record = gState.lastProgress;
        return;
    }
    float percent = reading->percent;
    if (percent >= 0 && percent <= 100)
        gState.lastPercent = percent;
    else
        percent = gState.lastPercent;
    DNEncodeProgress progress = reading->figures;
    progress.percent = std::max(static_cast<std::int32_t>(percent), gState.lastProgress.percent);
    gState.lastProgress = progress;
    *record = progress;
}

std::int32_t DNVideoZadodededVideoLength() {
    std::lock_guard lock(gManagerLock);
    return gState.currentJob ? gState.currentJob->videoLength() : 0;
}

void DNConvertEventRelay(void* userData, std::int32_t code) {
    // The engines are given the running job as their user data.
    if (auto* job = static_cast<convert_manager::ConvertJob*>(userData)) job->relayEvent(code);
}

void DNConvertLogRelay(const char* line) {
    if (line == nullptr) return;
    if (std::strlen(line) >= 7 && std::strncmp(line, "frame=", 6) == 0) return;
    convert_manager::noteEngineLine(line);
    // The engine's lines come without their line end.
    DNLogRaw("\t%s\n", line);
}
