// Whether a title of a DVD can be read before anything is made of it. The DVD library trusts what
// it reads, so a damaged disc may break it or make it ask for gigabytes: the check opens the disc
// and reads the start of the title in a child process of its own, limited in time and memory,
// and looks for packs that need a descrambler we do not have.
#pragma once

#include <string>

namespace iforead {

// What a tool says of a disc whose packs are scrambled.
inline constexpr const char* kEncryptedDiscMessage =
    "This disc is encrypted: encrypted discs are not supported.";

enum class TitleCheck {
    Readable,
    Unreadable,  // no DVD there, its information files are damaged, or it lacks the title
    Encrypted,
    ReadFailed,  // the title's first sectors cannot be read
};

// The outcome, with the reason in words for the user in `error` when it is not Readable.
TitleCheck checkTitleInChild(const std::string& path, int titleNumber, std::string& error);

}  // namespace iforead
