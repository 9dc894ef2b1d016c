// Termination signals end the program in order: the handler only writes a byte to a pipe, and a
// watcher thread hands the request to the main thread, where the delegate is told the program
// will terminate (so it can stop its work and save) before the event loop ends.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "platform/kit/Application.h"

namespace platform {

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int saved = errno;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Application::terminateOnSignals() {
    if (signalPipe[0] >= 0) return;
    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return;
    std::thread([] {
        unsigned char byte = 0;
        while (true) {
            const ssize_t got = ::read(signalPipe[0], &byte, 1);
            if (got == 1) {
                RunLoop::main().perform([] {
                    if (Application::exists()) Application::shared().terminateWithoutAsking();
                });
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else {
                return;
            }
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
