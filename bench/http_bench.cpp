// Downloading a 200 MB body from a loopback server: the HTTP client (to a file, as the online
// video downloads do) against the curl tool doing the same in the same run. The counter
// "rate_vs_curl" is the client's rate divided by curl's (the goal is at least 0.95).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "LoopbackServer.h"
#include "http/NXHTTPRequest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

// Times the same download twice per iteration against one BodyServer: first with the HTTP client,
// then with curl. The client reports back through a Done delegate while clientSeconds runs the
// main run loop, whereas curlSeconds starts a process and takes its exit status. Both return
// seconds, or -1 when the transfer fails or the file on disk has the wrong size, and a negative
// value from either ends the benchmark. The summed times become the counters, while the
// benchmark's own time is the client's alone.
constexpr std::size_t kBodyBytes = 200u << 20;

// Serves the same 200 MB body to every connection, as fast as the socket takes it.
class BodyServer {
public:
    // The handler ignores the request text, so every path gets the same answer.
    BodyServer() : piece_(patternedPiece()), server_([this](int client, const std::string&) { answer(client); }) {}
    std::string url() const { return server_.url("/body"); }

private:
    static std::vector<char> patternedPiece() {
        std::vector<char> piece(1u << 20);
        // Values run from 0 to 250 and repeat; as 251 does not divide 1,048,576, each piece breaks
        // off at 148 and the next starts again at 0.
        for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i % 251);
        return piece;
    }
    void answer(int client) const {
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) +
                                  "\r\nConnection: close\r\n\r\n";
        bool ok = bench::writeAll(client, reply.data(), reply.size());
        // Whole pieces only: 200 writes of 1 MiB give exactly the promised Content-Length. A body
        // size that is no multiple of the piece would overshoot it. A failed write ends the loop
        // early.
        for (std::size_t sent = 0; ok && sent < kBodyBytes; sent += piece_.size())
            ok = bench::writeAll(client, piece_.data(), piece_.size());
    }

    std::vector<char> piece_;
    bench::LoopbackServer server_;  // last: it answers from the piece above
};

class Done : public NXHTTPRequestDelegate {
public:
    Done() : NXHTTPReceiver({"requestFinished:", "requestFailed:"}) {}
    void requestSelector(const NXSelector& selector, const NXHTTPRequestPtr&) override {
        // Either selector ends the wait, but only this one counts as success.
        finished = selector == "requestFinished:";
        ended = true;
    }
    bool ended = false;
    bool finished = false;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double clientSeconds(const BodyServer& server, const std::string& destination) {
    auto done = std::make_shared<Done>();
    auto request = NXHTTPRequest::requestWithURL(*platform::net::URL::URLWithString(server.url()));
    request->setDelegate(done);
    request->setDownloadDestinationPath(destination);
    request->setTimeOutSeconds(60);
    // The clock starts once the request is set up, so only the transfer and its delivery through
    // the run loop are timed.
    const auto start = std::chrono::steady_clock::now();
    request->startAsynchronous();
    // Gives up after 600 seconds; `finished` is then still false, so the result is -1.
    platform::RunLoop::main().runUntil([&] { return done->ended; }, 600);
    const double seconds = secondsSince(start);
    // A missing file counts as 0 bytes and so fails too.
    if (!done->finished || platform::FileManager::fileSize(destination).value_or(0) != kBodyBytes) return -1;
    return seconds;
}

double curlSeconds(const BodyServer& server, const std::string& destination) {
    const auto start = std::chrono::steady_clock::now();
    // With -f an HTTP error status gives a non-zero exit instead of a saved error page. The
    // measured time includes starting the curl process.
    const int status =
        platform::Task::run("/usr/bin/curl", {"-s", "-f", "--noproxy", "*", "-o", destination, server.url()});
    const double seconds = secondsSince(start);
    if (status != 0 || platform::FileManager::fileSize(destination).value_or(0) != kBodyBytes) return -1;
    return seconds;
}

void BM_Download200MB(benchmark::State& state) {
    // The static initialiser runs once per process, even if the library calls this function again.
    static const bool prepared = [] {
        bench::isolate("vantrel-http-bench");
        // Both clients go straight to the loopback server, as curl does with --noproxy.
        for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "auto_proxy"})
            unsetenv(name);
        bench::keepApplication("http_bench");
        return true;
    }();
    (void)prepared;

    BodyServer server;
    const std::string folder = platform::makeUniqueTemporaryFolder("http-bench-");
    const std::string clientFile = folder + "/client.bin";
    const std::string curlFile = folder + "/curl.bin";
    double clientTotal = 0, curlTotal = 0;
    for (auto _ : state) {
        // Both files go before either download, so a leftover from the last iteration cannot pass
        // the size check.
        platform::FileManager::removeItem(clientFile);
        platform::FileManager::removeItem(curlFile);
        const double client = clientSeconds(server, clientFile);
        const double curl = curlSeconds(server, curlFile);
        if (client < 0 || curl < 0) {
            state.SkipWithError("a download failed");
            break;
        }
        clientTotal += client;
        curlTotal += curl;
        state.SetIterationTime(client);
    }
    platform::FileManager::removeItem(folder);
    // Both totals stay 0 if the first iteration fails, which would make the divisions below
    // meaningless.
    if (clientTotal > 0 && curlTotal > 0) {
        const double megabytes = static_cast<double>(kBodyBytes) / (1 << 20);
        state.counters["client_MBps"] = megabytes * static_cast<double>(state.iterations()) / clientTotal;
        state.counters["curl_MBps"] = megabytes * static_cast<double>(state.iterations()) / curlTotal;
        // Both sides moved the same bytes, so the ratio of rates is the inverse ratio of times:
        // 1.9 s for curl against 2.0 s for the client gives 0.95.
        state.counters["rate_vs_curl"] = curlTotal / clientTotal;
    }
}

}  // namespace

BENCHMARK(BM_Download200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
