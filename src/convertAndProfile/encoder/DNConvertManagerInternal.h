// What the conversion manager's sources share: the job that one DNVideoZadodededStart call works
// out and runs, the engines a job runs on, and the record of why the last item failed. Internal
// to the manager.
//
// Threads and locks: the conversion thread makes a job, works it out and runs it. Other threads
// reach a job only while it is the manager's current job: the main thread to stop it and to read
// its progress (holding the manager lock), the engines' threads through the event relay. A job's
// own lock is taken after the manager lock and before the adapters' locks; nothing takes them in
// another order. The failure record has a lock of its own that is taken last.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNOutputCheck.h"

class DNDVDGroupTitle;
class DNDVDNode;
class DNFileGroupNode;
class DNFileNode;
class DNProfile;

namespace convert_manager {

// Where an item's progress stands, for an engine to spread its own percent over the item.
struct ProgressParts {
    DNConvertRunMode mode = DNConvertModeNone;
    std::int32_t partCount = 0;     // the runs the item's progress is spread over
    std::int32_t startedCount = 0;  // the runs begun so far
};

// A running engine's figures; the percent is over the whole item and may leave 0 to 100.
struct EngineReading {
    DNEncodeProgress figures;
    float percent = 0;
};

// What a failed run's result says, read from the engine's own result codes.
enum class EngineOutcome {
    Stopped,
    CannotStart,
    Killed,
    OutputIncomplete,
    ConverterStatus,  // the converter's own exit status
    Unknown,
};

// An engine that runs argument vectors: set up before each run of a job and taken down after it.
class ConvertEngine {
public:
    virtual ~ConvertEngine() = default;
    // Conversion thread. Its events go to DNConvertEventRelay with relayData, its lines to
    // DNConvertLogRelay. False, with the reason logged, when the engine cannot be set up.
    virtual bool load(void* relayData, const DNEncoderConfig& config) = 0;
    virtual std::int32_t run(DNArgvRecord& record) = 0;
    virtual void unload() = 0;
    // Main thread, between load and unload, under the job's lock.
    virtual void stop() = 0;
    virtual EngineReading read(const ProgressParts& parts) = 0;
    // Any thread; result is not 0.
    virtual EngineOutcome outcomeOf(std::int32_t result) const = 0;
    // Conversion thread, after a failed run: the engine's own words on why, when it gives any.
    virtual std::string failureText() const { return {}; }
    // Main thread, between load and unload: the length in seconds of the video being converted,
    // for the engines that know it.
    virtual std::int32_t videoLength() { return 0; }
};

// DNConvertManager+Engines.cpp: the engine of a type; null when this build has none for it.
std::unique_ptr<ConvertEngine> makeEngine(DNEngineType type);

// 2 when the profile asks for two passes and encodes a picture (a sound-only output has no use
// for a first pass), else 1.
std::int32_t passCountOf(const DNProfile& profile);

// A picture that is converted to be joined with others (a group's member, a merged DVD title): its
// size, its display aspect ("16x9"; empty when unknown) and its frame rate (DNTVideo::joinedFps
// of one whose frames do not come at one rate; 0 when unknown).
struct JoinedPicture {
    float width = 0, height = 0;
    std::string aspect;
    float fps = 0;
};

// DNConvertManager+FileGroup.cpp: the profile the pictures are converted with before they are
// joined, whatever engine joins them. A join copies the converted pictures as they are, end to
// end, so it cannot mix sizes, aspects, frame rates nor the clocks that come with them: where the
// profile keeps the source's, every picture gets the largest size, the first known aspect (4x3
// when none is known) and the highest rate among them (the nearest the format carries, for MPEG).
// Null when the profile fixes all three.
std::shared_ptr<DNProfile> commonMemberProfile(const DNProfile& profile, const std::vector<JoinedPicture>& pictures);

// The private temporary folder an item's members are converted into. It goes, with all that is
// in it, when the item is done however it ended; what was changed on the members for the item
// is put back first.
class MemberFolder {
public:
    // Makes the folder; path() is empty when it cannot be made.
    explicit MemberFolder(const char* prefix);
    ~MemberFolder();
    MemberFolder(const MemberFolder&) = delete;
    MemberFolder& operator=(const MemberFolder&) = delete;

    const std::string& path() const { return path_; }
    void putBackAtTheEnd(std::function<void()> putBack) { putBacks_.push_back(std::move(putBack)); }

private:
    std::string path_;
    std::vector<std::function<void()>> putBacks_;
};

// One call of DNVideoZadodededStart. The item is worked out once, at the start: its kind, the file
// (or the group's members), its profile and builder, the engine, the encoder configuration and the
// number of runs its progress is spread over. Then its runs go through the engine.
class ConvertJob {
public:
    ConvertJob(DNConvertEventCallback callback, void* owner, std::int32_t titleIndex);
    ConvertJob(const ConvertJob&) = delete;
    ConvertJob& operator=(const ConvertJob&) = delete;

    // DNConvertManager+Job.cpp: working the item out, and what other threads ask of a job.
    // Conversion thread: the item to its end, with the result of DNVideoZadodededStart.
    std::int32_t convert(const std::shared_ptr<NXBasicMediaNode>& node);
    bool stopRequested() const;
    // Main thread: no further run starts, and the running one is asked to end.
    void requestStop();
    // Main thread: the running engine's reading; nothing while no engine run is going on.
    std::optional<EngineReading> readProgress();
    // After the item: the engine's figures (time converted, frames, rate) as its last run ended;
    // all 0 when no run began.
    DNEncodeProgress figuresAtLastRunEnd() const;
    // Main thread: the length of the video the disc engine converts; 0 for other engines and
    // while no engine run is going on.
    std::int32_t videoLength();
    // Engine threads: an event of the running engine.
    void relayEvent(std::int32_t code);

private:
    bool workOut(const std::shared_ptr<NXBasicMediaNode>& node);
    // False, with the failure noted, for a sound-only profile of a file without sound, or of a
    // group none of whose members has any.
    bool hasSoundForProfile() const;
    bool findBuilder();

