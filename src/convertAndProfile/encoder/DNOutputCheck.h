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

// What a converted file must hold. Lengths are what the engine measures in a written file
// (measuredMediaInfo), of the source as of the output, so that both are one quantity.
struct DNOutputPromise {
    bool video = false;
    bool audio = false;
    // The length it must have, give or take DNOutputLengthTolerance; 0 when it is not known.
    double seconds = 0;
    // How far apart, beyond DNOutputStreamTolerance, the ends of the picture and of the sound may
    // lie when both are promised: as far as the source's own, and a frame or two, for rates the
    // output rounds to; 0 for a join, whose members each have their sound made to last their
    // picture. Where the source's sound has no known length, as much as the whole file.
    double streamGap = 0;
};
inline constexpr double DNOutputLengthTolerance = 1.0;
inline constexpr double DNOutputStreamTolerance = 0.1;

// Converting the file with its profile and edit setting: a picture for profiles with a video
// codec, sound when the file has a chosen sound track and the profile a sound codec, and the
// length of the source or of its trim: with a picture, from the file's start (or the trim's) to the
// end of its last stream, a picture that starts after its sound held over the lead; a sound-only
// output holds the sound from its own start.
DNOutputPromise DNOutputPromiseOf(const DNFileNode& file);
// A member of a join that is given sound: its output holds its picture alone, as long as the
// member lasts (DNJoinMemberMilliseconds); the sound goes beside it (DNJoinedSoundPath).
DNOutputPromise DNJoinMemberPicturePromiseOf(const DNFileNode& member);
// Joining the converted members of a group, each whole, one after another with the profile: sound
// when any member brings some (the others get silence), picture and sound of one length, each
// member as long as it lasts (DNJoinMemberMilliseconds; a sound-only join: as its sound, or as its
// picture where it has none).
DNOutputPromise DNJoinedOutputPromiseOf(const DNProfile& profile,
                                        const std::vector<std::shared_ptr<DNFileNode>>& members);

// Reads the file as the engine measures it: empty when it keeps the promise, else why not. A file
// lasts as promised when it runs that long from its first stream's start to its last one's end,
// give or take the tolerance, and neither its picture nor its sound ends short of that by more
// than streamGap allows (a stream that runs a few frames past the other holds all that was
// asked); a length that strays, or the end of the stream that falls short, is given in the
// reason. A file whose streams cannot be known within the reader's time limit is not known to be
// broken: it passes, and the log says it was not checked. One whose packets cannot all be read in
// time is held to its streams, and to its length only where its container records one; the log
// says so.
DNConvertFailure DNCheckConvertedOutput(const std::string& path, const DNOutputPromise& promise);
// After a run the engine called a success: checks the output and, when it breaks the promise,
// removes it, unless a file was at that path before the run (that one is the user's).
DNConvertFailure DNSettleConvertedOutput(const std::string& path, const DNOutputPromise& promise,
                                         bool existedBefore);
