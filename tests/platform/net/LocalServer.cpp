#include "LocalServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <regex>

#include "support/TestEnvironment.h"

namespace vantrel::testing {

namespace {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    std::size_t pos = 0;
    while (pos <= list.size()) {
        std::size_t colon = list.find(':', pos);
        if (colon == std::string::npos) colon = list.size();
        const std::string candidate = list.substr(pos, colon - pos) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        pos = colon + 1;
    }
    return "/usr/bin/" + name;
}

}  // namespace

LocalServer::LocalServer(bool https, const std::string& mediaFolder) {
    std::vector<std::string> arguments{std::string(VANTREL_TEST_SOURCE_DIR) + "/platform/net/test_server.py"};
    if (https) {
        const std::string folder = makeTempFolder("tls");
        certificate_ = folder + "/cert.pem";
        const std::string key = folder + "/key.pem";
        const int status =
            platform::Task::run(findProgram("openssl"),
                                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                 "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate_});
        if (status != 0) return;
        arguments.insert(arguments.end(), {"--cert", certificate_, "--key", key});
    }
    if (!mediaFolder.empty()) arguments.insert(arguments.end(), {"--media", mediaFolder});
    struct Start {
        std::mutex mutex;
        std::condition_variable ready;
        std::string firstLine;
    };
    auto start = std::make_shared<Start>();
    task_ = std::make_unique<platform::Task>();
    task_->setLaunchPath(findProgram("python3"));
    task_->setArguments(arguments);
    task_->setOutputLineHandler([start](const std::string& line, bool isError) {
        if (isError) return;
        std::lock_guard lock(start->mutex);
        if (start->firstLine.empty()) {
            start->firstLine = line;
            start->ready.notify_all();
        }
    });
    if (!task_->launch()) return;
    std::unique_lock lock(start->mutex);
    start->ready.wait_for(lock, std::chrono::seconds(20), [&] { return !start->firstLine.empty(); });
    const std::string line = start->firstLine;
    lock.unlock();
    const std::regex entry("\"(\\w+)\": (\\d+)");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), entry); it != std::sregex_iterator(); ++it)
        ports_[(*it)[1]] = std::stoi((*it)[2]);
}

LocalServer::~LocalServer() {
    if (task_ && task_->isRunning()) {
        task_->closeStandardInput();
        task_->terminate();
        task_->waitUntilExit();
    }
}

int LocalServer::port(const std::string& name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? 0 : it->second;
}

std::string LocalServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port("http")) + path;
}

std::string LocalServer::httpsURL(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port("https")) + path;
}

std::string LocalServer::get(const std::string& path) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port("http")));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                response.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    const auto end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

std::map<std::string, long> LocalServer::stats() const {
    std::map<std::string, long> result;
    const std::string text = get("/stats");
    const std::regex entry("\"(\\w+)\": (\\d+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        result[(*it)[1]] = std::stol((*it)[2]);
    return result;
}

}  // namespace vantrel::testing
