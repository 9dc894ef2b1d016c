// A player program that breaks the frame hand-over in the way its first argument names, then
// lingers as a stuck player would until it is ended. It takes the real player's arguments and
// finds its hand-over name in "-vo corevideo:shared_buffer:buffer_name="NAME"".
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shared/frameHandover/FrameHandover.h"

namespace {

struct Breach {
    const char* mode;
    int width, height, bytesPerPixel;
    long memoryBytes;     // the size the memory is made
    bool shrinksMidRun;   // after the first frame, the memory cut to nothing and a frame more
};

constexpr Breach kBreaches[] = {
    {"one-byte-pixels", 4096, 4096, 1, 4096L * 4096, false},
    {"four-byte-pixels", 64, 48, 4, 64L * 48 * 4, false},
    {"odd-width", 63, 48, 2, 63L * 48 * 2, false},
    {"no-picture", 0, 48, 2, 4096, false},
    {"small-memory", 64, 48, 2, 100, false},
    {"shrinks", 64, 48, 2, 64L * 48 * 2, true},
};

std::string handoverName(int argc, char** argv) {
    const std::string key = "buffer_name=\"";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t at = argument.find(key);
        if (at == std::string::npos) continue;
        const std::size_t begin = at + key.size();
        return argument.substr(begin, argument.find('"', begin) - begin);
    }
    return {};
}

bool call(int socket, handover::Call which, const std::int32_t* arguments = nullptr) {
    handover::CallMessage message;
    message.call = std::uint32_t(which);
    if (arguments) std::memcpy(message.arguments, arguments, sizeof(message.arguments));
    handover::AnswerMessage answer;
    return handover::writeFully(socket, &message, sizeof(message)) &&
           handover::readFully(socket, &answer, sizeof(answer)) && answer.result == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const Breach* breach = nullptr;
    for (const Breach& each : kBreaches)
        if (argc > 1 && std::strcmp(argv[1], each.mode) == 0) breach = &each;
    const std::string name = handoverName(argc, argv);
    if (!breach || name.empty()) {
        std::fprintf(stderr, "usage: fake_handover_player MODE ... buffer_name=\"NAME\"\n");
        return 2;
    }
    const std::string memory = handover::memoryName(name);
    const int fd = ::shm_open(memory.c_str(), O_CREAT | O_RDWR, 0600);
    if (fd < 0 || ::ftruncate(fd, breach->memoryBytes) != 0) return 3;
    std::string error;
    const int socket = handover::connectToReceiver(name, error);
    if (socket < 0) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 4;
    }
    const std::int32_t start[handover::kCallArguments] = {breach->width, breach->height, breach->bytesPerPixel, 133, 0};
    // A start that is taken is followed by a frame, as a player does.
    if (call(socket, handover::Call::Start, start)) {
        call(socket, handover::Call::Render);
        if (breach->shrinksMidRun) {
            if (::ftruncate(fd, 0) != 0) return 5;
            call(socket, handover::Call::Render);
        }
    }
    std::printf("The fake player waits to be ended.\n");
    std::fflush(stdout);
    for (;;) ::pause();
}
