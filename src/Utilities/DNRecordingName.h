// The dated names the recorders give their movies.
#pragma once

#include <string>

#include "platform/foundation/Value.h"

// A recorder's movie name for a recording made at `date`: "<title> 2026-12-13 at PM 03.04.05.mov"
// (AM/PM before the hour of the twelve-hour clock, 00 to 11), in the given locale, else the
// user's.
std::string DNRecordingFileName(const std::string& title, const platform::Date& date,
                                const std::string& localeIdentifier = "");
