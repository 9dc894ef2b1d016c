/*
 * Checks the command line in order, from the argument count through the bundle folder and its
 * program to the process id, and returns the first failure as text in the variant's second
 * alternative.
 */
#include "RelaunchArguments.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

namespace {

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // The regular file test matters because access also grants X_OK for a folder that may be
    // searched.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool parseProcessId(std::string_view text, pid_t& processId) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), processId);
    // The end must be reached, so "12x" is refused, and a number too large for pid_t sets an
    // error. Zero and negative ids would address process groups in kill.
    return error == std::errc() && end == text.data() + text.size() && processId > 0;
}

}  // namespace

std::variant<RelaunchRequest, std::string> parseRelaunchArguments(int argc, const char* const* argv) {
    if (argc != 3) return std::string("usage: appRelauncher BUNDLE_FOLDER PROCESS_ID");
    const std::string bundle = argv[1];
    if (!isFolder(bundle)) return "no bundle folder at '" + bundle + "'";
    RelaunchRequest request;
    request.programPath = bundle + "/Contents/bin/vantrel";
    if (!isExecutableFile(request.programPath))
        return "no executable program at '" + request.programPath + "'";
    if (!parseProcessId(argv[2], request.processId))
        return "the process id must be a positive decimal number, not '" + std::string(argv[2]) + "'";
    return request;
}
