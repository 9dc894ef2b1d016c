/*
 * Converts text between raw bytes and the valid UTF-8 that a property list can hold. Both
 * directions walk the input one code point at a time with ICU's U8_NEXT and copy ordinary
 * sequences through. The storing direction escapes what is malformed or already looks like an
 * escape, which lets the reading direction tell escapes from text.
 */
#include "platform/foundation/PropertyListText.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <limits>

namespace platform::detail {

namespace {

constexpr UChar32 kFirstByteCodePoint = 0x10FF80;
constexpr UChar32 kByteCodePointBase = 0x10FF00;

bool standsForAByte(UChar32 c) {
    return c >= kFirstByteCodePoint && c <= 0x10FFFF;
}

void appendByteCodePoint(std::string& out, unsigned char byte) {
    // Callers pass only bytes of 0x80 and above, because ASCII always decodes; 0x80 gives
    // U+10FF80, written as F4 8F BE 80.
    const UChar32 c = kByteCodePointBase + byte;
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string storedPropertyListText(std::string_view bytes) {
    // Nothing that large fits a property list; the writer refuses it anyway.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return std::string(bytes);
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    std::string out;
    bool changed = false;
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c >= 0 && !standsForAByte(c)) {
            out.append(bytes.data() + start, static_cast<std::size_t>(i - start));
            continue;
        }
        changed = true;
        // U8_NEXT may consume several malformed bytes at once, so each from start to i is escaped.
        // For E9 followed by 'b' it consumes only E9, and 'b' is kept.
        for (int32_t k = start; k < i; ++k) appendByteCodePoint(out, s[k]);
    }
    return changed ? out : std::string(bytes);
}

std::string propertyListTextFromStored(std::string_view stored) {
    if (stored.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return std::string(stored);
    const auto* s = reinterpret_cast<const uint8_t*>(stored.data());
    const auto length = static_cast<int32_t>(stored.size());
    std::string out;
    // An escape shrinks from four bytes to one and the rest is copied, so the result never
    // outgrows this.
    out.reserve(stored.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c >= 0 && standsForAByte(c))
            out.push_back(static_cast<char>(c - kByteCodePointBase));
        else
            out.append(stored.data() + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

}  // namespace platform::detail
