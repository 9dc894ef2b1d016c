// The lengths of the files of a join, measured once per join as ffprobe reads them: they place each
// file in the join list and give the join's progress its length.
#pragma once

#include <string>
#include <vector>

namespace qvvideocore {

struct JoinMember {
    std::string path;
    // From the start of the file's first frame to the end of its last; the file's own length when
    // it has no picture; 0 when it cannot be read. A file's own length may run on with the last
    // block of its sound, past its picture: the next file's picture starts where this one's ends.
    double pictureSeconds = 0;
    // Where the file's time starts, by its earliest stream.
    double startSeconds = 0;
};

// Reads every video packet of each file: about a second for two minutes of picture.
std::vector<JoinMember> measureJoin(const std::vector<std::string>& files);

// The members' lengths added up; 0 when any member's is unknown.
double joinedSeconds(const std::vector<JoinMember>& members);

}  // namespace qvvideocore
