// Downloading a 200 MB body from a loopback server: the HTTP client (to a file, as the online
// video downloads do) against the curl tool doing the same in the same run. The counter
// "rate_vs_curl" is the client's rate divided by curl's (the goal is at least 0.95).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "http/NXHTTPRequest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

constexpr std::size_t kBodyBytes = 200u << 20;

// Serves the same 200 MB body to every connection, as fast as the socket takes it.
class BodyServer {
public:
    BodyServer() : piece_(1u << 20) {
        for (std::size_t i = 0; i < piece_.size(); ++i) piece_[i] = static_cast<char>(i % 251);
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(listener_, 16);
        thread_ = std::thread([this] { serve(); });
    }
    ~BodyServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }

private:
    void serve() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            std::thread([this, client] { answer(client); }).detach();
        }
    }
    void answer(int client) {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1) head.push_back(c);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodyBytes) +
                                  "\r\nConnection: close\r\n\r\n";
        bool ok = ::write(client, reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
        for (std::size_t sent = 0; ok && sent < kBodyBytes; sent += piece_.size()) {
            std::size_t done = 0;
            while (ok && done < piece_.size()) {
                const ssize_t n = ::write(client, piece_.data() + done, piece_.size() - done);
                ok = n > 0;
                if (ok) done += static_cast<std::size_t>(n);
            }
        }
        ::close(client);
    }

    std::vector<char> piece_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class Done : public NXHTTPRequestDelegate {
public:
    Done() : NXHTTPReceiver({"requestFinished:", "requestFailed:"}) {}
    void requestSelector(const NXSelector& selector, const NXHTTPRequestPtr&) override {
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
    const auto start = std::chrono::steady_clock::now();
    request->startAsynchronous();
    platform::RunLoop::main().runUntil([&] { return done->ended; }, 600);
    const double seconds = secondsSince(start);
    if (!done->finished || platform::FileManager::fileSize(destination).value_or(0) != kBodyBytes) return -1;
    return seconds;
}

double curlSeconds(const BodyServer& server, const std::string& destination) {
    const auto start = std::chrono::steady_clock::now();
    const int status =
        platform::Task::run("/usr/bin/curl", {"-s", "-f", "--noproxy", "*", "-o", destination, server.url()});
    const double seconds = secondsSince(start);
    if (status != 0 || platform::FileManager::fileSize(destination).value_or(0) != kBodyBytes) return -1;
    return seconds;
}

void BM_Download200MB(benchmark::State& state) {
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
    if (clientTotal > 0 && curlTotal > 0) {
        const double megabytes = static_cast<double>(kBodyBytes) / (1 << 20);
        state.counters["client_MBps"] = megabytes * static_cast<double>(state.iterations()) / clientTotal;
        state.counters["curl_MBps"] = megabytes * static_cast<double>(state.iterations()) / curlTotal;
        state.counters["rate_vs_curl"] = curlTotal / clientTotal;
    }
}

}  // namespace

BENCHMARK(BM_Download200MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