    // DNConvertManager+Run.cpp: the runs.
    // Dispatches by the item's mode.
    std::int32_t _VideoZadodeded_Start();
    // The file's checks, then its run, or its two passes.
    std::int32_t convertFile(const std::shared_ptr<DNFileNode>& file);
    // The run, or the two passes of a two-pass item: the first writes the encoder's statistics to
    // a pass log and no output, the second the output; the log goes with them.
    std::int32_t runInPasses(const std::function<std::int32_t()>& run);
    // One engine run: the vector built for the node (a title of a DVD node at the title index),
    // through the engine, and the output checked against the promise, when there is one; the
    // output is removed unless the run succeeded and kept the promise.
    std::int32_t _VideoZadodeded(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                 const DNOutputPromise* promise);
    // A failure over the subtitle file burnt in (empty: none) names it.
    std::int32_t runOnEngine(DNArgvRecord& record, const std::string& subtitleFile);
    class LoadedEngine;
    // The running engine's reading, with lock_ held and a run active.
    EngineReading readLocked();

    // DNConvertManager+FileGroup.cpp: the members one by one into a private temporary folder,
    // then the join.
    bool workOutGroup(const std::shared_ptr<DNFileGroupNode>& group);
    std::int32_t convertGroup();

    // DNConvertManager+DVD.cpp: a DVD title, or merged titles converted one by one into a private
    // temporary folder and then joined.
    bool workOutTitle(const std::shared_ptr<DNDVDNode>& dvd);
    bool workOutMergedTitles(const std::shared_ptr<DNDVDGroupTitle>& merged);
    // The title at the position in the DVD's list, with its cover art when the DVD has one.
    std::int32_t convertTitle(std::int32_t titleIndex);
    std::int32_t convertMergedTitles();
    void addCoverArt(std::int32_t titleIndex);

    // Set when made; read by any thread.
    const DNConvertEventCallback callback_;
    void* const owner_;
    const std::int32_t titleIndex_;
    // Written by the conversion thread while the item is worked out, read-only after. The main
    // thread reads mode_, partCount_ and engine_ only while an engine run is active.
    DNConvertRunMode mode_ = DNConvertModeNone;
    std::shared_ptr<DNFileNode> file_;  // the file, a slideshow's movie, or the group
    std::vector<std::shared_ptr<DNFileNode>> members_;
    std::shared_ptr<DNDVDNode> dvd_;  // the DVD whose titles the item converts
    std::shared_ptr<DNDVDGroupTitle> mergedTitles_;
    std::vector<std::int32_t> titleIndexes_;  // positions in the DVD's title list
    std::shared_ptr<DNProfile> profile_;
    // What the members are converted with: a copy of the profile set to their common format; null
    // when the profile itself fixes it.
    std::shared_ptr<DNProfile> memberProfile_;
    // The display aspect pinned for each merged title's run, in the order of titleIndexes_; empty
    // where the profile sets the aspect.
    std::vector<std::string> titleAspects_;
    // The rate of a group's members' pictures (DNEncoderConfig::joinFrameRate); empty for a group
    // that joins sound alone.
    std::string joinFrameRate_;
    DNArgvAssembler builder_ = nullptr;
    DNEngineType engineType_ = DNEngineDiscCore;
    std::unique_ptr<ConvertEngine> engine_;
    std::int32_t passCount_ = 1;  // of each file the item converts
    std::int32_t partCount_ = 0;
    // A merged item's members' converted lengths in whole seconds, in the order they run.
    std::vector<std::int32_t> memberSeconds_;
    // Conversion thread only; a group's members are written to a temporary folder.
    DNEncoderConfig config_;
    // Counted by the engines' threads, read by the main thread.
    std::atomic<std::int32_t> startedCount_{0};
    // lock_ guards stopRequested_, runActive_ and figuresAtRunEnd_ (conversion and main threads).
    mutable std::mutex lock_;
    bool stopRequested_ = false;
    bool runActive_ = false;  // between the engine's set-up for a run and its take-down
    // Read as each run ends, so that a finished item shows its whole converted time and frames
    // and not those of the last poll during its run.
    DNEncodeProgress figuresAtRunEnd_;
};

// The file a list item or group member is converted as: a file node itself, a slideshow the movie
// it was rendered to. Null, with the reason logged, for a slideshow not rendered yet or a node of
// another kind.
std::shared_ptr<DNFileNode> fileToConvert(const std::shared_ptr<NXBasicMediaNode>& node);

// DNConvertManager+Failure.cpp: the reason of the last item's failure, kept from one call to the
// next. The first reason noted during an item stands; resetFailure forgets the last item's.
void resetFailure();
void noteFailure(const char* reason, std::string detail = {});
// The lines of one engine run, read for the cause of its failure.
void beginEngineRun();
void noteEngineLine(std::string_view line);
// Notes the reason of an engine run that answered `result` (not 0); a stopped run has none. The
// engine's own words, when it gave any, are the detail. A run that burnt in `subtitleFile` and
// failed over it names that file.
void noteEngineFailure(EngineOutcome outcome, std::int32_t result, const std::string& engineWords = {},
                       const std::string& subtitleFile = {});
// At the end of the item: no reason after a success or a stop, and some reason after a failure.
void settleFailure(std::int32_t result, bool stopped);

}  // namespace convert_manager
