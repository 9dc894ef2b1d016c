// Character-set detection of text (subtitle files) on uchardet, behind a small detector object and
// plain functions that keep the detected name in a buffer the caller owns. A detector is used by
// one thread at a time; separate detectors may run on separate threads.
//
// uchardet names UTF-16 text without a byte-order mark "ASCII" or nothing at all, so the detector
// first looks at the zero bytes: text that reads as UTF-16 with a fair share of ASCII characters
// (digits, time codes and line breaks abound in subtitles) is reported as "UTF-16LE" or "UTF-16BE"
// without asking uchardet.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

struct uchardet;

class DllDetector {
public:
    // The detector has all language groups' probers; valid() is NO when uchardet could not make one.
    DllDetector();
    ~DllDetector();
    DllDetector(const DllDetector&) = delete;
    DllDetector& operator=(const DllDetector&) = delete;

    bool valid() const { return detector_ != nullptr; }

    // Feeds more bytes of the text. 0 when they were accepted, -1 when the detector failed.
    int HandleData(const char* data, std::size_t length);
    // The text is complete: reports the character set when a decision was reached.
    void DataEnd();
    // Keeps a copy of the name as the reported character set.
    void Report(const char* charset);
    // Starts over for another text; the reported name becomes empty.
    void Reset();

    // The name last reported; null before the first report.
    const char* reportedCharset() const { return reportedCharset_ ? reportedCharset_->c_str() : nullptr; }

private:
    // Counts of the text read as 16-bit units, in each byte order.
    struct Utf16Evidence {
        std::size_t units = 0;
        std::size_t nulUnits = 0;
        std::size_t lineBreaks[2] = {};  // [0] little-endian, [1] big-endian
        std::size_t ascii[2] = {};
        bool byteOrderMark = false;
        int pendingByte = -1;  // the first byte of a unit split between two chunks
    };

    void countUnits(const unsigned char* bytes, std::size_t length);
    void checkUtf8(const unsigned char* bytes, std::size_t length);
    const char* utf16WithoutByteOrderMark() const;

    uchardet* detector_;
    std::optional<std::string> reportedCharset_;
    Utf16Evidence evidence_;
    // Whether every byte so far forms well-made UTF-8, and whether any character took several bytes.
    struct Utf8Evidence {
        bool valid = true;
        bool multiByte = false;
        int pendingContinuations = 0;
    } utf8_;
};

// Results: 0 success, -1 failure, -2 no detector.
int DllDetectorCreate(DllDetector** detector);
void DllDetectorDelete(DllDetector* detector);
int DllDetectorHandleData(DllDetector* detector, const char* data, std::size_t length);
int DllDetectorDataEnd(DllDetector* detector);
int DllDetectorReset(DllDetector* detector);
// Copies the reported name with its terminating zero when it fits in capacity bytes; with no or an
// empty name, writes the empty string. -1 (buffer untouched) when there is no buffer or it is too
// small.
int DllDetectorGetCharset(DllDetector* detector, char* buffer, std::size_t capacity);
