// Text encodings by number, the way the HTTP client records the character set of a response,
// with the conversion of bytes in such an encoding to UTF-8 (ICU).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

using NXStringEncoding = unsigned int;

inline constexpr NXStringEncoding NXASCIIStringEncoding = 1;
inline constexpr NXStringEncoding NXJapaneseEUCStringEncoding = 3;
inline constexpr NXStringEncoding NXUTF8StringEncoding = 4;
inline constexpr NXStringEncoding NXISOLatin1StringEncoding = 5;
inline constexpr NXStringEncoding NXShiftJISStringEncoding = 8;
inline constexpr NXStringEncoding NXISOLatin2StringEncoding = 9;
inline constexpr NXStringEncoding NXUnicodeStringEncoding = 10;
inline constexpr NXStringEncoding NXWindowsCP1251StringEncoding = 11;
inline constexpr NXStringEncoding NXWindowsCP1252StringEncoding = 12;
inline constexpr NXStringEncoding NXWindowsCP1253StringEncoding = 13;
inline constexpr NXStringEncoding NXWindowsCP1254StringEncoding = 14;
inline constexpr NXStringEncoding NXWindowsCP1250StringEncoding = 15;
inline constexpr NXStringEncoding NXISO2022JPStringEncoding = 21;
inline constexpr NXStringEncoding NXMacOSRomanStringEncoding = 30;
inline constexpr NXStringEncoding NXUTF16BigEndianStringEncoding = 0x90000100;
inline constexpr NXStringEncoding NXUTF16LittleEndianStringEncoding = 0x94000100;
inline constexpr NXStringEncoding NXUTF32StringEncoding = 0x8c000100;
inline constexpr NXStringEncoding NXUTF32BigEndianStringEncoding = 0x98000100;
inline constexpr NXStringEncoding NXUTF32LittleEndianStringEncoding = 0x9c000100;

// The encoding of an IANA character-set name ("utf-8", "ISO-8859-1", "windows-1251" ...);
// nullopt when the name is unknown.
std::optional<NXStringEncoding> NXStringEncodingFromIANACharsetName(std::string_view name);

// The bytes read in the encoding, as UTF-8; nullopt when the encoding is unknown or the bytes
// are not valid in it.
std::optional<std::string> NXStringFromData(const platform::Data& data, NXStringEncoding encoding);

// Each byte read as one ISO Latin-1 character, written as UTF-8; every byte string converts.
std::string NXLatin1ToUTF8(std::string_view bytes);
