/*
 * Asks the general converter engine about one file and turns its fixed-size record into a
 * DNEngineStreamCounts. The engine comes from a shared or an own library loader, loaded at the
 * first streamCounts() call. An engine that cannot be used and a file it cannot read both give
 * nullopt, but only the former is logged.
 */
#include "model/DNGeneralEngineMediaInfo.h"

#include <algorithm>
#include <utility>

#include "Utilities/DNLogger.h"
#include "model/DNGeneralEngineLibrary.h"

namespace {

// The identifiers the record holds of `count` streams (not more than it has room for).
template <std::size_t N>
std::vector<std::int64_t> identifiers(std::int32_t count, const std::int64_t (&listed)[N]) {
    // The count is cut to the array's room: with N at 4, a count of 6 gives four identifiers, and
    // a count of 0 or below gives none.
    const std::size_t known = count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), N) : 0;
    return {listed, listed + known};
}

}  // namespace

DNGeneralEngineMediaInfo& DNGeneralEngineMediaInfo::shared() {
    static auto* engine = new DNGeneralEngineMediaInfo(DNGeneralEngineLibrary::shared());
    return *engine;
}

// library_ refers to what ownLibrary_ points at, so ownLibrary_ must stay declared before it in
// the class.
DNGeneralEngineMediaInfo::DNGeneralEngineMediaInfo(std::string libraryPath)
    : ownLibrary_(std::make_unique<DNGeneralEngineLibrary>(std::move(libraryPath))), library_(*ownLibrary_) {}

DNGeneralEngineMediaInfo::DNGeneralEngineMediaInfo(DNGeneralEngineLibrary& library) : library_(library) {}

// Defined here because the header only declares DNGeneralEngineLibrary, and the unique_ptr needs
// the whole type to delete it.
DNGeneralEngineMediaInfo::~DNGeneralEngineMediaInfo() = default;

std::optional<DNEngineStreamCounts> DNGeneralEngineMediaInfo::streamCounts(const std::string& path) {
    // Held across the engine's call too, and it also guards loadFailureLogged_.
    std::lock_guard guard(lock_);
    const DNDAZuruzivInterface* engine = library_.engine();
    if (engine == nullptr || engine->mediaInfo == nullptr) {
        if (!std::exchange(loadFailureLogged_, true)) {
            const std::string reason = engine == nullptr
                                           ? library_.loadError()
                                           : library_.libraryPath() + ": no engine entry points";
            DNLog("%s", reason.c_str());
        }
        return std::nullopt;
    }
    auto record = std::make_unique<DNAVMediaInfo>();
    if (engine->mediaInfo(path.c_str(), record.get()) != 0) return std::nullopt;
    // Filled by position: the order must match the fields of DNEngineStreamCounts, and a swap of
    // two fields of the same type would still compile.
    return DNEngineStreamCounts{record->videoStreams,
                                record->audioStreams,
                                record->probeScore,
                                record->subtitleStreams,
                                record->videoDurationMilliseconds,
                                record->videoStartMicroseconds,
                                record->videoFramesPerSecond,
                                record->audioStartMicroseconds,
                                record->durationMicroseconds,
                                record->audioDurationMilliseconds,
                                record->lengthsMeasured != 0,
                                identifiers(record->videoStreams, record->videoStreamIdentifiers),
                                identifiers(record->audioStreams, record->audioStreamIdentifiers),
                                record->clockJumps != 0,
                                identifiers(record->subtitleStreams, record->subtitleStreamIdentifiers)};
}
