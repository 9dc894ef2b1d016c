// How the disc engine and its reader child (qvvideocore-reader, in the bundle's fws folder)
// speak: the child's calls and its exit statuses. The reason of a failure is the child's last
// line on its standard error stream, in words for the user.
//
//   qvvideocore-reader describe SOURCE TITLE            the title's facts on standard output, with
//                                                       the sounds its packs do not carry marked
//                                                       as not played
//   qvvideocore-reader play SOURCE TITLE CELL OUTPUT    the title's packs from cell CELL on
//   qvvideocore-reader navigate SOURCE TITLE OUTPUT     the title's packs as the disc's navigation
//                                                       plays them
// OUTPUT is a path opened for writing (the engine's pipe to ffmpeg).
#pragma once

namespace qvvideocore {

inline constexpr const char* kReaderProgram = "qvvideocore-reader";

enum ReaderStatus {
    kReaderDone = 0,
    kReaderWrongCall = 1,
    kReaderUnreadable = 2,  // no DVD, damaged information files, no such title
    kReaderEncrypted = 3,
    kReaderReadFailed = 4,    // the disc ended or failed before the title did
    kReaderOutputClosed = 5,  // the encoder stopped reading (it had all it wanted)
    kReaderUnlimited = 6,     // the limits on the child could not be set
};

// How much of a title ffmpeg reads to find its streams (its "-probesize"), and so how much the
// reader looks through for the sounds the title carries before it describes it.
inline constexpr long long kProbedBytes = 64ll << 20;

inline constexpr const char* kEncryptedMessage = "This disc is encrypted: encrypted discs are not supported.";

}  // namespace qvvideocore
