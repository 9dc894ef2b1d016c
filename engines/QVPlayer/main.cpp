// QVPlayer: the program's player. It plays one input (a file, an http(s) address or a DVD
// title), hands its frames to the program's frame receiver, takes commands on standard input and
// reports on standard output; see PlayerOptions.h and SlaveCommand.h. With -dumpstream it copies a
// DVD title's packs to a file instead (StreamDump.h). Exit status 0 when it
// played to the end or was told to stop (quit, SIGTERM, SIGINT), 1 when the input failed,
// 2 for a command line it cannot follow.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "Player.h"
#include "PlayerOptions.h"
#include "StreamDump.h"

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    qvplayer::PlayerOptions options;
    std::string error;
    if (!qvplayer::parsePlayerOptions(arguments, options, error)) {
        std::printf("QVPlayer: %s\n", error.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "QVPlayer: %s\n", error.c_str());
        return 2;
    }
    // No SA_RESTART: a signal wakes the wait for input, and the loop then sees the request.
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    if (options.dumpStream) return qvplayer::runStreamDump(options, stopRequested);
    avformat_network_init();
    qvplayer::Player player(std::move(options));
    return player.run(stopRequested);
}
