#include "ReaderChild.h"

#include "platform/foundation/Task.h"

namespace qvvideocore {

ReaderChild::ReaderChild(std::function<void()> onEnd)
    : task_(std::make_unique<platform::Task>()), onEnd_(std::move(onEnd)) {}

ReaderChild::~ReaderChild() {
    if (!launched_) return;
    kill();
    task_->waitUntilExit();
}

bool ReaderChild::start(const std::string& program, const std::vector<std::string>& arguments) {
    task_->setLaunchPath(program);
    task_->setArguments(arguments);
    task_->setStandardInput(platform::Task::Stream::nullDevice());
    task_->setOutputLineHandler([this](const std::string& line, bool isError) {
        std::lock_guard lock(mutex_);
        if (!isError)
            output_ += line + "\n";
        else if (!line.empty())
            lastError_ = line;
    });
    task_->setTerminationHandler([this](int status, platform::Task::TerminationReason reason) {
        {
            std::lock_guard lock(mutex_);
            hasEnded_ = true;
            status_ = reason == platform::Task::TerminationReason::Exit ? status : -1;
            ended_.notify_all();
        }
        if (onEnd_) onEnd_();
    });
    launched_ = task_->launch();
    if (launched_) return true;
    std::lock_guard lock(mutex_);
    lastError_ = "The disc reader cannot be started: " + task_->launchError();
    return false;
}

bool ReaderChild::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, time, [this] { return hasEnded_; });
}

void ReaderChild::kill() {
    if (task_->isRunning()) task_->kill();
}

void ReaderChild::end() {
    kill();
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return hasEnded_ || !launched_; });
}

int ReaderChild::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

std::string ReaderChild::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::string ReaderChild::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace qvvideocore
