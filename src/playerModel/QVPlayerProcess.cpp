/*
 * Runs the player as a platform task and carries its output and its end to the main run loop. The
 * task's handlers hold a shared Relay instead of the object, so work still queued when the object
 * goes finds the flag lowered and does nothing.
 */
#include "playerModel/QVPlayerProcess.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"

std::string QVPlayerProgramPath() { return platform::Bundle::main().frameworksPath() + "/QVPlayer"; }

std::string QVPlayerNumber(const char* format, double value) {
    char text[64];
    // `format` must take exactly one double; text beyond 63 characters is cut off.
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

struct QVPlayerProcess::Relay {
    std::atomic<bool> alive{true};
    LineHandler line;
    EndHandler end;
};

QVPlayerProcess::QVPlayerProcess(LineHandler line, EndHandler end)
    : relay_(std::make_shared<Relay>()), task_(std::make_unique<platform::Task>()) {
    relay_->line = std::move(line);
    relay_->end = std::move(end);
}

QVPlayerProcess::~QVPlayerProcess() {
    // Queued work tests this flag when it runs, not when it was posted. Both happen on the main
    // thread, so the object cannot go between the test and the start of the handler.
    relay_->alive = false;
}

bool QVPlayerProcess::launch(const std::string& path, const std::vector<std::string>& arguments,
                             const std::string& folder) {
    task_->setLaunchPath(path);
    task_->setArguments(arguments);
    if (!folder.empty()) task_->setCurrentDirectoryPath(folder);
    std::shared_ptr<Relay> relay = relay_;
    task_->setOutputLineHandler([relay](const std::string& line, bool isError) {
        // Only standard output is read as player lines; error output is dropped.
        if (isError) return;
        platform::RunLoop::main().perform([relay, line] {
            if (relay->alive) relay->line(line);
        });
    });
    task_->setTerminationHandler([relay](int status, platform::Task::TerminationReason reason) {
        // Tells the end handler whether `status` is an exit code or a signal.
        const bool exited = reason == platform::Task::TerminationReason::Exit;
        platform::RunLoop::main().perform([relay, status, exited] {
            if (relay->alive) relay->end(status, exited);
        });
    });
    return task_->launch();
}

std::string QVPlayerProcess::launchError() const {
    return task_->launchError();
}

bool QVPlayerProcess::isRunning() const {
    return task_->isRunning();
}

int QVPlayerProcess::processIdentifier() const {
    return task_->isRunning() ? task_->processIdentifier() : 0;
}

void QVPlayerProcess::send(const std::string& command) {
    if (task_->isRunning()) task_->writeToStandardInput(command);
}

void QVPlayerProcess::terminate() {
    if (task_->isRunning()) task_->terminate();
}

void QVPlayerProcess::terminateAndWait() {
    if (!task_->isRunning()) return;
    task_->terminate();
    // 100 waits of 10 ms make the one second of grace. The caller's thread is blocked meanwhile,
    // so on the main thread the queued handlers run only after this returns.
    for (int i = 0; i < 100 && task_->isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (task_->isRunning()) task_->kill();
    task_->waitUntilExit();
}
