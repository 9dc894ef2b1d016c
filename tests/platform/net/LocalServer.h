// The loopback servers of the network tests (test_server.py): HTTP, HTTPS with a certificate
// made for the run, a forward proxy, a proxy that asks for Basic credentials, and SOCKS5.
// Starting one takes a fraction of a second; it ends with the object.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Task.h"

namespace vantrel::testing {

class LocalServer {
public:
    // With https, a self-signed certificate for 127.0.0.1 is made with the openssl tool first.
    // With a media folder, "/media/<path>" serves its files with byte ranges (see test_server.py).
    explicit LocalServer(bool https = false, const std::string& mediaFolder = {});
    ~LocalServer();

    bool running() const { return !ports_.empty(); }
    int port(const std::string& name) const;  // "http", "https", "proxy", "authproxy", "socks"
    // "http://127.0.0.1:<port><path>"
    std::string url(const std::string& path) const;
    std::string httpsURL(const std::string& path) const;
    const std::string& certificateFile() const { return certificate_; }
    // The server's counters ("connections", "proxy_requests", "socks_connections" ...).
    std::map<std::string, long> stats() const;

    // A plain blocking GET of the path on the HTTP port; the body, or empty on failure.
    std::string get(const std::string& path) const;

private:
    std::unique_ptr<platform::Task> task_;
    std::map<std::string, int> ports_;
    std::string certificate_;
};

}  // namespace vantrel::testing
