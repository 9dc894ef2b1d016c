#include <gtest/gtest.h>

#include "platform/net/URL.h"

using platform::net::URL;

TEST(URL, ReadsThePartsOfAnAddress) {
    auto url = URL::URLWithString("HTTP://User:p%40ss@VIDEO.Example.COM:8080/a%20b/c?x=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "http");
    EXPECT_EQ(url->host(), "video.example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->user(), "User");
    EXPECT_EQ(url->password(), "p@ss");
    EXPECT_EQ(url->path(), "/a b/c");
    EXPECT_EQ(url->query(), "x=1");
    EXPECT_EQ(URL::URLWithString("https://h/")->effectivePort(), 443);
    EXPECT_FALSE(URL::URLWithString("http://h/")->port().has_value());

    for (const char* bad : {"", "no scheme here", "http://bad host/", "/only/a/path"}) {
        EXPECT_FALSE(URL::URLWithString(bad)) << bad;
    }
}

TEST(URL, ResolvesReferencesAgainstABase) {
    const auto base = URL::URLWithString("http://h:81/a/b/c?q=1");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"d", "http://h:81/a/b/d"},      {"../d", "http://h:81/a/d"},
        {"/x/y", "http://h:81/x/y"},     {"?z=2", "http://h:81/a/b/c?z=2"},
        {"//other/p", "http://other/p"}, {"https://elsewhere/", "https://elsewhere/"},
    };
    for (const auto& [reference, expected] : cases) {
        auto resolved = base->resolve(reference);
        ASSERT_TRUE(resolved) << reference;
        EXPECT_EQ(resolved->absoluteString(), expected) << reference;
    }
}

TEST(URL, MakesFileAddressesFromPaths) {
    auto url = URL::fileURLWithPath("/tmp/with space/proxy.pac");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), "/tmp/with space/proxy.pac");
    EXPECT_FALSE(URL::fileURLWithPath("relative/path"));
}
