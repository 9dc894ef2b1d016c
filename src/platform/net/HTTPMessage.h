// platform::net::HTTPMessage: one HTTP request or response head. A request message is built by
// the caller (method, URL, version, header fields) and handed to a read stream, which sends it
// as it stands; a response message is made by the read stream as the head arrives.
// A message is not synchronised: fill it on one thread, then share it read-only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/URL.h"

namespace platform::net {

// Header names compare without regard to case.
struct CaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// All header fields of a message by name; repeated fields are joined with ", ".
using HTTPHeaderDictionary = std::map<std::string, std::string, CaseInsensitiveLess>;

// Header fields in the order they were given, with case-insensitive lookup.
class HTTPHeaderFields {
public:
    // Replaces every field of that name (or adds one).
    void set(std::string name, std::string value);
    // Adds a further field, keeping those of the same name.
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    // The values of that name joined with ", "; nullopt when there is none.
    std::optional<std::string> value(std::string_view name) const;
    // Every value of that name in order (Set-Cookie needs each one on its own).
    std::vector<std::string> values(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    HTTPHeaderDictionary dictionary() const;
    bool empty() const { return fields_.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

enum class HTTPVersion { HTTP1_0, HTTP1_1 };

class HTTPMessage {
public:
    // A request; nullptr when the method is empty or holds white space, or the URL is not a
    // usable network address.
    static std::shared_ptr<HTTPMessage> createRequest(std::string method, const URL& url,
                                                      HTTPVersion version);
    // An empty response, filled by setStatusLine and the header setters.
    static std::shared_ptr<HTTPMessage> createResponse(const URL& url);

    bool isRequest() const { return isRequest_; }
    const std::string& method() const { return method_; }
    const URL& url() const { return url_; }
    HTTPVersion version() const { return version_; }

    void setHeaderFieldValue(std::string name, std::string value) {
        headers_.set(std::move(name), std::move(value));
    }
    void addHeaderFieldValue(std::string name, std::string value) {
        headers_.add(std::move(name), std::move(value));
    }
    void removeHeaderField(std::string_view name) { headers_.remove(name); }
    std::optional<std::string> headerFieldValue(std::string_view name) const { return headers_.value(name); }
    const HTTPHeaderFields& headerFields() const { return headers_; }
    HTTPHeaderDictionary allHeaderFields() const { return headers_.dictionary(); }

    // Response only: "HTTP/1.1 200 OK" as received; the code and version are read from it.
    // False when the line is not a status line.
    bool setStatusLine(std::string_view line);
    const std::string& statusLine() const { return statusLine_; }
    int statusCode() const { return statusCode_; }
    bool isHeaderComplete() const { return headerComplete_; }
    void setHeaderComplete(bool complete) { headerComplete_ = complete; }

private:
    HTTPMessage() = default;

    bool isRequest_ = false;
    std::string method_;
    URL url_;
    HTTPVersion version_ = HTTPVersion::HTTP1_1;
    HTTPHeaderFields headers_;
    std::string statusLine_;
    int statusCode_ = 0;
    bool headerComplete_ = false;
};

}  // namespace platform::net
