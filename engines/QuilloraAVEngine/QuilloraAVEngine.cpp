// The slideshow renderer: QuilloraAVEngine <job file>. Makes the movie the job describes and
// reports "progress:<total>:<current>:<photo>" lines while it works and one "result:<code>:<movie>"
// line at the end. The movie is written under a hidden name beside the target and only takes the
// target's name (or the first free "<name> 2.mov", "<name> 3.mov", ...) once it is complete; an
// existing file is never replaced. SIGTERM ends the run without a result and without leftovers.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "MovieEncoder.h"
#include "RendererMessages.h"
#include "SlideshowFrames.h"
#include "SlideshowJob.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"
#include "shared/slideshowRender/SlideshowMovieName.h"

using namespace slideshow_renderer;
using platform::FileManager;

namespace {

constexpr int kFailed = 1;
constexpr int kStoppedExitCode = 128 + SIGTERM;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

volatile sig_atomic_t gStopRequested = 0;

void requestStop(int) {
    gStopRequested = 1;
}

void installSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A vanished encoder shows as a failed write, not as the end of this process.
    signal(SIGPIPE, SIG_IGN);
}

// Moves the file to the path without replacing anything there; false with EEXIST when taken.
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without that kind of rename: a second name, then the first one dropped.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// The movie's final path: the target, or the first free "<stem> N<.ext>" beside it.
std::optional<std::string> placeMovie(const std::string& partial, const std::string& target) {
    for (int number = 1; number <= slideshow_names::kMostNameTries; ++number) {
        const std::string candidate = slideshow_names::movieNameTry(target, number);
        if (moveWithoutReplacing(partial, candidate)) return candidate;
        if (errno != EEXIST) {
            std::perror(candidate.c_str());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int fail(const std::string& reason, const std::string& partial = "") {
    if (!partial.empty()) FileManager::removeItem(partial);
    std::fprintf(stderr, "%s\n", reason.c_str());
    sendResult(kFailed);
    return kFailed;
}

int stopped(MovieEncoder& encoder, const std::string& partial) {
    encoder.abort();
    FileManager::removeItem(partial);
    return kStoppedExitCode;
}

int render(const SlideshowJob& job) {
    // The encoder's picture format needs even sides.
    const int width = std::max(2, job.width & ~1);
    const int height = std::max(2, job.height & ~1);
    SlideshowFrames frames(job, width, height);
    if (!frames.hasReadablePhoto()) return fail("None of the photos can be read.");

    const std::string folder = FileManager::deletingLastPathComponent(job.targetPath);
    const std::string name = FileManager::lastPathComponent(job.targetPath);
    const std::string partial = platform::makeUniqueTemporaryFile("." + name + ".", ".part.mov", folder);
    if (partial.empty()) return fail("No file can be made in " + folder + ".");

    MovieEncoder encoder;
    if (gStopRequested) {
        FileManager::removeItem(partial);
        return kStoppedExitCode;
    }
    if (!encoder.start(MovieFormat{width, height, job.framesPerSecond, frames.seconds()}, job.audio, partial))
        return fail("The encoder cannot be started.", partial);

    const std::int64_t total = frames.frameCount();
    auto lastReport = std::chrono::steady_clock::now() - kProgressInterval;
    for (std::int64_t index = 0; index < total; ++index) {
        if (gStopRequested) return stopped(encoder, partial);
        std::string photo;
        const std::vector<std::uint8_t> bytes = frames.frame(index, photo);
        if (!encoder.writeFrame(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            encoder.abort();
            return fail("The encoder stopped taking frames.", partial);
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport >= kProgressInterval || index + 1 == total) {
            sendProgress(total, index + 1, photo);
            lastReport = now;
        }
    }
    const bool encoded = encoder.finish();
    if (gStopRequested) return stopped(encoder, partial);
    if (!encoded || FileManager::fileSize(partial).value_or(0) == 0)
        return fail("The encoder could not make the movie.", partial);
    // The hidden file was made private; the movie is the user's like any file they make.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(partial.c_str(), 0666 & ~mask);
    const std::optional<std::string> movie = placeMovie(partial, job.targetPath);
    if (!movie) return fail("The movie cannot be given the name " + job.targetPath + ".", partial);
    sendResult(0, *movie);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    installSignalHandlers();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <job file>\n", argv[0]);
        sendResult(kFailed);
        return kFailed;
    }
    std::string error;
    const std::optional<SlideshowJob> job = readSlideshowJob(argv[1], error);
    if (!job || !checkJobFiles(*job, error)) return fail("The job is refused: " + error + ".");
    return render(*job);
}
