// The reader's records as text, for the answer of the child process that reads a DVD. One line
// per record, numbers in decimal and languages in hexadecimal (a damaged disc may put any byte in
// them), closed by "end", so that an answer cut short by a crash is never taken for a whole one.
#pragma once

#include <string>
#include <string_view>

#include "iforead.h"

namespace iforead {

std::string encodeDVDInfo(const IFODVDInfo& info);

// The record the text describes (release it with releaseDVDInfo), or nullptr when the text is
// not one whole, well-formed answer.
IFODVDInfo* decodeDVDInfo(std::string_view text);

}  // namespace iforead
