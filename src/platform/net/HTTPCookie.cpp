/*
 * Turns Set-Cookie header values into cookies, stores them in memory and selects the ones to send
 * with a request. parseSetCookie resolves the attributes against the URL that sent them, so a
 * finished cookie carries its own domain, path and expiry, and matches needs only the request URL.
 * A leading dot in domain marks a cookie that subdomains receive too; without it the host must be
 * equal. The storage identifies a cookie by domain, path and name, and guards its list with
 * mutex_, handing out copies.
 */
#include "platform/net/HTTPCookie.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/foundation/ASCIICase.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URL.h"

namespace platform::net {

namespace {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// A colon can only come from an IPv6 address here, as the host carries no port. Otherwise digits
// and dots alone count as an address, without checking the number of parts.
bool isIPAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos) return true;
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    });
}

bool domainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    if (domain.empty() || isIPAddress(host)) return false;
    return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
           host[host.size() - domain.size() - 1] == '.';
}

// The prefix must end at a path boundary: "/docs" covers "/docs/a" but not "/docsets", and
// "/docs/" covers "/docs/a" through its own final slash.
bool pathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.substr(0, cookiePath.size()) != cookiePath) return false;
    return (!cookiePath.empty() && cookiePath.back() == '/') ||
           (requestPath.size() > cookiePath.size() && requestPath[cookiePath.size()] == '/');
}

// Cuts the path at its last slash: "/a/b" gives "/a", and "/a" gives "/".
std::string defaultPath(const URL& url) {
    const std::string& path = url.encodedPath();
    if (path.empty() || path.front() != '/') return "/";
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads a cookie date in the lenient way of RFC 6265: day, month, year and time in any order.
std::optional<platform::Date> parseCookieDate(std::string_view text) {
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    // The colon (0x3a) is left out of these ranges so that a time such as 10:18:14 stays one
    // token.
    auto isDelimiter = [](char c) {
        return c == '\t' || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) ||
               (c >= 0x5b && c <= 0x60) || (c >= 0x7b && c <= 0x7e);
    };
    std::optional<int> day, month, year, hour, minute, second;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(text[i])) ++i;
        std::size_t j = i;
        while (j < text.size() && !isDelimiter(text[j])) ++j;
        const std::string_view token = text.substr(i, j - i);
        i = j;
        if (token.empty()) continue;
        int h = 0, m = 0, s = 0;
        // The time is tried first, because the day test below would otherwise accept the leading
        // 10 of "10:18:14". For "Wed, 09 Jun 2021 10:18:14 GMT" the tokens fill day 9, month 6,
        // year 2021 and then the time; "Wed" and "GMT" fit nothing and are passed over.
        if (!hour && std::sscanf(std::string(token).c_str(), "%d:%d:%d", &h, &m, &s) == 3) {
            hour = h, minute = m, second = s;
            continue;
        }
        const bool digits = std::isdigit(static_cast<unsigned char>(token.front()));
        int number = 0;
        auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), number);
        const std::size_t digitCount = static_cast<std::size_t>(end - token.data());
        // The first number of one or two digits is the day, so a two-digit year is recognized only
        // after it.
        if (!day && digits && ec == std::errc() && digitCount <= 2) {
            day = number;
            continue;
        }
        if (!month && token.size() >= 3) {
            const std::string prefix = lowercaseASCII(token.substr(0, 3));
            for (int k = 0; k < 12; ++k) {
                if (prefix == kMonths[k]) month = k + 1;
            }
            if (month) continue;
        }
        if (!year && digits && ec == std::errc() && digitCount >= 2 && digitCount <= 4) year = number;
    }
    if (!day || !month || !year || !hour) return std::nullopt;
    int y = *year;
    // Two-digit years are placed between 1970 and 2069: 94 becomes 1994 and 21 becomes 2021.
    if (y >= 70 && y <= 99) y += 1900;
    if (y >= 0 && y <= 69) y += 2000;
    if (*day < 1 || *day > 31 || y < 1601 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm reads the fields as UTC, so the machine's time zone has no effect; a zone name in the
    // text is not evaluated.
    return platform::Date{static_cast<double>(::timegm(&tm))};
}

}  // namespace

// The request host is lowercased but the stored domain is not, so a cookie's domain must already
// be in lowercase, as parseSetCookie makes it.
bool HTTPCookie::matches(const URL& url) const {
    if (secure && url.scheme() != "https") return false;
    const std::string host = lowercaseASCII(url.host());
    const bool hostOnly = domain.empty() || domain.front() != '.';
    if (hostOnly ? host != domain : !domainMatches(host, domain.substr(1))) return false;
    const std::string requestPath = url.encodedPath().empty() ? "/" : url.encodedPath();
    return pathMatches(requestPath, path);
}

