// The names a rendered slideshow movie may take: its job's target, or, where that is taken,
// "<stem> N<.ext>" beside it for N from 2 on. The renderer picks one; its driver believes a
// reported movie only when it is one of them.
#pragma once

#include <string>

namespace slideshow_names {

constexpr int kMostNameTries = 10000;

// The name of try `number` (1 is the target itself).
std::string movieNameTry(const std::string& target, int number);

// Whether `path` is one of the target's tries.
bool isMovieNameOf(const std::string& path, const std::string& target);

}  // namespace slideshow_names
