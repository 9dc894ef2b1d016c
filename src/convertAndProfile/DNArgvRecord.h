// DNArgvRecord: one argument vector for one engine run, in the fixed form the engine libraries
// take (argc, and argv as 128 buffers of 2048 bytes, the first argument being the program-name
// slot). A builder makes and fills it on the conversion thread, the conversion manager hands it to
// one engine run and then frees it; it is never reused.
//
// The record also owns the temporary files that its vector names (subtitle copies, join lists,
// watermark pictures): they exist for its run only and are removed when the record is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A record holds fewer than MaxArguNumber arguments, each shorter than MaxCharLength bytes.
inline constexpr int MaxArguNumber = 128;
inline constexpr int MaxCharLength = 2048;

struct DNArgvRecord {
    // Seconds of the input the run converts; 0 converts the whole input.
    std::int32_t runLength = 0;
    // Arguments in use, 0 to MaxArguNumber - 1.
    std::int32_t argc = 0;
    // All MaxArguNumber buffers exist while the record is alive: argv[argc] is an empty text, not
    // null, so engines must count by argc.
    char* argv[MaxArguNumber] = {};
    // Files made for this run only; removed by DNFreeArgvRecord.
    std::vector<std::string> temporaryFiles;

    DNArgvRecord() = default;
    ~DNArgvRecord();
    DNArgvRecord(const DNArgvRecord&) = delete;
    DNArgvRecord& operator=(const DNArgvRecord&) = delete;

    // The used arguments, for logging and tests.
    std::vector<std::string> arguments() const;
};

using DNArgvRecordPtr = std::unique_ptr<DNArgvRecord>;

// A record with runLength 0, argc 0 and every buffer allocated and zero-filled.
DNArgvRecordPtr DNCreateArgvRecord();

// Releases each buffer that is present and clears its pointer, then removes the record's
// temporary files; a second call does nothing. The conversion manager calls it after the run
// (destroying the record does the same). Returns 0.
int DNFreeArgvRecord(DNArgvRecord* record);

// Writes the text into the next free buffer. False, with the record unchanged, when the text has
// MaxCharLength bytes or more (or holds a zero byte), when the record already holds
// MaxArguNumber - 1 arguments, or when its buffers were freed.
bool DNAppendArgvArgument(DNArgvRecord& record, std::string_view text);

// Writes the used arguments to the log as one line, each followed by one blank. A null record
// (a builder that could not build) is logged as a construction failure; the caller then fails
// the item. Nothing here ends the process.
void DNLogArgvRecord(const DNArgvRecord* record);

// A debugging print of the arguments to standard output; nothing for a null record.
void DNPrintArgvRecord(const DNArgvRecord* record);

// The engine's frame-rate text for a profile or source rate: the rates of the table the builders
// share ("23.976" gives "24000/1001"), whole rates as they are ("50"), rates a hair off a
// 1000/1001 rate as that rate ("59.94" gives "60000/1001"), other decimal rates as their exact
// fraction ("12.5" gives "25/2"), a fraction "a/b" as it stands. A text that names no positive
// rate gives "24000/1001".
std::string DNFrameRateToRational(const std::string& rate);
