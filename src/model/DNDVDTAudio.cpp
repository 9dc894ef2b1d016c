/*
 * Ranks a codec by its upper-cased name, with AC and DT matched as prefixes, so "ac3" gives 100.
 */
#include "model/DNDVDTAudio.h"

#include "platform/foundation/ASCIICase.h"

std::int32_t DNDVDTAudio::audioCodecPriority() const {
    const std::string codec = platform::uppercaseASCII(audioCodec_);
    if (codec.rfind("AC", 0) == 0 || codec.rfind("DT", 0) == 0) return 100;
    if (codec == "MPEG2") return 99;
    if (codec == "MPEG1") return 98;
    if (codec == "LPCM") return -1;
    return 0;
}
