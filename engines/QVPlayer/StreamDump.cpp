#include "StreamDump.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "TitleCheck.h"
#include "TitleReader.h"

namespace qvplayer {

namespace {

constexpr int kSectorsPerRead = 64;

std::string writeFailure() {
    return "The dump cannot be written: " + std::string(std::strerror(errno)) + ".";
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return StreamDumpFailed;
}

// The start time of the video object unit that a navigation pack opens, in 90 kHz ticks; -1 for
// any other pack. A navigation pack is a pack header, a system header and the presentation
// control packet (private stream 2, substream 0), whose general part holds the unit's start time.
std::int64_t navigationPackStart(const std::uint8_t* pack) {
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return -1;
    std::size_t at = 14 + (pack[13] & 0x07);
    if (pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1 || pack[at + 3] != 0xBB) return -1;
    at += 6 + (std::size_t(pack[at + 4]) << 8 | pack[at + 5]);
    if (at + 7 + 16 > iforead::kSectorSize) return -1;
    if (pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1 || pack[at + 3] != 0xBF || pack[at + 6] != 0)
        return -1;
    const std::uint8_t* start = pack + at + 7 + 12;
    return std::int64_t(start[0]) << 24 | std::int64_t(start[1]) << 16 | std::int64_t(start[2]) << 8 |
           start[3];
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, bytes, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// Where in the title the packs being read lie: their cell, and the seconds of the title at which
// each video object unit starts (the cell's own start plus the unit's time inside the cell).
class TitleClock {
public:
    explicit TitleClock(const iforead::TitlePlayback& playback) : cells_(playback.cells) {
        double seconds = 0;
        for (const auto& cell : cells_) {
            cellStarts_.push_back(seconds);
            seconds += cell.seconds;
        }
    }
    // The cell that plays at `seconds` (the last one past the end).
    std::size_t cellAt(double seconds) const {
        std::size_t cell = 0;
        while (cell + 1 < cells_.size() && cellStarts_[cell] + cells_[cell].seconds <= seconds) ++cell;
        return cell;
    }
    void beginAtCell(std::size_t cell) {
        cell_ = cell;
        sectorsLeftInCell_ = sectorsOf(cell);
        firstUnitStart_ = -1;
    }
    // The next pack read; its unit's start in title seconds when it is a navigation pack, else -1.
    double advance(const std::uint8_t* pack) {
        if (sectorsLeftInCell_ == 0 && cell_ + 1 < cells_.size()) beginAtCell(cell_ + 1);
        if (sectorsLeftInCell_ > 0) --sectorsLeftInCell_;
        const std::int64_t start = navigationPackStart(pack);
        if (start < 0) return -1;
        if (firstUnitStart_ < 0) firstUnitStart_ = start;
        return cellStarts_[cell_] + double(start - firstUnitStart_) / 90000.0;
    }

private:
    std::uint64_t sectorsOf(std::size_t cell) const {
        return std::uint64_t(cells_[cell].lastSector) - cells_[cell].firstSector + 1;
    }

    std::vector<iforead::TitleCell> cells_;
    std::vector<double> cellStarts_;
    std::size_t cell_ = 0;
    std::uint64_t sectorsLeftInCell_ = 0;
    std::int64_t firstUnitStart_ = -1;
};

// Collects the packs to write and writes them a read's worth at a time, with the progress line.
class DumpWriter {
public:
    DumpWriter(int output, double span) : output_(output), span_(span) {}

    void add(const std::uint8_t* pack) { waiting_.insert(waiting_.end(), pack, pack + iforead::kSectorSize); }
    // The units before the start second are held back until the unit holding it is known.
    void dropWaiting() { waiting_.clear(); }
    bool flush(double secondsDone) {
        if (waiting_.empty()) return true;
        if (!writeAll(output_, waiting_.data(), waiting_.size())) return false;
        written_ += static_cast<long long>(waiting_.size());
        waiting_.clear();
        show(span_ > 0 ? std::clamp(secondsDone / span_ * 100.0, 0.0, 100.0) : 0.0);
        return true;
    }
    long long written() const { return written_; }
    // The last write may have ended short of the span (a title that ends early): the end is 100 %.
    void finish() {
        if (shown_ < 100.0) show(100.0);
    }

private:
    void show(double percent) {
        shown_ = percent;
        std::printf("dump: %lld bytes written (~%.1f%%)\n", written_, percent);
        std::fflush(stdout);
    }

    int output_;
    double span_;
    std::vector<std::uint8_t> waiting_;
    long long written_ = 0;
    double shown_ = -1;
};

enum class Copy { Done, Stopped, Failed };

struct CopyResult {
    Copy outcome = Copy::Done;
    std::string reason;
};

CopyResult copyPacks(iforead::TitleReader& reader, double start, double length, int output,
                     const std::atomic<bool>& stop) {
    const auto& playback = reader.playback();
    const double end = length > 0 ? start + length : playback.seconds;
    TitleClock clock(playback);
    const std::size_t firstCell = clock.cellAt(start);
    clock.beginAtCell(firstCell);
    reader.seekToCell(firstCell);
    DumpWriter writer(output, end - start);
    // Until the unit holding the start is found, the packs since the last unit start wait.
    bool begun = start <= 0;
    double unitStart = start;
    std::vector<std::uint8_t> buffer(kSectorsPerRead * iforead::kSectorSize);
    for (;;) {
        if (stop) return {Copy::Stopped, {}};
        const int count = reader.read(buffer.data(), kSectorsPerRead);
        if (count < 0)
            return {Copy::Failed, "The disc could not be read: it may be damaged or was taken out."};
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* pack = buffer.data() + std::ptrdiff_t(i) * iforead::kSectorSize;
            if (iforead::isScrambledPack(pack)) return {Copy::Failed, iforead::kEncryptedDiscMessage};
            const double unit = clock.advance(pack);
            if (unit >= 0) {
                if (!begun && unit > start + 1e-6) begun = true;  // the waiting unit holds the start
                if (!begun) writer.dropWaiting();
                if (begun && length > 0 && unit >= end - 1e-6) {
                    if (!writer.flush(end - start)) return {Copy::Failed, writeFailure()};
                    writer.finish();
                    return {};
                }
                unitStart = unit;
            }
            writer.add(pack);
        }
        if (begun && !writer.flush(unitStart - start)) return {Copy::Failed, writeFailure()};
    }
    if (!begun && start < playback.seconds) begun = true;  // the last unit holds the start
    if (begun && !writer.flush(end - start)) return {Copy::Failed, writeFailure()};
    if (writer.written() == 0) return {Copy::Failed, "The title ends before the dump's start."};
    writer.finish();
    return {};
}

}  // namespace

int runStreamDump(const PlayerOptions& options, const std::atomic<bool>& stop) {
    // The disc is read before anything is written, so a disc that cannot be read leaves nothing;
    // a damaged one is met first by a limited child, not by this process.
    std::string error;
    if (iforead::checkTitleInChild(options.dvdDevice, options.dvdTitle, error) !=
        iforead::TitleCheck::Readable)
        return fail(error);
    auto reader = iforead::TitleReader::open(options.dvdDevice, options.dvdTitle, error);
    if (!reader) return fail(error);
    if (::access(options.dumpFile.c_str(), F_OK) == 0)
        return fail("A file is already at " + options.dumpFile + "; it was left as it is.");
    CopyResult result;
    {
        engine_process::OutputFile output(options.dumpFile);
        if (!output.prepare(error)) return fail(error);
        // New and empty: truncating it would make the file system write it all out on closing.
        const int descriptor = ::open(output.writingPath().c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0) return fail(writeFailure());
        result = copyPacks(*reader, options.startSeconds, options.dumpSeconds, descriptor, stop);
        if (::close(descriptor) != 0 && result.outcome == Copy::Done) result = {Copy::Failed, writeFailure()};
        if (result.outcome == Copy::Done && stop) result = {Copy::Stopped, {}};
        if (result.outcome == Copy::Done && !output.commit(error)) return fail(error);
        // Leaving the scope removes an unfinished file.
    }
    switch (result.outcome) {
        case Copy::Done:
            return StreamDumpDone;
        case Copy::Stopped:
            std::signal(SIGTERM, SIG_DFL);
            std::raise(SIGTERM);
            return StreamDumpFailed;  // not reached
        case Copy::Failed:
            break;
    }
    return fail(result.reason);
}

}  // namespace qvplayer
