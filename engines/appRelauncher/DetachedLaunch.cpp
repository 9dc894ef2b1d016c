#include "DetachedLaunch.h"

#include "platform/foundation/Task.h"

std::string launchDetached(const std::string& programPath) {
    platform::Task task;
    task.setLaunchPath(programPath);
    task.setStandardInput(platform::Task::Stream::nullDevice());
    task.setStandardOutput(platform::Task::Stream::inherited());
    task.setStandardError(platform::Task::Stream::inherited());
    // A new session keeps the program alive when the terminal or desktop session that started the
    // old copy goes away.
    task.setStartsSession(true);
    task.detach();
    if (!task.launch()) return task.launchError();
    return {};
}
