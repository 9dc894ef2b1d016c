/*
 * Walks the bytes one code point at a time with ICU and stops at the first malformed sequence.
 */
#include "platform/foundation/UTF8Text.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace platform {

bool isValidUTF8(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return false;
    const auto* text = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // Moves i past the sequence and makes c negative when it is ill-formed.
        U8_NEXT(text, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace platform
