// Whether a disc, image or folder holds a DVD-Video that can be backed up: its information files
// read, and its first title's packs are not scrambled. The DVD library trusts what it reads, so
// the check runs in a child process of its own, limited in time and memory.
//
// The check goes on beside the backup, started by a thread that then waits for it: a disc that
// fails it stops the backup, which then fails with the check's reason; a stop of the backup ends
// the check.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "StopSwitch.h"
#include "TitleCheck.h"

class DiscCheck {
public:
    // Starts the check.
    DiscCheck(const std::string& source, StopSwitch& stop);
    // Ends the check if it still runs, and waits for its thread.
    ~DiscCheck();
    DiscCheck(const DiscCheck&) = delete;
    DiscCheck& operator=(const DiscCheck&) = delete;

    // Waits for the check's end: QVISOBackupDone, QVISOBackupStopped after a stop, or the
    // status of the failure with its reason in `error`. Called by the tool's main thread.
    int wait(std::string& error);

private:
    StopSwitch& stop_;
    iforead::TitleCheckInChild check_;
    std::atomic<int> status_{0};
    std::string error_;  // written by the waiting thread before it ends
    std::thread waiter_;
};
