// How property lists keep text that is not UTF-8. Linux names are bytes, so a folder name may be
// Latin-1; the binary form stores text as UTF-16 and the XML form must stay valid XML, and neither
// can hold such bytes. Each byte that is not part of valid UTF-8 is stored as one code point of
// U+10FF80..U+10FFFF (the end of the last private use plane: the byte 0xE9 is U+10FFE9), and valid
// UTF-8 is stored unchanged, so lists written before keep reading as they were. Text that really
// holds one of those 128 code points stores it as its four bytes, each so escaped; it is the one
// case whose stored form differs from before. Stateless; safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// Valid UTF-8 (holding no code point of the range above) is returned unchanged.
std::string storedPropertyListText(std::string_view bytes);
// The inverse: each code point of the range becomes its byte again; everything else is kept.
std::string propertyListTextFromStored(std::string_view stored);

}  // namespace platform::detail
