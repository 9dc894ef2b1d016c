// The runs of a worked-out job: a file's checks, one engine run with the item's builder, and the
// engine set up and taken down around it.
#include <chrono>
#include <cstdio>
#include <exception>

#include <unistd.h>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"

using platform::FileManager;

namespace convert_manager {

// The engine set up for one run and taken down again, whatever happens in between. Only while it
// is set up do stop and progress reach it.
class ConvertJob::LoadedEngine {
public:
    explicit LoadedEngine(ConvertJob& job) : job_(job) {}
    ~LoadedEngine() {
        if (!loaded_) return;
        {
            std::lock_guard lock(job_.lock_);
            job_.runActive_ = false;
        }
        job_.engine_->unload();
    }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    bool load() {
        if (!job_.engine_->load(&job_)) return false;
        loaded_ = true;
        beginEngineRun();
        std::lock_guard lock(job_.lock_);
        job_.runActive_ = true;
        // A stop that came while the engine was being set up has not reached it yet.
        if (job_.stopRequested_) job_.engine_->stop();
        return true;
    }

private:
    ConvertJob& job_;
    bool loaded_ = false;
};

std::int32_t ConvertJob::_VideoZadodeded_Start() {
    switch (mode_) {
        case DNConvertModeFile:
            return convertFile(file_);
        case DNConvertModeGroup:
            return convertGroup();
        case DNConvertModeNone:
        case DNConvertModeDVDTitle:
            break;
    }
    return -1;
}

std::int32_t ConvertJob::convertFile(const std::shared_ptr<DNFileNode>& file) {
    if (!FileManager::fileExists(file->path())) {
        DNLog("The source file %s is gone; it cannot be converted.", file->path().c_str());
        noteFailure(DNFailureSourceMissing);
        return -1;
    }
    if (::access(file->path().c_str(), R_OK) != 0) {
        DNLog("The source file %s cannot be read; it cannot be converted.", file->path().c_str());
        noteFailure(DNFailureSourceUnreadable);
        return -1;
    }
    // The file builders write one complete output per run, so a second pass would only write a
    // second copy: files are converted in one pass.
    if (file->profile() && file->profile()->userEnableTwopassCode())
        DNLog("two pass encode is not available for this output; converting in one pass.");
    config_.twoPass = 0;
    config_.passIndex = 0;
    return _VideoZadodeded(file, DNOutputPromiseOf(*file, config_.safeMode != 0));
}

std::int32_t ConvertJob::_VideoZadodeded(const std::shared_ptr<DNFileNode>& node,
                                         const DNOutputPromise& promise) {
    try {
        if (stopRequested()) {
            DNLog("The conversion was stopped before the engine started.");
            return -1;
        }
        DNArgvRecordPtr record = builder_(node, titleIndex_, config_);
        DNLogArgvRecord(record.get());
        if (!record) {
            noteFailure(DNFailureBuilderFailed);
            return -1;
        }

        const std::string output = node->outputName();
        // The builder chose a free name; something there already is not this run's to remove.
        const bool outputWasThere = !output.empty() && FileManager::fileExists(output);

        const auto start = std::chrono::steady_clock::now();
        std::int32_t result = runOnEngine(*record);
        DNFreeArgvRecord(record.get());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        DNLog("The encoder took %s hours",
              DNTimeStringFromSeconds(
                  static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()))
                  .c_str());

        // A stopped converter closes its file properly, so a cut-short output would look finished.
        if (result != 0 && !output.empty() && !outputWasThere && FileManager::fileExists(output)) {
            FileManager::removeItem(output);
            DNLog("The unfinished output %s was removed.", output.c_str());
        }
        if (result == 0 && !output.empty()) {
            const DNConvertFailure failure = DNSettleConvertedOutput(output, promise, outputWasThere);
            if (!failure.empty()) {
                noteFailure(failure.reason.c_str(), failure.detail);
                return -1;
            }
        }
        return result;
    } catch (const std::exception& exception) {
        DNLog("The conversion failed: %s", exception.what());
        noteFailure(DNFailureException, exception.what());
        return -1;
    } catch (...) {
        DNLog("The conversion failed with an unknown exception.");
        noteFailure(DNFailureUnknown);
        return -1;
    }
}

std::int32_t ConvertJob::runOnEngine(DNArgvRecord& record) {
    if (!engine_) {
        std::fprintf(stderr, "No Convert Module\n");
        DNLog("No Convert Module for engine %d", static_cast<int>(engineType_));
        noteFailure(DNFailureEngineMissing);
        return -1;
    }
    LoadedEngine engine(*this);
    if (!engine.load()) {
        noteFailure(DNFailureEngineMissing);
        return -1;
    }
    const std::int32_t result = engine_->run(record);
    if (result != 0) noteEngineFailure(engine_->outcomeOf(result), result);
    return result;
}

}  // namespace convert_manager
