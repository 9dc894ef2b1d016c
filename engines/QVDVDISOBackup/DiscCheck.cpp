#include "DiscCheck.h"

#include "QVDVDISOBackup.h"

namespace {

int statusOf(iforead::TitleCheck outcome) {
    switch (outcome) {
        case iforead::TitleCheck::Readable:
            return QVISOBackupDone;
        case iforead::TitleCheck::Encrypted:
            return QVISOBackupEncrypted;
        case iforead::TitleCheck::ReadFailed:
            return QVISOBackupReadFailed;
        case iforead::TitleCheck::Unreadable:
            break;
    }
    return QVISOBackupSourceUnreadable;
}

}  // namespace

DiscCheck::DiscCheck(const std::string& source, StopSwitch& stop) : stop_(stop) {
    stop_.attachCheck(&check_);
    // Starting the child takes the starting thread a moment, which the backup need not wait for.
    waiter_ = std::thread([this, source] {
        check_.start(source, 1);
        std::string error;
        const int status = statusOf(check_.outcome(error));
        // A check ended by a stop says nothing of the disc.
        if (status == QVISOBackupDone || stop_.stopped()) return;
        error_ = error;
        status_ = status;
        stop_.stop();
    });
}

DiscCheck::~DiscCheck() {
    check_.end();
    if (waiter_.joinable()) waiter_.join();
    stop_.attachCheck(nullptr);
}

int DiscCheck::wait(std::string& error) {
    if (waiter_.joinable()) waiter_.join();
    if (status_ != QVISOBackupDone) {
        error = error_;
        return status_;
    }
    if (stop_.stopped()) {
        error = "The backup was stopped.";
        return QVISOBackupStopped;
    }
    return QVISOBackupDone;
}
