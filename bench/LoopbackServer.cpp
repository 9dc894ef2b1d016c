/*
 * Answers HTTP requests on a loopback port. The constructor opens the listener and starts serve,
 * which gives each accepted connection its own thread; that thread collects the request head,
 * calls answer_ and closes the socket. Connections can overlap, so answer_ must cope with
 * concurrent calls.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

LoopbackServer::LoopbackServer(Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The zeroed port let the system pick a free one, so it is read back for url.
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 16);
    thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
    // Set before the shutdown that wakes accept4, so serve sees it when the call fails and leaves
    // its loop.
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    // The answers end once their client has gone; none may outlive what they read.
    std::lock_guard lock(answersLock_);
    for (std::thread& answer : answers_) answer.join();
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::serve() {
    while (!stopping_) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(answersLock_);
        answers_.emplace_back([this, client] {
            // Read byte by byte, so nothing after the blank line is consumed; a client that hangs
            // up early still reaches answer_, with a partial head.
            std::string head;
            char c;
            while (head.find("\r\n\r\n") == std::string::npos && ::read(client, &c, 1) == 1) head.push_back(c);
            answer_(client, head);
            ::close(client);
        });
    }
}

bool writeAll(int client, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        // One write may take only part of the bytes, so the rest is offered again.
        const ssize_t n = ::write(client, bytes + done, size - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace bench
