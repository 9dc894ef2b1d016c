// Copies an image file byte for byte, or a disc's device sector by sector up to the end of the
// disc's volume, into an open output, with progress lines as it goes.
#pragma once

#include <atomic>
#include <string>

// The outcome of a copy; `status` is a QVDVDISOBackupStatus.
struct CopyOutcome {
    int status = 0;
    std::string error;
};

// `source` is open for reading; `output` for writing, and empty. A stop ends the copy between
// two chunks.
CopyOutcome copyImageFile(int source, int output, const std::atomic<bool>& stop);
CopyOutcome copyDiscDevice(int source, const std::string& sourcePath, int output,
                           const std::atomic<bool>& stop);
