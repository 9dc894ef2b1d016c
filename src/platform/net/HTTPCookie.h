// platform::net::HTTPCookie: one cookie as a server set it ("Set-Cookie"), with the rules that
// decide which addresses it goes back to. HTTPCookieStorage: the process-wide store of cookies,
// kept in memory for the life of the process. The store is safe on any thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/Forward.h"

namespace platform::net {

struct HTTPCookie {
    std::string name;
    std::string value;
    // Lower case. A cookie set with a Domain attribute keeps it with a leading dot and also goes
    // to sub-domains; otherwise it is the setting host and goes to that host only.
    std::string domain;
    std::string path;
    std::optional<platform::Date> expiresDate;  // none: a session cookie
    bool secure = false;
    bool httpOnly = false;

    bool isSessionOnly() const { return !expiresDate.has_value(); }
    // Whether the cookie goes with a request for this address (domain, path, secure; not expiry).
    bool matches(const URL& url) const;

    // The cookies of every "Set-Cookie" field of a response to the address. Cookies for another
    // domain than the host's own, and malformed ones, are left out.
    static std::vector<HTTPCookie> cookiesWithResponseHeaderFields(const HTTPHeaderFields& fields,
                                                                   const URL& url);
    // One "Set-Cookie" value; nullopt when it is malformed or not allowed for the address.
    static std::optional<HTTPCookie> parseSetCookie(const std::string& text, const URL& url,
                                                    platform::Date now);

    friend bool operator==(const HTTPCookie&, const HTTPCookie&) = default;
};

class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    // Stores the cookies (replacing those of the same domain, path and name); an expired cookie
    // removes its stored twin.
    void setCookies(const std::vector<HTTPCookie>& cookies, const URL& url);
    // The unexpired cookies for the address, longer paths first.
    std::vector<HTTPCookie> cookiesForURL(const URL& url);
    void deleteCookie(const HTTPCookie& cookie);
    std::vector<HTTPCookie> cookies();
    void removeAllCookies();

private:
    std::mutex mutex_;
    std::vector<HTTPCookie> cookies_;  // guarded by mutex_
};

}  // namespace platform::net
