// The runs of a worked-out job: a file's checks, one engine run with the item's builder, and the
// engine set up and taken down around it.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <typeinfo>

#include <unistd.h>

#include "Utilities/DNLogger.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"
#include "convertAndProfile/encoder/DNPassLog.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNFileNode.h"
#include "model/DNTExtSubtitle.h"
#include "platform/foundation/FileManager.h"

using platform::FileManager;

namespace convert_manager {

namespace {

// Where the builder put the output of the node's run.
std::string outputNameOf(const NXBasicMediaNode& node, std::int32_t titleIndex) {
    if (const auto* merged = dynamic_cast<const DNDVDGroupTitle*>(&node)) return merged->outputName();
    if (const auto* dvd = dynamic_cast<const DNDVDNode*>(&node)) {
        const auto title = dvd->titleAtIndex(titleIndex);
        return title ? title->outputName() : std::string();
    }
    if (const auto* file = dynamic_cast<const DNFileNode*>(&node)) return file->outputName();
    return {};
}

// The subtitle file a file is converted with, when one is chosen.
std::string burntSubtitleFile(const NXBasicMediaNode& node) {
    const auto* file = dynamic_cast<const DNFileNode*>(&node);
    if (!file) return {};
    const std::int32_t index = file->convertedSubtitleIndex();
    const auto& tracks = file->subtitleTracks();
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return {};
    const auto external = std::dynamic_pointer_cast<DNTExtSubtitle>(tracks[static_cast<std::size_t>(index)]);
    return external ? external->path() : std::string();
}

// The chosen subtitle stream of a file whose output has a picture, named as the person converting
// is told of it: its number among the file's subtitles and the kind the file names it by, as
// "2 (stpp)". Empty when none is chosen, the choice is a subtitle file or the output is sound
// alone (which has no subtitle to lose).
struct ChosenStream {
    std::shared_ptr<DNTSubtitle> track;
    std::string name;
};
ChosenStream chosenSubtitleStreamOf(const NXBasicMediaNode& node) {
    const auto* file = dynamic_cast<const DNFileNode*>(&node);
    if (!file) return {};
    if (!file->profile() || !file->profile()->videoCodec()) return {};
    const std::int32_t index = file->convertedSubtitleIndex();
    const auto& tracks = file->subtitleTracks();
    if (index < 0 || static_cast<std::size_t>(index) >= tracks.size()) return {};
    const auto& track = tracks[static_cast<std::size_t>(index)];
    if (!track || typeid(*track) != typeid(DNTSubtitle)) return {};
    const std::string& format = track->format();
    const bool named = format.find_first_not_of(' ') != std::string::npos;
    return {track, std::to_string(index + 1) + " (" + (named ? format : track->codecID()) + ")"};
}

// The chosen subtitle stream's name when the converter cannot read its kind, so that it can be
// neither burnt in nor kept; else empty.
std::string unreadableSubtitleOf(const NXBasicMediaNode& node) {
    const ChosenStream chosen = chosenSubtitleStreamOf(node);
    if (!chosen.track || chosen.track->kind().nature != DNSubtitleNature::Unreadable) return {};
    return chosen.name;
}

}  // namespace

// The engine set up for one run and taken down again, whatever happens in between. Only while it
// is set up do stop and progress reach it.
class ConvertJob::LoadedEngine {
public:
    explicit LoadedEngine(ConvertJob& job) : job_(job) {}
    ~LoadedEngine() {
        if (!loaded_) return;
        {
            std::lock_guard lock(job_.lock_);
            job_.figuresAtRunEnd_ = job_.readLocked().figures;
            job_.runActive_ = false;
        }
        job_.engine_->unload();
    }
    LoadedEngine(const LoadedEngine&) = delete;
    LoadedEngine& operator=(const LoadedEngine&) = delete;

