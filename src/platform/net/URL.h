// platform::net::URL: an absolute address ("scheme://user:password@host:port/path?query#fragment")
// kept in its normalised text form together with its parts. A URL is an immutable value: copy it
// freely and hand it to any thread. Two URLs are equal when their normalised texts are equal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

class URL {
public:
    // An empty URL; isValid() is false.
    URL() = default;

    // An absolute address with a scheme; nullopt when the text is not one (spaces, no scheme ...).
    static std::optional<URL> URLWithString(std::string_view text);
    // "file://" followed by the absolute path, percent-encoded where needed.
    static std::optional<URL> fileURLWithPath(std::string_view path);

    // A reference (absolute, or relative such as "../a" or "/b?c") resolved against this URL.
    std::optional<URL> resolve(std::string_view reference) const;

    bool isValid() const { return !absoluteString_.empty(); }
    const std::string& absoluteString() const { return absoluteString_; }
    // The scheme in lower case: "http", "https", "file" ...
    const std::string& scheme() const { return scheme_; }
    // The host as written (lower-cased by the parser for names); empty when there is none.
    const std::string& host() const { return host_; }
    // The port written in the address; nullopt when it names none.
    std::optional<int> port() const { return port_; }
    // The port in use: the written one, else the scheme's default (80, 443; 0 when unknown).
    int effectivePort() const;
    // User and password, percent-decoded; empty when absent.
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    bool hasUserInfo() const { return hasUserInfo_; }
    // The path percent-decoded ("/" at least for network addresses) and the raw path as written.
    const std::string& path() const { return path_; }
    const std::string& encodedPath() const { return encodedPath_; }
    const std::string& query() const { return query_; }
    bool isFileURL() const { return scheme_ == "file"; }

    friend bool operator==(const URL& a, const URL& b) { return a.absoluteString_ == b.absoluteString_; }

private:
    static std::optional<URL> parse(std::string_view text, const URL* base);

    std::string absoluteString_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string user_;
    std::string password_;
    bool hasUserInfo_ = false;
    std::string path_;
    std::string encodedPath_;
    std::string query_;
};

// Percent-decodes the text; invalid escapes are kept as they are.
std::string percentDecode(std::string_view text);

}  // namespace platform::net
