#include "convertAndProfile/encoder/DNQVPlayerDump.h"

#include <cstdio>
#include <string>

std::int32_t DNQVPlayer::dumpTime() const {
    return static_cast<std::int32_t>(static_cast<float>(dumpEndPos_.load()) * progress_.load() / 100.0f);
}

bool DNQVPlayer::takeLine(std::string_view line) {
    if (line.substr(0, 4) != "dump") return false;
    const std::string text(line);
    long long bytes = 0;
    float percent = 0;
    if (std::sscanf(text.c_str(), "dump: %lld bytes written (~%f", &bytes, &percent) != 2) return false;
    if (bytes < 0 || percent < 0 || percent > 100) return false;
    dumpbytes_ = bytes;
    progress_ = percent;
    return bytes >= 1;
}

void DNQVPlayer::resetReadings() {
    progress_ = 0;
    dumpbytes_ = 0;
}
