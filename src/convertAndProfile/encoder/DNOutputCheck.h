// The check of a converted file before its item counts as done: the engine's success only says
// that the converter exited well, not that the file holds what the profile promises. The file is
// read with the general converter engine's media information. Conversion thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/encoder/DNConvertFailure.h"

class DNFileNode;
class DNProfile;

// What a converted file must hold.
struct DNOutputPromise {
    bool video = false;
    bool audio = false;
    // The length it must have, give or take DNOutputLengthTolerance; 0 when it is not known.
    double seconds = 0;
    // How much more than DNOutputStreamTolerance the picture's and the sound's own lengths may
    // differ, when both are promised: as much as the source's own picture and sound may differ
    // (the inspection gives the sound's length in whole seconds); 0 for a join, whose members each
    // have their sound made to last their picture. Safe mode takes nothing off a picture: it
    // renumbers the frames of a picture that comes at one rate, which keeps its length.
    double streamGap = 0;
};

inline constexpr double DNOutputLengthTolerance = 1.0;
inline constexpr double DNOutputStreamTolerance = 0.1;

// Converting the file with its profile and edit setting: a picture for profiles with a video
// codec, sound when the file has a chosen sound track and the profile a sound codec, and the
// length of the source or of its trim.
DNOutputPromise DNOutputPromiseOf(const DNFileNode& file);
// Joining the converted members of a group, each whole, one after another with the profile: sound
// when any member brings some (the others get silence), picture and sound of one length.
DNOutputPromise DNJoinedOutputPromiseOf(const DNProfile& profile,
                                        const std::vector<std::shared_ptr<DNFileNode>>& members);

// Reads the file: empty when it keeps the promise, else why not. A file lasts as promised when its
// container does, and its picture and sound as long as each other (see streamGap); a stream that
// strays is given as the length in the reason.
DNConvertFailure DNCheckConvertedOutput(const std::string& path, const DNOutputPromise& promise);
// After a run the engine called a success: checks the output and, when it breaks the promise,
// removes it, unless a file was at that path before the run (that one is the user's).
DNConvertFailure DNSettleConvertedOutput(const std::string& path, const DNOutputPromise& promise,
                                         bool existedBefore);
