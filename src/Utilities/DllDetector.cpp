/*
 * Detects a text's character set from chunks of bytes. HandleData gives each chunk to the UTF-16
 * counts, the UTF-8 check and uchardet; DataEnd then decides in that order and the first answer
 * wins. The plain functions wrap the object for callers that hold only a pointer. Feed all chunks,
 * call DataEnd, then read the name; Reset must come before another text, or the old counts carry
 * over.
 */
#include "Utilities/DllDetector.h"

#include <uchardet/uchardet.h>

#include <cstring>
#include <new>

DllDetector::DllDetector() : detector_(uchardet_new()) {}

DllDetector::~DllDetector() {
    if (detector_) uchardet_delete(detector_);
}

int DllDetector::HandleData(const char* data, std::size_t length) {
    if (!detector_ || (!data && length > 0)) return -1;
    // countUnits reads bytes[0] when a byte is pending, so an empty chunk must not get that far.
    if (length == 0) return 0;
    countUnits(reinterpret_cast<const unsigned char*>(data), length);
    checkUtf8(reinterpret_cast<const unsigned char*>(data), length);
    return uchardet_handle_data(detector_, data, length) == 0 ? 0 : -1;
}

namespace {

bool isAsciiText(unsigned value) {
    return value == '\t' || value == '\n' || value == '\r' || (value >= 0x20 && value < 0x7F);
}

}  // namespace

// Pairs bytes across chunk borders. With two chunks of three bytes, the third byte waits in
// pendingByte and forms a unit with the first byte of the next chunk, giving three units in all.
void DllDetector::countUnits(const unsigned char* bytes, std::size_t length) {
    std::size_t i = 0;
    auto count = [this](unsigned first, unsigned second) {
        // The old count is tested, so only the very first unit of the text can be a byte-order
        // mark.
        if (evidence_.units++ == 0) {
            evidence_.byteOrderMark = (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF);
        }
        if (first == 0 && second == 0) ++evidence_.nulUnits;
        // The bytes 0A 00 give 0x000A in little-endian and 0x0A00 in big-endian order, so they
        // count as a line break for the first only.
        const unsigned values[2] = {first | second << 8, first << 8 | second};
        for (int order = 0; order < 2; ++order) {
            if (values[order] == '\n' || values[order] == '\r') ++evidence_.lineBreaks[order];
            if (isAsciiText(values[order])) ++evidence_.ascii[order];
        }
    };
    if (evidence_.pendingByte >= 0) {
        count(static_cast<unsigned>(evidence_.pendingByte), bytes[0]);
        evidence_.pendingByte = -1;
        i = 1;
    }
    for (; i + 1 < length; i += 2) count(bytes[i], bytes[i + 1]);
    if (i < length) evidence_.pendingByte = bytes[i];
}

// Short texts with a few accented letters fool the statistical detector into a Latin code page, but
// well-made UTF-8 with multi-byte characters is almost never anything else.
void DllDetector::checkUtf8(const unsigned char* bytes, std::size_t length) {
    Utf8Evidence& e = utf8_;
    // Once `valid` is false it stays so until Reset, and later chunks skip the loop. A character
    // split between chunks goes on through pendingContinuations.
    for (std::size_t i = 0; i < length && e.valid; ++i) {
        const unsigned char byte = bytes[i];
        if (e.pendingContinuations > 0) {
            if ((byte & 0xC0) != 0x80) e.valid = false;
            --e.pendingContinuations;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            e.pendingContinuations = 1;
            e.multiByte = true;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            e.pendingContinuations = 2;
            e.multiByte = true;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            e.pendingContinuations = 3;
            e.multiByte = true;
        } else if (byte >= 0x80 || byte == 0) {
            // Stray continuation bytes, 0xC0, 0xC1 and everything from 0xF5 up end here, as none
            // can start a well-made character.
            e.valid = false;
        }
    }
}

// A 16-bit unit reads as ASCII only when one of its bytes is zero, and text in 8-bit and multi-byte
// encodings has no zero bytes. The byte order is the one in which the line breaks read right: an ideograph
// such as U+4E00 also reads as an ASCII letter the wrong way round, a line break hardly ever does. UTF-32 is
// all NUL units in between.
const char* DllDetector::utf16WithoutByteOrderMark() const {
    const Utf16Evidence& e = evidence_;
    // More than one NUL unit in 16 rules UTF-16 out: of 160 units, 10 may be NUL but 11 may not.
    if (e.units == 0 || e.byteOrderMark || e.nulUnits * 16 > e.units) return nullptr;
    int order;
    if (e.lineBreaks[0] != e.lineBreaks[1]) {
        order = e.lineBreaks[0] > e.lineBreaks[1] ? 0 : 1;
    } else if (e.ascii[0] != e.ascii[1]) {
        order = e.ascii[0] > e.ascii[1] ? 0 : 1;
    } else {
        return nullptr;
    }
    // At least one unit in 32 must read as ASCII: of 320 units, 9 are too few and 10 are enough.
    if (e.ascii[order] * 32 < e.units) return nullptr;
    return order == 0 ? "UTF-16LE" : "UTF-16BE";
}

void DllDetector::DataEnd() {
    if (!detector_) return;
    if (const char* utf16 = utf16WithoutByteOrderMark()) {
        Report(utf16);
        return;
    }
    // Plain ASCII is valid but has no multi-byte character, so it goes on to uchardet, as does a
    // text that ends inside a character.
    if (utf8_.valid && utf8_.multiByte && utf8_.pendingContinuations == 0) {
        Report("UTF-8");
        return;
    }
    uchardet_data_end(detector_);
    const char* charset = uchardet_get_charset(detector_);
    // Without a decision the reported name stays as it was: null in a new detector, empty after
    // Reset.
    if (charset && *charset) Report(charset);
}

void DllDetector::Report(const char* charset) {
    reportedCharset_ = charset ? charset : "";
}

void DllDetector::Reset() {
    if (detector_) uchardet_reset(detector_);
    evidence_ = Utf16Evidence();
    utf8_ = Utf8Evidence();
    reportedCharset_ = std::string();
}

int DllDetectorCreate(DllDetector** detector) {
    if (!detector) return -1;
    auto* made = new (std::nothrow) DllDetector();
    // An object can exist without a uchardet handle, so valid() is tested too. The caller's
    // pointer is written only on success.
    if (!made || !made->valid()) {
        delete made;
        return -1;
    }
    *detector = made;
    return 0;
}

void DllDetectorDelete(DllDetector* detector) {
    delete detector;
}

int DllDetectorHandleData(DllDetector* detector, const char* data, std::size_t length) {
    if (!detector) return -2;
    return detector->HandleData(data, length);
}

int DllDetectorDataEnd(DllDetector* detector) {
    if (!detector) return -2;
    detector->DataEnd();
    return 0;
}

int DllDetectorReset(DllDetector* detector) {
    if (!detector) return -2;
    detector->Reset();
    return 0;
}

int DllDetectorGetCharset(DllDetector* detector, char* buffer, std::size_t capacity) {
    if (!detector) return -2;
    if (!buffer) return -1;
    const char* name = detector->reportedCharset();
    if (name && *name) {
        // The size includes the terminating zero: "UTF-8" needs 6 bytes, and a capacity of 5 gives
        // -1.
        std::size_t size = std::strlen(name) + 1;
        if (capacity < size) return -1;
        std::memcpy(buffer, name, size);
        return 0;
    }
    if (capacity == 0) return -1;
    buffer[0] = '\0';
    return 0;
}
