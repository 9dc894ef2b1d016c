// A 200 MB media file at a loopback address taken the whole way a user's download goes: analysis
// through the onlinevideo library, the download queue, and the move into the output folder;
// against the curl tool fetching the same file in the same run. The counter "rate_vs_curl" is
// the program's rate divided by curl's (the goal is at least 0.95).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "LoopbackServer.h"
#include "Utilities/NXVideoDownloadSetting.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TemporaryFiles.h"
#include "youtube/DNYoutubeDownloadManager.h"
#include "youtube/DNYoutubeParser.h"

namespace {

// Serves one file with byte ranges, straight from the page cache.
class FileServer {
public:
    // The handler holds a pointer to this object, so a FileServer has to stay at one address for
    // as long as it serves.
    explicit FileServer(std::string path)
        : path_(std::move(path)), server_([this](int client, const std::string& head) { answer(client, head); }) {}
    std::string url() const { return server_.url("/video/big.mov"); }

private:
    // Answers one request: without a Range header the whole file goes out as a 200, with one only
    // the asked part as a 206. Both ends are inclusive, as in HTTP, so "Range: bytes=100-199"
    // gives first 100, last 199 and a Content-Length of 199 - 100 + 1 = 100.
    void answer(int client, const std::string& head) const {
        const int file = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat facts {};
        ::fstat(file, &facts);
        const off_t total = facts.st_size;
        off_t first = 0, last = total - 1;
        std::string reply;
        if (const auto range = head.find("Range: bytes="); range != std::string::npos) {
            // 13 is the length of "Range: bytes="; atoll stops at the dash by itself.
            first = std::atoll(head.c_str() + range + 13);
            const auto dash = head.find('-', range + 13);
            // An open range such as "bytes=500-" has no digit after the dash and keeps the file's
            // last byte as its end; an end beyond the file is cut back to that byte.
            if (dash != std::string::npos && std::isdigit(static_cast<unsigned char>(head[dash + 1])))
                last = std::min<off_t>(std::atoll(head.c_str() + dash + 1), total - 1);
            reply = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(first) + "-" +
                    std::to_string(last) + "/" + std::to_string(total) + "\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\n";
        }
        reply += "Content-Type: video/quicktime\r\nContent-Length: " + std::to_string(last - first + 1) +
                 "\r\nConnection: close\r\n\r\n";
        bool ok = bench::writeAll(client, reply.data(), reply.size());
        off_t offset = first;
        // sendfile may send less than asked and moves offset on by what it sent, so the loop
        // resumes from there until offset is last + 1. An error or a return of 0 ends it early.
        while (ok && offset <= last)
            ok = ::sendfile(client, file, &offset, std::size_t(last - offset + 1)) > 0;
        ::close(file);
    }

    std::string path_;
    bench::LoopbackServer server_;  // last: it answers from the path above
};

// Analysis, queue and move of one address; the output's path, empty on failure.
std::string programDownload(const std::string& url, const std::string& output, const std::string& downloads) {
    auto setting = std::make_shared<NXVideoDownloadSetting>();
    DNYoutubeLinkNodePtr link;
    // The analysis gets a thread of its own, but the join makes this call wait for it, so link can
    // be captured by reference and read afterwards without a lock.
    std::thread([&] {
        bool tryAgain = false;
        link = DNYoutubeParser::analysisYoutubeWebSource(
            url, DNYoutubeParseController::youtubeParseDylibPath(true), &tryAgain, nullptr, *setting);
    }).join();
    if (!link || link->videosSegments().empty()) return {};
    link->videosSegments()[0]->setIsSelected(true);
    auto job = DNYoutubeNode::youtubeNode();
    job->setYoutubeLink(link);
    auto queue = std::make_shared<DNYoutubeDownloadManager>(setting, downloads);
    bool emptied = false;
    // Registered before the job is added, so that the end of the queue cannot be missed. The
    // handler writes to a local variable, hence the removal before returning.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DNNotificationFinishedDownloadProcess, nullptr,
        [&](const platform::Notification&) { emptied = true; });
    queue->addJob(job, output);
    platform::RunLoop::main().runUntil([&] { return emptied; }, 600);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    // The wait also ends after 600 s, so the job's state, not the notification, decides whether
    // there is an output.
    return job->state() == DNYoutubeJobFinished ? job->outputFile() : std::string();
}

// Each round takes the file through the program first and then with curl, from the same server;
// only the program's time becomes the iteration time.
void BM_OnlineVideo200MB(benchmark::State& state) {
    static const std::string media = [] {
        const std::string folder = bench::isolate("vantrel-online-video-bench");
        // With a proxy set, requests for the loopback address could go through it instead of
        // straight to the server.
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
        bench::keepApplication("online_video_bench");
        // Uncompressed picture: 200 MB made in a few seconds, and a real file to analyse.
        const std::string path = folder + "/big.mov";
        // A yuv420p frame of 320x240 takes 320 * 240 * 1.5 = 115200 bytes, so 1820 frames make
        // 209664000 bytes, just under 200 MiB.
        bench::runQuietly({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                           "-frames:v", "1820", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", path});
        return path;
    }();
    const auto size = platform::FileManager::fileSize(media).value_or(0);
    // ffmpeg's status is not looked at above; a missing or short file is caught here, a missing
    // one counting as size 0.
    if (size < (190u << 20)) {
        state.SkipWithError("the 200 MB media file could not be made");
        return;
    }
    FileServer server(media);
    const std::string folder = platform::makeUniqueTemporaryFolder("online-video-bench-");
    const std::string curlFile = folder + "/curl.mov";
    double programTotal = 0, curlTotal = 0;
    for (auto _ : state) {
        const std::string output = platform::makeUniqueTemporaryFolder("online-video-out-");
        const auto start = bench::Clock::now();
        const std::string file = programDownload(server.url(), output, folder + "/downloads");
        const double program = bench::secondsSince(start);
        // Removed before curl's clock starts: the deletion is not timed, and a file left from the
        // previous round cannot pass the size check below.
        platform::FileManager::removeItem(curlFile);
        const auto curlStart = bench::Clock::now();
        const int status =
            bench::runQuietly({"/usr/bin/curl", "-s", "-f", "--noproxy", "*", "-o", curlFile, server.url()});
        const double curl = bench::secondsSince(curlStart);
        const bool whole = !file.empty() && platform::FileManager::fileSize(file).value_or(0) == size &&
                           status == 0 && platform::FileManager::fileSize(curlFile).value_or(0) == size;
        // Comes after the size check, which reads the file, and before the break, so a failed
        // round clears its output too.
        platform::FileManager::removeItem(output);
        if (!whole) {
            state.SkipWithError("a download failed");
            break;
        }
        programTotal += program;
        curlTotal += curl;
        state.SetIterationTime(program);
    }
    platform::FileManager::removeItem(folder);
    if (programTotal > 0 && curlTotal > 0) {
        const double megabytes = static_cast<double>(size) / (1 << 20);
        state.counters["program_MBps"] = megabytes * static_cast<double>(state.iterations()) / programTotal;
        state.counters["curl_MBps"] = megabytes * static_cast<double>(state.iterations()) / curlTotal;
        // Both rates share the same size and number of rounds, so their quotient reduces to the
        // times: curl at 0.19 s against the program at 0.20 s gives 0.95.
        state.counters["rate_vs_curl"] = curlTotal / programTotal;
    }
}

}  // namespace

BENCHMARK(BM_OnlineVideo200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
