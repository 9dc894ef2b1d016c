// Starting a program that outlives the relauncher: its own session, no input, the relauncher's
// output streams.
#pragma once

#include <string>

// Empty on success, else the reason the program could not be started.
std::string launchDetached(const std::string& programPath);
