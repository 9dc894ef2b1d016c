// Where a picture can be decoded from: the keyframe of a file's picture at or before a time,
// found by reading the packets around that time (no decoding).
#pragma once

namespace dazuruziv {

// keyframeBefore of the entry-point table: 0 on success, else a DNDAZuruzivMediaInfoResult or the
// demuxer's (negative) error code, and *readFromSeconds is 0.
int findKeyframeBefore(const char* path, double seconds, double* readFromSeconds);

}  // namespace dazuruziv
