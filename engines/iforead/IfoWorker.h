// The child process that reads a DVD for the reader library: its program name in the library's
// folder and its exit statuses. It takes the path as its one argument, writes the encoded record
// (IfoRecordCodec.h) on its standard output and every message, one a line, on its standard error.
#pragma once

namespace iforead {

constexpr const char* kWorkerProgram = "iforead-worker";

// The answer is on standard output.
constexpr int kWorkerRead = 0;
constexpr int kWorkerWrongCall = 2;
// The path holds no readable DVD-Video; the reason was written as a message.
constexpr int kWorkerNoDVD = 3;
constexpr int kWorkerUnlimited = 4;
constexpr int kWorkerCannotAnswer = 5;
// Any other status, and an end by a signal, means the reading broke down.

}  // namespace iforead
