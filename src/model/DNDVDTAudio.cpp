#include "model/DNDVDTAudio.h"

#include <algorithm>
#include <cctype>

std::int32_t DNDVDTAudio::audioCodecPriority() const {
    std::string codec = audioCodec_;
    std::transform(codec.begin(), codec.end(), codec.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    if (codec.rfind("AC", 0) == 0 || codec.rfind("DT", 0) == 0) return 100;
    if (codec == "MPEG2") return 99;
    if (codec == "MPEG1") return 98;
    if (codec == "LPCM") return -1;
    return 0;
}
