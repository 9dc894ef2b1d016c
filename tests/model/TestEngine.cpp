// A stand-in for the general converter engine that only answers media-information requests: one
// video and one audio stream for any file, and no record for a file whose name contains
// "no-record".
#include <cstring>

#include "dazuruziv.h"

namespace {

int mediaInfo(const char* path, DNAVMediaInfo* record) {
    if (path == nullptr || record == nullptr || std::strstr(path, "no-record") != nullptr) return -1;
    std::memset(record, 0, sizeof *record);
    record->videoStreams = 1;
    record->audioStreams = 1;
    return 0;
}

const DNDAZuruzivInterface table = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, mediaInfo, nullptr, nullptr};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DNDAZuruzivInterface* GetDAZuruziv(void) {
    return &table;
}
