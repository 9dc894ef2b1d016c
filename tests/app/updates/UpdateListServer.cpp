#include "UpdateListServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace updatetest {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        default:
            return "Status";
    }
}

// The port stays 0 in the zeroed address, so the system picks a free one and getsockname reads it
// back; servers living side by side thus never clash. The caller owns the returned descriptor, and
// on failure it is closed before the exception leaves.
int bindLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// The order of the members matters: port_ is declared before listener_, or its initial 0 would
// overwrite the port written here, and thread_ comes last because serve uses all the others at
// once.
UpdateListServer::UpdateListServer() : listener_(bindLoopback(&port_)), thread_([this] { serve(); }) {}

UpdateListServer::~UpdateListServer() {
    stop_ = true;
    // After the join nobody else touches silent_, so it needs no lock.
    thread_.join();
    for (int fd : silent_) ::close(fd);
    ::close(listener_);
}

void UpdateListServer::set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

std::string UpdateListServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> UpdateListServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Takes a port from the system and gives it back at once, so a connection there is refused instead
// of left waiting.
std::string UpdateListServer::refusedURL(const std::string& path) {
    int port = 0;
    ::close(bindLoopback(&port));
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

void UpdateListServer::serve() {
    while (!stop_) {
        pollfd waiting{listener_, POLLIN, 0};
        // Waking every 50 ms lets the loop notice stop_ even when no client comes.
        if (::poll(&waiting, 1, 50) <= 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) answer(connection);
    }
}

void UpdateListServer::answer(int connection) {
    std::string head;
    char buffer[2048];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        pollfd readable{connection, POLLIN, 0};
        // A client that stops sending holds the only thread for 2 s at most; what it sent is still
        // recorded.
        if (::poll(&readable, 1, 2000) <= 0) break;
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) break;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // For "GET /update.plist HTTP/1.1" the spaces are at 3 and 17, so the path starts at 4 and is
    // 13 characters long.
    const std::size_t pathStart = head.find(' ') + 1;
    const std::string path = head.substr(pathStart, head.find(' ', pathStart) - pathStart);
    Reply reply{404, "not here", false};
    {
        // The head is recorded before the reply goes out, so a client that has its answer finds
        // its request listed.
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        if (auto found = replies_.find(path); found != replies_.end()) reply = found->second;
    }
    if (reply.silent) {
        // Closing it now would tell the client of a failure at once; left open, it makes the
        // client wait.
        silent_.push_back(connection);
        return;
    }
    std::string response =
        "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) +
        "\r\nContent-Type: application/xml\r\nContent-Length: " + std::to_string(reply.body.size()) +
        "\r\nConnection: close\r\n\r\n" + reply.body;
    for (std::size_t sent = 0; sent < response.size();) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error instead of a signal that would end the test program.
        const ssize_t wrote =
            ::send(connection, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
    }
    ::close(connection);
}

// Both texts go in unescaped, so "&" or "<" in them would break the XML.
std::string updateList(const std::string& version, const std::string& downloadURL) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n"
           "<key>LastestVersion</key><string>" +
           version + "</string>\n<key>DownloadURLReg</key><string>" + downloadURL +
           "</string>\n<key>ReleaseNotes</key><string>Faster start.</string>\n</dict></plist>\n";
}

}  // namespace updatetest
