// The relauncher's command line: the bundle folder and the id of the process to outlive, checked
// before anything waits so that a wrong call fails at once with its reason.
#pragma once

#include <sys/types.h>

#include <string>
#include <variant>

struct RelaunchRequest {
    std::string programPath;  // <bundle>/Contents/bin/vantrel
    pid_t processId = 0;
};

// The request, or the one-line reason the arguments are refused. argv[0] is the program's name.
std::variant<RelaunchRequest, std::string> parseRelaunchArguments(int argc, const char* const* argv);
