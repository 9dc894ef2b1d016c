// Why the conversion manager's last item was not converted. The manager notes the reason where
// it finds the failure; for an engine run, the reason comes from the engine's result and the
// lines the converter wrote during the run (a full disk is only ever said there).
#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "Utilities/Utilities.h"
#include "convertAndProfile/encoder/DNConvertManagerInternal.h"

namespace {

// What a reason keeps of a converter's line.
constexpr std::size_t kMaximumDetailLength = 300;

// Kept from one call to the next, for DNVideoZadodededLastFailure. gFailureLock guards it: the
// conversion thread notes reasons, the engines' threads their lines.
struct FailureRecord {
    DNConvertFailure failure;
    // Of the engine run going on or last ended.
    std::string lastErrorLine;
    bool diskFull = false;
    // The subtitle filter said it failed.
    bool subtitleFault = false;
};

std::mutex gFailureLock;
FailureRecord gFailure;

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool saysDiskFull(std::string_view line) {
    return contains(line, "No space left on device") || contains(line, "Disk quota exceeded");
}

// The converter's closing summary and the engine's own lines say nothing about the cause.
bool saysWhatWentWrong(std::string_view line) {
    if (line.starts_with("dazuruziv:") || contains(line, "Conversion failed!")) return false;
    const std::string lower = DNLowercaseASCII(std::string(line));
    static constexpr std::array<std::string_view, 9> kMarks = {
        "error",  "invalid", "no such file", "permission denied", "not found", "could not",
        "cannot", "unable",  "failed"};
    return std::any_of(kMarks.begin(), kMarks.end(),
                       [&](std::string_view mark) { return contains(lower, mark); });
}

// The filter that burns subtitles in speaks as "[Parsed_subtitles_0 @ 0x...]"; the graph names it
// "'subtitles'" when it cannot set it up.
bool saysSubtitleFilter(std::string_view line) {
    return line.starts_with("[Parsed_subtitles_") || contains(line, "filter 'subtitles'");
}

// "[mp4 @ 0x5581...] moov atom not found" reads better without the component and its address.
std::string readableLine(std::string_view line) {
    if (line.starts_with('[')) {
        const std::size_t end = line.find("] ");
        if (end != std::string_view::npos && contains(line.substr(0, end), " @ 0x"))
            line.remove_prefix(end + 2);
    }
    std::string text(line.substr(0, kMaximumDetailLength));
    while (!text.empty() && (text.back() == ' ' || text.back() == '-')) text.pop_back();
    return text;
}

}  // namespace

namespace convert_manager {

void resetFailure() {
    std::lock_guard lock(gFailureLock);
    gFailure = FailureRecord{};
}

void noteFailure(const char* reason, std::string detail) {
    std::lock_guard lock(gFailureLock);
    // The first reason is the cause: a group fails because its member did.
    if (gFailure.failure.empty()) gFailure.failure = DNConvertFailure{reason, std::move(detail)};
}

void beginEngineRun() {
    std::lock_guard lock(gFailureLock);
    gFailure.lastErrorLine.clear();
    gFailure.diskFull = false;
    gFailure.subtitleFault = false;
}

void noteEngineLine(std::string_view line) {
    const bool diskFull = saysDiskFull(line);
    if (!diskFull && !saysWhatWentWrong(line)) return;
    std::lock_guard lock(gFailureLock);
    gFailure.diskFull = gFailure.diskFull || diskFull;
    if (saysWhatWentWrong(line)) {
        gFailure.lastErrorLine = readableLine(line);
        gFailure.subtitleFault = gFailure.subtitleFault || saysSubtitleFilter(line);
    }
}

void noteEngineFailure(EngineOutcome outcome, std::int32_t result, const std::string& engineWords,
                       const std::string& subtitleFile) {
    std::string line;
    bool diskFull, subtitleFault;
    {
        std::lock_guard lock(gFailureLock);
        line = gFailure.lastErrorLine;
        diskFull = gFailure.diskFull;
        subtitleFault = gFailure.subtitleFault;
    }
    if (outcome == EngineOutcome::Stopped) return;
    if (diskFull) return noteFailure(DNFailureDiskFull);
    if (subtitleFault && !subtitleFile.empty() && outcome == EngineOutcome::ConverterStatus)
        return noteFailure(DNFailureSubtitleUnreadable, subtitleFile.substr(subtitleFile.find_last_of('/') + 1));
    if (!engineWords.empty() && outcome != EngineOutcome::CannotStart)
        return noteFailure(DNFailureEngineError, engineWords);
    switch (outcome) {
        case EngineOutcome::CannotStart:
            return noteFailure(DNFailureEngineMissing);
        case EngineOutcome::Killed:
            return noteFailure(DNFailureEngineKilled);
        case EngineOutcome::OutputIncomplete:
            return noteFailure(DNFailureOutputIncomplete, line);
        case EngineOutcome::ConverterStatus:
            if (!line.empty()) return noteFailure(DNFailureEngineError, line);
            return noteFailure(DNFailureEngineStatus, std::to_string(result));
        case EngineOutcome::Stopped:
        case EngineOutcome::Unknown:
            break;
    }
    noteFailure(DNFailureUnknown, line);
}

void settleFailure(std::int32_t result, bool stopped) {
    std::lock_guard lock(gFailureLock);
    // A stopped item did not fail, whatever its runs said on their way out.
    if (result == 0 || stopped)
        gFailure.failure = {};
    else if (gFailure.failure.empty())
        gFailure.failure = DNConvertFailure{DNFailureUnknown, {}};
}

}  // namespace convert_manager

DNConvertFailure DNVideoZadodededLastFailure() {
    std::lock_guard lock(gFailureLock);
    return gFailure.failure;
}
