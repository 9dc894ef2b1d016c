/*
 * Hands a dump's arguments to the tool runner of the base class and turns the progress lines the
 * player prints into figures that other threads can read. The free functions at the end all act on
 * the one shared player object. A run stores its length first, because the seconds done are worked
 * out from that length and the last percent read.
 */
#include "convertAndProfile/encoder/DNQVPlayerDump.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace {

std::mutex gToolPathLock;
std::string gToolPath;

}  // namespace

DNQVPlayer& DNQVPlayer::shareQVPlayer() {
    static DNQVPlayer player;
    return player;
}

std::string DNQVPlayer::toolPath() {
    std::lock_guard lock(gToolPathLock);
    if (!gToolPath.empty()) return gToolPath;
    return platform::FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(),
                                                         "QVPlayer");
}

void DNQVPlayer::setToolPath(const std::string& path) {
    std::lock_guard lock(gToolPathLock);
    gToolPath = path;
}

std::int32_t DNQVPlayer::startQVPlayer(const std::vector<std::string>& arguments, std::int32_t endPos) {
    dumpEndPos_ = endPos;
    return runTool(toolPath(), {}, arguments);
}

// A run of 90 seconds at 33 percent gives 29.7, cut to 29.
std::int32_t DNQVPlayer::dumpTime() const {
    return static_cast<std::int32_t>(static_cast<float>(dumpEndPos_.load()) * progress_.load() / 100.0f);
}

// A line that does not parse or is out of range leaves both figures as they were. With 2048 bytes
// at 1.5 percent both are stored and the answer is true; with 0 bytes they are stored too, but the
// answer is false.
bool DNQVPlayer::takeLine(std::string_view line) {
    if (line.substr(0, 4) != "dump") return false;
    // sscanf needs a terminating zero, which a string_view does not promise.
    const std::string text(line);
    long long bytes = 0;
    float percent = 0;
    if (std::sscanf(text.c_str(), "dump: %lld bytes written (~%f", &bytes, &percent) != 2) return false;
    if (bytes < 0 || percent < 0 || percent > 100) return false;
    dumpbytes_ = bytes;
    progress_ = percent;
    return bytes >= 1;
}

void DNQVPlayer::resetReadings() {
    progress_ = 0;
    dumpbytes_ = 0;
}

void DNQVPlayerSetCallback(DNEngineEventCallback callback, void* userData) {
    DNQVPlayer::shareQVPlayer().setCallback(callback, userData);
}

int DNQVPlayerDumpStart(int argc, char** argv, int runLength) {
    std::vector<std::string> arguments;
    // A null argument becomes an empty one, so the later arguments keep their positions.
    for (int i = 0; i < argc && argv; ++i) arguments.emplace_back(argv[i] ? argv[i] : "");
    return DNQVPlayer::shareQVPlayer().startQVPlayer(arguments, runLength);
}

int DNQVPlayerDumpProgress() {
    return static_cast<int>(DNQVPlayer::shareQVPlayer().progress());
}

int DNQVPlayerDumpTime() {
    return DNQVPlayer::shareQVPlayer().dumpTime();
}

void DNQVPlayerDumpStop() {
    DNQVPlayer::shareQVPlayer().stopQVPlayerDump();
}

void DNQVPlayerClearCallback() {
    DNQVPlayer::shareQVPlayer().clearCallback();
}
