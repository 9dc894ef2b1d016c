// The player's stream dump (-dumpstream): a DVD title's packs, unchanged, from the start position
// (-ss) for the dump length (-endpos, else to the title's end), written to -dumpfile. It starts on
// the video object unit that holds the start second and ends before the first unit that begins
// at or after the end, so the dump opens on a whole picture group. While it works it prints
// "dump: N bytes written (~P%)", one line a write. The file is written under a hidden name beside
// -dumpfile and takes that name only when complete; an existing file is never replaced.
// One thread; `stop` may be set from a signal handler.
#pragma once

#include <atomic>

#include "PlayerOptions.h"

namespace qvplayer {

enum StreamDumpStatus {
    StreamDumpDone = 0,
    StreamDumpFailed = 1,  // the reason, in words for the user, is the last line on standard error
};

// Runs the dump. A stop leaves nothing behind and ends the process by SIGTERM, so that whoever
// started it sees the dump as stopped, never as done.
int runStreamDump(const PlayerOptions& options, const std::atomic<bool>& stop);

}  // namespace qvplayer
