// The stream dump's runner: the player (Contents/fws/QVPlayer) writes a title's packs unchanged
// to a file and prints "dump: N bytes written (~P%)", one line a write. The runner reads every line
// for the bytes and the percent, and sends the manager the started event once the first bytes are
// written. The seconds done are the percent of the run length.
//
// Threads: as DNBackupToolRunner; the figures are atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "convertAndProfile/encoder/DNBackupToolRunner.h"

class DNQVPlayer final : public DNBackupToolRunner {
public:
    float progress() const { return progress_.load(); }
    void setProgress(float progress) { progress_ = progress; }
    std::int64_t dumpbytes() const { return dumpbytes_.load(); }
    void setDumpbytes(std::int64_t bytes) { dumpbytes_ = bytes; }
    // The run length in seconds that the percent is reckoned over.
    void setDumpEndPos(std::int32_t seconds) { dumpEndPos_ = seconds; }
    // The seconds of the run length that the percent stands for.
    std::int32_t dumpTime() const;

protected:
    bool takeLine(std::string_view line) override;
    void resetReadings() override;

private:
    std::atomic<float> progress_{0};
    std::atomic<std::int64_t> dumpbytes_{0};
    std::atomic<std::int32_t> dumpEndPos_{0};
};
