// appRelauncher BUNDLE_FOLDER PROCESS_ID: waits until the process with that id has ended, then
// starts the bundle's program again, detached, and exits 0. A wrong call exits 2, a process that
// is still there after a minute exits 3 and starts nothing (a second copy would only hand over to
// the running one), a program that cannot be started exits 1; each with one line on stderr.
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>

#include "DetachedLaunch.h"
#include "ProcessWait.h"
#include "RelaunchArguments.h"

namespace {

constexpr std::chrono::seconds kWaitLimit{60};

int fail(int status, const std::string& reason) {
    std::fprintf(stderr, "appRelauncher: %s\n", reason.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const auto parsed = parseRelaunchArguments(argc, argv);
    if (const auto* reason = std::get_if<std::string>(&parsed)) return fail(2, *reason);
    const auto& request = std::get<RelaunchRequest>(parsed);

    if (waitForProcessEnd(request.processId, kWaitLimit) == ProcessWaitResult::TimedOut)
        return fail(3, "process " + std::to_string(request.processId) + " is still running after " +
                           std::to_string(kWaitLimit.count()) + " s; not starting the program again");
    const std::string launchError = launchDetached(request.programPath);
    if (!launchError.empty()) return fail(1, launchError);
    return 0;
}
