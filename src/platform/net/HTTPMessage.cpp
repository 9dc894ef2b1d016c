/*
 * Keeps a message head as an ordered list of name and value pairs, and checks what may become a
 * request or a status line. Lookup, removal and joining walk that list from the front and compare
 * names without regard to ASCII case, so the order and spelling the caller gave survive. A request
 * carries its method, URL and version from the start, while a response has code 0 until
 * setStatusLine accepts a line.
 */
#include "platform/net/HTTPMessage.h"

#include <algorithm>
#include <charconv>

#include "platform/foundation/ASCIICase.h"

namespace platform::net {

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    return compareIgnoringASCIICase(a, b) < 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return equalsIgnoringASCIICase(a, b);
}

void HTTPHeaderFields::set(std::string name, std::string value) {
    // Must come before the moves below, since remove views this string. The new field goes to the
    // end, not to the place of the old one.
    remove(name);
    fields_.emplace_back(std::move(name), std::move(value));
}

void HTTPHeaderFields::add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
}

void HTTPHeaderFields::remove(std::string_view name) {
    std::erase_if(fields_, [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
}

std::optional<std::string> HTTPHeaderFields::value(std::string_view name) const {
    // The optional keeps an absent field apart from an empty one: a field with no text gives ""
    // and a missing one nullopt.
    std::optional<std::string> joined;
    for (const auto& [fieldName, fieldValue] : fields_) {
        if (!equalsIgnoringCase(fieldName, name)) continue;
        if (joined) {
            joined->append(", ").append(fieldValue);
        } else {
            joined = fieldValue;
        }
    }
    return joined;
}

std::vector<std::string> HTTPHeaderFields::values(std::string_view name) const {
    std::vector<std::string> result;
    for (const auto& [fieldName, fieldValue] : fields_) {
        if (equalsIgnoringCase(fieldName, name)) result.push_back(fieldValue);
    }
    return result;
}

HTTPHeaderDictionary HTTPHeaderFields::dictionary() const {
    HTTPHeaderDictionary result;
    for (const auto& [name, value] : fields_) {
        // The first spelling stays as the key: "Accept: a" followed by "accept: b" gives one entry
        // "Accept" with "a, b".
        auto [it, inserted] = result.emplace(name, value);
        if (!inserted) it->second.append(", ").append(value);
    }
    return result;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, const URL& url,
                                                        HTTPVersion version) {
    if (method.empty() || !url.isValid()) return nullptr;
    // A space or line break in the method would split the request line. The unsigned char
    // parameter matters, as the ctype functions are undefined for negative values.
    if (std::any_of(method.begin(), method.end(),
                    [](unsigned char c) { return std::isspace(c) || std::iscntrl(c); }))
        return nullptr;
    if (url.scheme() != "file" && url.host().empty()) return nullptr;
    // make_shared cannot reach the private constructor, hence the plain new.
    auto message = std::shared_ptr<HTTPMessage>(new HTTPMessage());
    message->isRequest_ = true;
    message->method_ = std::move(method);
    message->url_ = url;
    message->version_ = version;
    return message;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createResponse(const URL& url) {
    auto message = std::shared_ptr<HTTPMessage>(new HTTPMessage());
    message->url_ = url;
    return message;
}

bool HTTPMessage::setStatusLine(std::string_view line) {
    // "HTTP/1.1 200 OK"; the reason phrase may be missing.
    if (line.substr(0, 5) != "HTTP/") return false;
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view versionText = line.substr(5, space - 5);
    std::string_view rest = line.substr(space + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    int code = 0;
    // Reads at most three digits and demands all three: "200 OK" gives 200, while "20 OK" stops
    // after two and is refused.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + std::min<std::size_t>(rest.size(), 3), code);
    if (ec != std::errc() || end != rest.data() + 3 || code < 100 || code > 999) return false;
    // Nothing is stored before every check has passed, so a refused line leaves the message as it
    // was.
    statusLine_ = std::string(line);
    statusCode_ = code;
    // Every version text other than "1.0" is recorded as HTTP/1.1.
    version_ = versionText == "1.0" ? HTTPVersion::HTTP1_0 : HTTPVersion::HTTP1_1;
    return true;
}

}  // namespace platform::net