    bool load() {
        if (!job_.engine_->load(&job_, job_.config_)) return false;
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
        case DNConvertModeDVDTitle:
            return convertTitle(titleIndexes_.front());
        case DNConvertModeGroup:
            return mergedTitles_ ? convertMergedTitles() : convertGroup();
        case DNConvertModeNone:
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
    // A member of a picture joined with sound writes its sound beside its output (DNJoinedSoundPath),
    // for the join, whose output is held to the sound. A member of a sound-only join is its sound
    // alone, whatever it is coded as.
    const bool soundBeside = config_.joinSound && file->profile() && file->profile()->videoCodec();
    const DNOutputPromise promise =
        soundBeside ? DNJoinMemberPicturePromiseOf(*file) : DNOutputPromiseOf(*file);
    return runInPasses([&] { return _VideoZadodeded(file, titleIndex_, &promise); });
}

std::int32_t ConvertJob::runInPasses(const std::function<std::int32_t()>& run) {
    if (passCount_ < 2) return run();
    const DNPassLog passLog;
    if (passLog.path().empty() || passLog.path().size() >= MaxCharLength) {
        DNLog("There is no temporary file for the statistics of the two passes.");
        noteFailure(DNFailureNoTemporaryFolder);
        return -1;
    }
    std::memcpy(config_.passLogPath, passLog.path().c_str(), passLog.path().size() + 1);
    config_.twoPass = 1;
    config_.passIndex = 0;
    DNLog("two pass encode - first encode..");
    std::int32_t result = run();
    if (result == 0) {
        // A stop that came with the end of the first pass is answered there.
        DNLog("two pass encode - second encode..");
        config_.passIndex = 1;
        result = run();
    }
    // A group's join runs in one pass.
    config_.twoPass = 0;
    config_.passIndex = 0;
    config_.passLogPath[0] = '\0';
    return result;
}

std::int32_t ConvertJob::_VideoZadodeded(const std::shared_ptr<NXBasicMediaNode>& node,
                                         std::int32_t titleIndex, const DNOutputPromise* promise) {
    try {
        if (stopRequested()) {
            DNLog("The conversion was stopped before the engine started.");
            return -1;
        }
        if (const std::string subtitle = unreadableSubtitleOf(*node); !subtitle.empty()) {
            DNLog("The chosen subtitle %s is of a kind the converter cannot read; the item is not converted.",
                  subtitle.c_str());
            noteFailure(DNFailureSubtitleUnsupported, subtitle);
            return -1;
        }
        DNNoteSubtitleNotExtracted(false);
        DNArgvRecordPtr record = builder_(node, titleIndex, config_);
        DNLogArgvRecord(record.get());
        if (!record && DNSubtitleNotExtracted()) {
            noteFailure(DNFailureSubtitleNotExtracted, chosenSubtitleStreamOf(*node).name);
            return -1;
        }
        if (!record) {
            noteFailure(DNFailureBuilderFailed);
            return -1;
        }

        // The first of two passes writes no file.
        const bool writesOutput = !(config_.twoPass && config_.passIndex == 0);
        const std::string output = writesOutput ? outputNameOf(*node, titleIndex) : std::string();
        // The builder chose a free name; something there already is not this run's to remove.
        const bool outputWasThere = !output.empty() && FileManager::fileExists(output);

        const auto start = std::chrono::steady_clock::now();
        std::int32_t result = runOnEngine(*record, burntSubtitleFile(*node));
        DNFreeArgvRecord(record.get());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        DNLog("The encoder took %s.",
              DNTimeStringFromSeconds(
                  static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count()))
                  .c_str());

        // A stopped converter closes its file properly, so a cut-short output would look finished.
        if (result != 0 && !output.empty() && !outputWasThere && FileManager::fileExists(output)) {
            FileManager::removeItem(output);
            DNLog("The unfinished output %s was removed.", output.c_str());
        }
        if (result == 0 && !output.empty() && promise != nullptr) {
            const DNConvertFailure failure = DNSettleConvertedOutput(output, *promise, outputWasThere);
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

std::int32_t ConvertJob::runOnEngine(DNArgvRecord& record, const std::string& subtitleFile) {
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
    if (result != 0)
        noteEngineFailure(engine_->outcomeOf(result), result, engine_->failureText(), subtitleFile);
    return result;
}

}  // namespace convert_manager
