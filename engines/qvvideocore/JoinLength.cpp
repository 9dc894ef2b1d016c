#include "JoinLength.h"

#include <cstdlib>

#include "platform/foundation/Task.h"

namespace qvvideocore {

namespace {

// $VANTREL_FFPROBE, else "ffprobe" found on PATH.
std::string probeProgram() {
    const char* configured = std::getenv("VANTREL_FFPROBE");
    return configured != nullptr && *configured != '\0' ? configured : "ffprobe";
}

double secondsOf(const std::string& file) {
    std::string output;
    platform::Task task;
    task.setLaunchPath(probeProgram());
    task.setSearchesPath(true);
    task.setArguments({"-v", "error", "-show_entries", "format=duration", "-of", "default=nw=1:nk=1", file});
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setOutputLineHandler([&output](const std::string& line, bool isError) {
        if (!isError) output += line;
    });
    if (!task.launch()) return 0;
    task.waitUntilExit();
    return std::atof(output.c_str());
}

}  // namespace

double joinedSeconds(const std::vector<std::string>& files) {
    double total = 0;
    for (const std::string& file : files) {
        const double seconds = secondsOf(file);
        if (seconds <= 0) return 0;
        total += seconds;
    }
    return total;
}

}  // namespace qvvideocore
