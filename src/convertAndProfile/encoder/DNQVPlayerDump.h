// The stream dump's runner: the player (Contents/fws/QVPlayer) writes a title's packs unchanged
// to a file and prints "dump: N bytes written (~P%)", one line a write. The runner reads every line
// for the bytes and the percent, and sends the manager the started event once the first bytes are
// written. The seconds done are the percent of the run length.
//
// Threads: DNQVPlayerSetCallback, DNQVPlayerDumpStart and DNQVPlayerClearCallback come from the
// conversion thread, one run at a time; DNQVPlayerDumpProgress, DNQVPlayerDumpTime and
// DNQVPlayerDumpStop from any thread while it runs. The figures are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "convertAndProfile/encoder/DNBackupToolRunner.h"

class DNQVPlayer final : public DNBackupToolRunner {
public:
    static DNQVPlayer& shareQVPlayer();

    // Runs the player with the arguments to its end; `endPos` is the seconds the dump's percent
    // is reckoned over. The player's exit status (0 done), or a DNBackupToolResult.
    std::int32_t startQVPlayer(const std::vector<std::string>& arguments, std::int32_t endPos);
    void stopQVPlayerDump() { stopTool(); }

    // The player in the bundle; tests may name another.
    static std::string toolPath();
    static void setToolPath(const std::string& path);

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

// The functions the conversion manager runs the dump through.
void DNQVPlayerSetCallback(DNEngineEventCallback callback, void* userData);
// Each of the argc arguments, the first one included, is an argument of the player.
int DNQVPlayerDumpStart(int argc, char** argv, int runLength);
int DNQVPlayerDumpProgress();
int DNQVPlayerDumpTime();
void DNQVPlayerDumpStop();
void DNQVPlayerClearCallback();
