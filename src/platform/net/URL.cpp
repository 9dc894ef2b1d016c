#include "platform/net/URL.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/foundation/ASCIICase.h"
#include "platform/net/CurlGlobal.h"

namespace platform::net {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<URL> URL::parse(std::string_view text, const URL* base) {
    detail::ensureCurlInitialized();
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    UrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME;
    const std::string input(text);
    if (base) {
        if (curl_url_set(handle.get(), CURLUPART_URL, base->absoluteString_.c_str(), flags) != CURLUE_OK)
            return std::nullopt;
    }
    if (curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), flags) != CURLUE_OK) return std::nullopt;

    // Host names do not depend on case; keep them in lower case so equal addresses compare equal.
    if (auto host = part(handle.get(), CURLUPART_HOST)) {
        const std::string lower = lowercaseASCII(*host);
        if (lower != *host) curl_url_set(handle.get(), CURLUPART_HOST, lower.c_str(), flags);
    }
    URL url;
    auto absolute = part(handle.get(), CURLUPART_URL);
    auto scheme = part(handle.get(), CURLUPART_SCHEME);
    if (!absolute || !scheme) return std::nullopt;
    url.absoluteString_ = *absolute;
    url.scheme_ = lowercaseASCII(*scheme);
    url.host_ = part(handle.get(), CURLUPART_HOST).value_or("");
    if (auto port = part(handle.get(), CURLUPART_PORT)) {
        try {
            url.port_ = std::stoi(*port);
        } catch (...) {
            return std::nullopt;
        }
    }
    auto user = part(handle.get(), CURLUPART_USER);
    auto password = part(handle.get(), CURLUPART_PASSWORD);
    url.hasUserInfo_ = user.has_value();
    url.user_ = percentDecode(user.value_or(""));
    url.password_ = percentDecode(password.value_or(""));
    url.encodedPath_ = part(handle.get(), CURLUPART_PATH).value_or("");
    url.path_ = percentDecode(url.encodedPath_);
    url.query_ = part(handle.get(), CURLUPART_QUERY).value_or("");
    return url;
}

std::optional<URL> URL::URLWithString(std::string_view text) {
    return parse(text, nullptr);
}

std::optional<URL> URL::fileURLWithPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) ||
            std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos) {
            text.push_back(static_cast<char>(c));
        } else {
            text.push_back('%');
            text.push_back(kHex[c >> 4]);
            text.push_back(kHex[c & 15]);
        }
    }
    return parse(text, nullptr);
}

std::optional<URL> URL::resolve(std::string_view reference) const {
    if (!isValid()) return parse(reference, nullptr);
    return parse(reference, this);
}

int URL::effectivePort() const {
    if (port_) return *port_;
    if (scheme_ == "http") return 80;
    if (scheme_ == "https") return 443;
    return 0;
}

}  // namespace platform::net
