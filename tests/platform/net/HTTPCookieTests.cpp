#include <gtest/gtest.h>

#include "platform/net/HTTPCookie.h"
#include "platform/net/URL.h"

using platform::Date;
using platform::net::HTTPCookie;
using platform::net::HTTPCookieStorage;
using platform::net::URL;

namespace {

URL at(const char* text) {
    return *URL::URLWithString(text);
}

}  // namespace

TEST(HTTPCookie, ReadsAttributesAndDefaults) {
    const Date now{1'000'000};
    auto cookie = HTTPCookie::parseSetCookie("sid=\"abc\"; Max-Age=60; Secure; HttpOnly",
                                             at("https://a.example.com/x/y"), now);
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->name, "sid");
    EXPECT_EQ(cookie->value, "abc");
    EXPECT_EQ(cookie->domain, "a.example.com");  // host-only without a Domain attribute
    EXPECT_EQ(cookie->path, "/x");               // the folder of the address
    ASSERT_TRUE(cookie->expiresDate);
    EXPECT_DOUBLE_EQ(cookie->expiresDate->secondsSince1970, now.secondsSince1970 + 60);
    EXPECT_TRUE(cookie->secure);
    EXPECT_TRUE(cookie->httpOnly);

    auto dated =
        HTTPCookie::parseSetCookie("d=1; EXPIRES=Wed, 09 Jun 2021 10:18:14 GMT; DOMAIN=.Example.com; Path=/",
                                   at("http://a.example.com/"), now);
    ASSERT_TRUE(dated);
    EXPECT_EQ(dated->domain, ".example.com");
    EXPECT_DOUBLE_EQ(dated->expiresDate->secondsSince1970, 1623233894);
    auto twoDigitYear =
        HTTPCookie::parseSetCookie("d=1; expires=Wednesday, 09-Jun-21 10:18:14 GMT", at("http://h/"), now);
    EXPECT_DOUBLE_EQ(twoDigitYear->expiresDate->secondsSince1970, 1623233894);

    // A server cannot set cookies for a domain it is not part of, nor nameless ones.
    EXPECT_FALSE(HTTPCookie::parseSetCookie("x=1; Domain=other.com", at("http://a.example.com/"), now));
    EXPECT_FALSE(HTTPCookie::parseSetCookie("x=1; Domain=com", at("http://example.com/"), now));
    EXPECT_FALSE(HTTPCookie::parseSetCookie("=1", at("http://h/"), now));
    EXPECT_FALSE(HTTPCookie::parseSetCookie("novalue", at("http://h/"), now));
}

TEST(HTTPCookieStorage, ReturnsMatchingCookiesAndReplacesTwins) {
    HTTPCookieStorage storage;
    const Date now = Date::now();
    const URL site = at("http://www.example.com/shop/cart");
    std::vector<HTTPCookie> cookies;
    for (const char* text : {"a=1; Path=/", "b=2; Path=/shop", "c=3; Path=/other",
                             "d=4; Domain=example.com; Path=/", "s=5; Secure; Path=/"}) {
        cookies.push_back(*HTTPCookie::parseSetCookie(text, site, now));
    }
    storage.setCookies(cookies, site);

    auto names = [&](const char* url) {
        std::string joined;
        for (const auto& c : storage.cookiesForURL(at(url))) joined += c.name;
        return joined;
    };
    EXPECT_EQ(names("http://www.example.com/shop/x"), "bad");  // longer paths first
    EXPECT_EQ(names("http://www.example.com/shopping"), "ad");
    EXPECT_EQ(names("http://other.example.com/"), "d");
    EXPECT_EQ(names("https://www.example.com/"), "ads");
    EXPECT_EQ(names("http://example.org/"), "");

    // Same name, domain and path replaces; an expired twin removes.
    storage.setCookies({*HTTPCookie::parseSetCookie("a=9; Path=/", site, now)}, site);
    storage.setCookies({*HTTPCookie::parseSetCookie("b=0; Path=/shop; Max-Age=0", site, now)}, site);
    EXPECT_EQ(names("http://www.example.com/shop/"), "da");
    EXPECT_EQ(storage.cookiesForURL(at("http://www.example.com/"))[1].value, "9");
}
