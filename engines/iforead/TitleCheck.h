// Whether a title of a DVD can be read before anything is made of it. The DVD library trusts what
// it reads, so a damaged disc may break it or make it ask for gigabytes: the check opens the disc
// and reads the start of the title in a child process of its own (the program iforead-title-check
// beside the running one), limited in time and memory, and looks for packs that need a
// descrambler we do not have.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>

namespace iforead {

// The check's program, in the folder of the program that runs it. It takes the disc's path and the
// title's number, writes the reason (when there is one) on its standard output and exits with the
// TitleCheck.
inline constexpr const char* kTitleCheckProgram = "iforead-title-check";

// What a tool says of a disc whose packs are scrambled.
inline constexpr const char* kEncryptedDiscMessage =
    "This disc is encrypted: encrypted discs are not supported.";

enum class TitleCheck {
    Readable,
    Unreadable,  // no DVD there, its information files are damaged, or it lacks the title
    Encrypted,
    ReadFailed,  // the title's first sectors cannot be read
};

// The outcome, with the reason in words for the user in `error` when it is not Readable.
TitleCheck checkTitleInChild(const std::string& path, int titleNumber, std::string& error);

// The same check, going on in its child while the caller does other work. The child dies with the
// thread that started it, so that no check outlives a tool that was ended; it starts with the
// signals at their defaults, whatever the caller holds back.
class TitleCheckInChild {
public:
    TitleCheckInChild() = default;
    // Ends the check if it still runs.
    ~TitleCheckInChild();
    TitleCheckInChild(const TitleCheckInChild&) = delete;
    TitleCheckInChild& operator=(const TitleCheckInChild&) = delete;

    // Starts the check, once; nothing after end().
    void start(const std::string& path, int titleNumber);
    // Waits for the check's end; the outcome, with the reason in `error` when it is not Readable.
    // One thread at a time, the one that started it; the destructor waits too, so a thread that
    // waits ends first.
    TitleCheck outcome(std::string& error);
    // Ends the check at once, from any thread, whether it has started or not; its outcome is then
    // Unreadable.
    void end();

private:
    std::mutex mutex_;
    pid_t child_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
    int reasons_ = -1;  // the reading end of the pipe that brings the child's reason
    std::string startError_ = "The disc check was ended.";
};

}  // namespace iforead
