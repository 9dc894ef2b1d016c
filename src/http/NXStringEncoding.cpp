/*
 * Maps character-set names to encoding numbers and converts bytes in a numbered encoding to UTF-8,
 * with one table serving both directions. A name is first reduced to ICU's canonical converter
 * name and then matched against the table's canonical names; a number is looked up directly to get
 * the converter to open. Unknown names, unknown numbers and undecodable bytes come back as
 * nullopt, so a caller can tell them from empty text. The Latin-1 conversion stands apart: it
 * needs no ICU and cannot fail.
 */
#include "http/NXStringEncoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <string>
#include <vector>

namespace {

struct EncodingName {
    NXStringEncoding encoding;
    const char* converter;  // a name ICU knows
};

// Encodings beyond the numbered ones above are numbered as 0x80000000 plus their code in the
// wider table of encodings those numbers come from.
constexpr EncodingName kEncodings[] = {
    {NXASCIIStringEncoding, "US-ASCII"},
    {NXJapaneseEUCStringEncoding, "EUC-JP"},
    {NXUTF8StringEncoding, "UTF-8"},
    {NXISOLatin1StringEncoding, "ISO-8859-1"},
    {NXShiftJISStringEncoding, "Shift_JIS"},
    {NXISOLatin2StringEncoding, "ISO-8859-2"},
    {NXUnicodeStringEncoding, "UTF-16"},
    {NXWindowsCP1251StringEncoding, "windows-1251"},
    {NXWindowsCP1252StringEncoding, "windows-1252"},
    {NXWindowsCP1253StringEncoding, "windows-1253"},
    {NXWindowsCP1254StringEncoding, "windows-1254"},
    {NXWindowsCP1250StringEncoding, "windows-1250"},
    {NXISO2022JPStringEncoding, "ISO-2022-JP"},
    {NXMacOSRomanStringEncoding, "macintosh"},
    {NXUTF16BigEndianStringEncoding, "UTF-16BE"},
    {NXUTF16LittleEndianStringEncoding, "UTF-16LE"},
    {NXUTF32StringEncoding, "UTF-32"},
    {NXUTF32BigEndianStringEncoding, "UTF-32BE"},
    {NXUTF32LittleEndianStringEncoding, "UTF-32LE"},
    {0x80000000u + 0x0203, "ISO-8859-3"},
    {0x80000000u + 0x0204, "ISO-8859-4"},
    {0x80000000u + 0x0205, "ISO-8859-5"},
    {0x80000000u + 0x0206, "ISO-8859-6"},
    {0x80000000u + 0x0207, "ISO-8859-7"},
    {0x80000000u + 0x0208, "ISO-8859-8"},
    {0x80000000u + 0x0209, "ISO-8859-9"},
    {0x80000000u + 0x020D, "ISO-8859-13"},
    {0x80000000u + 0x020F, "ISO-8859-15"},
    {0x80000000u + 0x0421, "GBK"},
    {0x80000000u + 0x0632, "GB18030"},
    {0x80000000u + 0x0930, "GB2312"},
    {0x80000000u + 0x0940, "EUC-KR"},
    {0x80000000u + 0x0A02, "KOI8-R"},
    {0x80000000u + 0x0A03, "Big5"},
    {0x80000000u + 0x0A08, "KOI8-U"},
    {0x80000000u + 0x0504, "windows-1255"},
    {0x80000000u + 0x0505, "windows-1256"},
    {0x80000000u + 0x0506, "windows-1257"},
    {0x80000000u + 0x0508, "windows-1258"},
    {0x80000000u + 0x0422, "windows-949"},
    {0x80000000u + 0x0423, "Big5-HKSCS"},
    {0x80000000u + 0x041D, "windows-874"},
};

// ICU's own name for a converter, so that aliases ("utf8", "latin1") compare equal.
std::optional<std::string> canonicalConverterName(const char* name) {
    // ICU functions do nothing once the status holds a failure, so one check can cover several
    // calls.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &status);
    if (U_FAILURE(status) || !converter) return std::nullopt;
    const char* canonical = ucnv_getName(converter, &status);
    std::optional<std::string> result;
    // The name belongs to the converter, so it is copied into the result before the converter is
    // closed.
    if (U_SUCCESS(status) && canonical) result = canonical;
    ucnv_close(converter);
    return result;
}

// A linear search that returns null for a number not in the table; the caller must test for it,
// because ICU takes a null name to mean its default converter.
const char* converterFor(NXStringEncoding encoding) {
    for (const auto& entry : kEncodings) {
        if (entry.encoding == encoding) return entry.converter;
    }
    return nullptr;
}

}  // namespace

std::optional<NXStringEncoding> NXStringEncodingFromIANACharsetName(std::string_view name) {
    if (name.empty() || name.size() > 64) return std::nullopt;
    // ICU needs a terminated string, which a string_view does not promise.
    const std::string text(name);
    auto wanted = canonicalConverterName(text.c_str());
    if (!wanted) return std::nullopt;
    // The table's names are resolved once, on the first call that gets this far, because each one
    // means opening a converter. An entry this ICU build cannot open stays nullopt and never
    // matches, since the wanted name has a value here. Example: "latin1" resolves to "ISO-8859-1",
    // which gives 5.
    static const std::vector<std::pair<std::optional<std::string>, NXStringEncoding>> canonical = [] {
        std::vector<std::pair<std::optional<std::string>, NXStringEncoding>> names;
        for (const auto& entry : kEncodings)
            names.emplace_back(canonicalConverterName(entry.converter), entry.encoding);
        return names;
    }();
    for (const auto& [canonicalName, encoding] : canonical) {
        if (canonicalName == wanted) return encoding;
    }
    return std::nullopt;
}

std::optional<std::string> NXStringFromData(const platform::Data& data, NXStringEncoding encoding) {
    const char* name = converterFor(encoding);
    if (!name) return std::nullopt;
    if (data.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* from = ucnv_open(name, &status);
    // A failed open returns null, so there is nothing to close yet.
    if (U_FAILURE(status)) return std::nullopt;
    // Invalid bytes are an error, not a replacement character: the caller asked for this encoding.
    ucnv_setToUCallBack(from, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    UConverter* to = ucnv_open("UTF-8", &status);
    if (U_FAILURE(status)) {
        ucnv_close(from);
        return std::nullopt;
    }
    // Four output bytes per input byte plus 16: 100 bytes get room for 416. Output that did not
    // fit would end as an ICU overflow error, and so as nullopt, not as cut text.
    std::string out(data.size() * 4 + 16, '\0');
    char* target = out.data();
    const char* source = reinterpret_cast<const char*>(data.data());
    // The whole input goes through in one call with reset and flush set. Flush makes a character
    // cut off at the end an error, and lets ICU use its own pivot buffer in place of the null
    // pointers.
    ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, source + data.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    ucnv_close(from);
    ucnv_close(to);
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

std::string NXLatin1ToUTF8(std::string_view bytes) {
    std::string out;
    // The bytes must be read as unsigned: where char is signed, 0xE9 would be negative, pass the
    // test below and be copied as it is.
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}
