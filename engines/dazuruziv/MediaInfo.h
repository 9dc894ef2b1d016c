// Reads the stream facts of a media file in this process with libavformat: starting a probing
// program for every file a user adds costs about a hundred times more. Reentrant: each call owns
// all that it opens.
#pragma once

#include <string_view>

#include "dazuruziv.h"

namespace dazuruziv {

// From now on the libraries' warnings and errors go to the sink, a line each, instead of the host
// program's standard error; a null sink drops them.
void routeLibraryMessages(void (*sink)(std::string_view line));

// Fills the record about the file at path; 0 on success, else a DNDAZuruzivMediaInfoResult or
// the demuxer's (negative) error code, and the record is left cleared.
int readMediaInfo(const char* path, DNAVMediaInfo* record);
// The same with what the file really holds, its packets read to the end (measuredMediaInfo).
int measureMediaInfo(const char* path, DNAVMediaInfo* record);

}  // namespace dazuruziv
