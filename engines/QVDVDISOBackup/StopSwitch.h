// A stop that may come at any time from the signal thread (or from the disc's check, when the disc
// fails it): it is noted, and passed on to the child processes the tool is waiting for, if any.
#pragma once

#include <atomic>
#include <mutex>

#include "ConverterProcess.h"
#include "TitleCheck.h"

class StopSwitch {
public:
    void stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        if (child_) child_->requestStop();
        if (check_) check_->end();
    }
    bool stopped() const { return stopped_.load(); }
    const std::atomic<bool>& flag() const { return stopped_; }
    // The child to pass a stop on to; null when there is none any more.
    void attach(engine_process::ConverterProcess* child) {
        std::lock_guard lock(mutex_);
        child_ = child;
        if (child_ && stopped_) child_->requestStop();
    }

    // The check of the disc, ended by a stop; null when there is none any more.
    void attachCheck(iforead::TitleCheckInChild* check) {
        std::lock_guard lock(mutex_);
        check_ = check;
        if (check_ && stopped_) check_->end();
    }

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    engine_process::ConverterProcess* child_ = nullptr;
    iforead::TitleCheckInChild* check_ = nullptr;
};