// Gives nullopt when the first part has no '=' or no name, or when the Domain attribute does not
// fit the host. Unknown attributes are ignored.
std::optional<HTTPCookie> HTTPCookie::parseSetCookie(const std::string& text, const URL& url,
                                                     platform::Date now) {
    std::string_view rest(text);
    const auto semicolon = rest.find(';');
    const std::string_view pair = trim(rest.substr(0, semicolon));
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    HTTPCookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    cookie.value = std::string(trim(pair.substr(equals + 1)));
    if (cookie.name.empty()) return std::nullopt;
    // The length check keeps a value that is a single quote character from being taken for a
    // quoted pair.
    if (cookie.value.size() >= 2 && cookie.value.front() == '"' && cookie.value.back() == '"')
        cookie.value = cookie.value.substr(1, cookie.value.size() - 2);

    const std::string host = lowercaseASCII(url.host());
    std::optional<std::string> domainAttribute;
    std::optional<platform::Date> expires;
    std::optional<double> maxAge;
    rest = semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
    while (!rest.empty()) {
        const auto next = rest.find(';');
        const std::string_view attribute = trim(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        const auto eq = attribute.find('=');
        const std::string key = lowercaseASCII(trim(attribute.substr(0, eq)));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view{} : trim(attribute.substr(eq + 1));
        if (key == "domain" && !value.empty()) {
            std::string d = lowercaseASCII(value);
            // The dot is removed so that ".example.com" and "example.com" mean the same; the
            // marker dot is added back after the checks below.
            if (d.front() == '.') d.erase(0, 1);
            if (!d.empty()) domainAttribute = d;
        } else if (key == "path") {
            // A path that does not start with '/' is ignored, which leaves the default path to
            // apply.
            if (!value.empty() && value.front() == '/') cookie.path = std::string(value);
        } else if (key == "expires") {
            expires = parseCookieDate(value);
        } else if (key == "max-age") {
            double seconds = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The number must fill the whole value, so "60" counts and "60s" is ignored.
            if (ec == std::errc() && end == value.data() + value.size()) maxAge = seconds;
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        }
    }
    if (domainAttribute) {
        // A server may set cookies for its own domain and the domains above it, not for others.
        if (!domainMatches(host, *domainAttribute)) return std::nullopt;
        // Refuses a parent domain of one label: "example.com" may not set a cookie for "com". A
        // host that is itself one label, such as "localhost", may still name itself.
        if (domainAttribute->find('.') == std::string::npos && *domainAttribute != host) return std::nullopt;
        cookie.domain = "." + *domainAttribute;
        // An address has no subdomains, so its cookie is stored without the dot and compared
        // exactly.
        if (isIPAddress(host)) cookie.domain = host;
    } else {
        cookie.domain = host;
    }
    if (cookie.path.empty()) cookie.path = defaultPath(url);
    // Max-Age wins over Expires whatever their order. With now at 1000, a Max-Age of 60 expires at
    // 1060, and 0 gives a time that setCookies treats as already past. With neither attribute the
    // cookie has no expiry date.
    if (maxAge) {
        cookie.expiresDate = platform::Date{now.secondsSince1970 + *maxAge};
    } else if (expires) {
        cookie.expiresDate = expires;
    }
    return cookie;
}

std::vector<HTTPCookie> HTTPCookie::cookiesWithResponseHeaderFields(const HTTPHeaderFields& fields,
                                                                    const URL& url) {
    std::vector<HTTPCookie> cookies;
    // Taken once, so every cookie of the response counts its Max-Age from the same moment.
    const platform::Date now = platform::Date::now();
    for (const auto& text : fields.values("Set-Cookie")) {
        if (auto cookie = parseSetCookie(text, url, now)) cookies.push_back(std::move(*cookie));
    }
    return cookies;
}

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
    static HTTPCookieStorage* storage = new HTTPCookieStorage();  // used until the process ends
    return *storage;
}

// The old cookie with the same identity goes first, whether or not the new one is kept. A server
// can therefore delete a cookie by sending it again with a past date, and the last of several
// duplicates in one call wins.
void HTTPCookieStorage::setCookies(const std::vector<HTTPCookie>& cookies, const URL&) {
    const platform::Date now = platform::Date::now();
    std::lock_guard lock(mutex_);
    for (const auto& cookie : cookies) {
        std::erase_if(cookies_, [&](const HTTPCookie& c) {
            return c.domain == cookie.domain && c.path == cookie.path && c.name == cookie.name;
        });
        if (!cookie.expiresDate || *cookie.expiresDate > now) cookies_.push_back(cookie);
    }
}

// Expired cookies are purged from the storage before the search, so none is returned.
std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(const URL& url) {
    const platform::Date now = platform::Date::now();
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const HTTPCookie& c) { return c.expiresDate && *c.expiresDate <= now; });
    std::vector<HTTPCookie> result;
    for (const auto& cookie : cookies_) {
        if (cookie.matches(url)) result.push_back(cookie);
    }
    // Longer paths come first, so "/docs" precedes "/"; the stable sort keeps cookies with equally
    // long paths in storage order.
    std::stable_sort(result.begin(), result.end(),
                     [](const HTTPCookie& a, const HTTPCookie& b) { return a.path.size() > b.path.size(); });
    return result;
}

// Compares identity only, so the value and expiry of the given cookie do not matter.
void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    std::lock_guard lock(mutex_);
    std::erase_if(cookies_, [&](const HTTPCookie& c) {
        return c.domain == cookie.domain && c.path == cookie.path && c.name == cookie.name;
    });
}

// Expiry is not checked here, so the copy may contain cookies that cookiesForURL has not yet
// purged.
std::vector<HTTPCookie> HTTPCookieStorage::cookies() {
    std::lock_guard lock(mutex_);
    return cookies_;
}

void HTTPCookieStorage::removeAllCookies() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

}  // namespace platform::net
