// The facts of a title that the reader child sends the engine: a few text lines, one fact a line,
// so that a damaged or hostile disc can at worst make the engine refuse the answer.
#pragma once

#include <optional>
#include <string>

#include "TitleReader.h"

namespace qvvideocore {

std::string encodeTitle(const iforead::TitlePlayback& title);
// Null when the text is not a whole, well-formed description.
std::optional<iforead::TitlePlayback> decodeTitle(const std::string& text);

}  // namespace qvvideocore
