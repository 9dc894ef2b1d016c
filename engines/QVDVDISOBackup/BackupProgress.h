// The tool's progress lines, "<P% READ TOTAL>" on standard output, one line a write. A line is
// printed when the percent moves, and once when the first sectors are read, so that the program
// learns at once that the backup has begun.
#pragma once

#include <cstdint>
#include <cstdio>

class BackupProgress {
public:
    explicit BackupProgress(std::int64_t totalSectors) : total_(totalSectors > 0 ? totalSectors : 0) {}

    void update(std::int64_t readSectors) {
        const int percent = total_ > 0 ? static_cast<int>(readSectors * 100 / total_) : 0;
        if (percent == lastPercent_ && !(readSectors > 0 && !begun_)) return;
        begun_ = readSectors > 0;
        lastPercent_ = percent;
        std::printf("<%d%% %lld %lld>\n", percent, static_cast<long long>(readSectors),
                    static_cast<long long>(total_));
        std::fflush(stdout);
    }

private:
    std::int64_t total_;
    int lastPercent_ = -1;
    bool begun_ = false;
};
