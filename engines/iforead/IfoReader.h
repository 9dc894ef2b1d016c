// The DVD structure reader on libdvdread, run in this process. libdvdread trusts the information
// files it reads (a damaged one can make it free memory twice or ask for gigabytes), so the
// program never calls this directly: the reader library runs it in a child process
// (iforead-worker) and only that process, or a benchmark of the bare reading, links it.
#pragma once

#include "iforead.h"

namespace iforead {

// Reads the DVD at path; nullptr when it holds no readable DVD-Video, with the reason given to
// `log` (which may be null). Release the record with releaseDVDInfo.
IFODVDInfo* readDVDStructure(const char* path, IFODebugLogFunction log);

}  // namespace iforead
