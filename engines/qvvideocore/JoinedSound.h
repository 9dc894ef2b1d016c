// The sound of merged titles ("-joinedsound"). A title converted to be joined writes its picture
// alone into its output and its sound, uncompressed, beside it (joinedSoundPath), both starting at
// the same instant; the join copies the pictures and encodes the sounds once, each cut or padded
// with silence to its picture's length, so that every title's sound starts and ends with its
// picture. Coded sound copied title by title would carry each title's encoder lead-in and the
// padding of its last block into the join, and fall further behind at every title. Pure and
// thread-safe but for joinedSoundPieces, which looks for the files.
#pragma once

#include <string>
#include <vector>

#include "JoinLength.h"

namespace qvvideocore {

// Where a title run of a merge writes its sound: beside its output, as the program's file merges
// do.
std::string joinedSoundPath(const std::string& output);

// The arguments after a title's picture output that write its sound (ffmpeg's stream mark
// `soundMap`) as PCM WAV to `path`: at the rate and channels asked for, through the title's own
// sound filters, starting at the time the picture starts (with silence before a sound that starts
// later, cut where it starts earlier), cut as the picture is (`trims`: the output's -ss and -t).
std::vector<std::string> titleSoundOutput(const std::string& soundMap, const std::string& sampleRate,
                                          const std::string& channels, const std::string& filters,
                                          const std::vector<std::string>& trims, const std::string& path);

// One title of a join: its sound file (empty for a title without sound, which gets silence) and
// its picture's length (0 when unknown: the sound is then taken as it is).
struct JoinedSoundPiece {
    std::string path;
    double seconds = 0;
};

// The pieces of the members' sounds; empty when no member wrote any sound, so that the join has none.
std::vector<JoinedSoundPiece> joinedSoundPieces(const std::vector<JoinMember>& members);

// The inputs of the pieces, to follow the join's inputs from position `firstInput` on, and the
// filter graph that makes them one sound, labelled [sound].
std::vector<std::string> joinedSoundInputs(const std::vector<JoinedSoundPiece>& pieces);
std::string joinedSoundGraph(const std::vector<JoinedSoundPiece>& pieces, int firstInput);

}  // namespace qvvideocore
