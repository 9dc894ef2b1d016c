/*
 * Makes a run's temporary folder and the files and pipe in it, and deletes the lot when the object
 * goes. create() must succeed before the other methods, which build their paths from folder_.
 */
#include "Workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>

namespace qvvideocore {

// folder_ is empty unless create() succeeded. The error code keeps a failed removal from throwing
// out of the destructor.
Workspace::~Workspace() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool Workspace::create(std::string& error) {
    const char* configured = std::getenv("TMPDIR");
    // mkdtemp replaces the X's in this text itself, so pattern holds the real path afterwards.
    std::string pattern = std::string(configured && *configured ? configured : "/tmp") + "/qvvc-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        error = std::string("No temporary folder can be made: ") + std::strerror(errno) + ".";
        return false;
    }
    folder_ = pattern;
    return true;
}

// The name is fixed, so a second call in the same folder fails.
std::string Workspace::makePipe(std::string& error) {
    const std::string path = folder_ + "/title.vob";
    if (::mkfifo(path.c_str(), 0600) != 0) {
        error = std::string("No pipe can be made for the title: ") + std::strerror(errno) + ".";
        return "";
    }
    return path;
}

std::string Workspace::writeJoinList(const std::vector<JoinMember>& members, JoinList kind,
                                     std::string& error) {
    const std::string path = folder_ + (kind == JoinList::Sound ? "/kofl-sound.txt" : "/kofl.txt");
    std::ofstream list(path);
    // Another locale could write a decimal comma or group digits, which would spoil the numbers in
    // the list.
    list.imbue(std::locale::classic());
    list << std::fixed << std::setprecision(6);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const JoinMember& member = members[i];
        if (::access(member.path.c_str(), R_OK) != 0) {
            error = "The file " + member.path + " to join cannot be read.";
            return "";
        }
        std::string quoted;
        // A quote cannot stand inside a quoted text, so it closes, escapes and reopens: it's
        // becomes 'it'\''s'.
        for (char c : member.path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        list << "file '" << quoted << "'\n";
        // An unknown length gets neither duration nor outpoint. A sound file starting at 0.5 with
        // 10 seconds of picture gets duration 10.000000 and outpoint 10.500000.
        if (member.pictureSeconds <= 0) continue;
        list << "duration " << member.pictureSeconds << "\n";
        // The reader ends the file at the first packet of any stream from here on.
        if (kind == JoinList::Sound && i + 1 < members.size())
            list << "outpoint " << member.startSeconds + member.pictureSeconds << "\n";
    }
    // Closing flushes, so the one test below catches a failed open, write or flush.
    list.close();
    if (!list) {
        error = "The list of files to join cannot be written.";
        return "";
    }
    return path;
}

std::string Workspace::writeText(const std::string& name, const std::string& text, std::string& error) {
    const std::string path = folder_ + "/" + name;
    std::ofstream file(path);
    file << text;
    file.close();
    if (!file) {
        error = "The file " + name + " cannot be written to the temporary folder.";
        return "";
    }
    return path;
}

void releasePipeReader(const std::string& pipe) {
    // With no reader on the pipe, the non-blocking open fails at once and there is nothing to
    // release.
    const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace qvvideocore
