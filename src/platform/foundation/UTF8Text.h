// Whether bytes are UTF-8 text. Linux names and files are bytes, and a Latin-1 desktop's name or a
// script saved in a Western code page is not UTF-8: callers that hand text on as UTF-8 ask first.
// Stateless; safe on any thread.
#pragma once

#include <string_view>

namespace platform {

// Well-formed UTF-8 only: no stray continuation byte, no overlong form, no surrogate, nothing
// above U+10FFFF, no sequence cut at the end. An empty text is UTF-8.
bool isValidUTF8(std::string_view bytes);

}  // namespace platform
