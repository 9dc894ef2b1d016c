#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "LocalServer.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/net/NetError.h"
#include "platform/net/URL.h"
#include "platform/net/URLFetch.h"

using namespace platform::net;
using vantrel::testing::LocalServer;

TEST(URLFetch, FetchesFollowsAndRefuses) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    vantrel::testing::ScopedEnvironment env;
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "auto_proxy"}) env.set(name, nullptr);
    auto at = [&](const std::string& path) { return *URL::URLWithString(server.url(path)); };

    auto bytes = fetchURLContents(at("/bytes?n=70000"));
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 70000u);
    EXPECT_EQ((*bytes)[69999], 69999 % 251);

    auto followed = fetchURLContents(at("/chain?k=3"));
    ASSERT_TRUE(followed);
    EXPECT_EQ(std::string(followed->begin(), followed->end()), "end of chain");
    auto inflated = fetchURLContents(at("/gzip?n=3000"));
    ASSERT_TRUE(inflated);
    EXPECT_EQ(inflated->size(), 3000u);

    platform::Error error;
    EXPECT_FALSE(fetchURLContents(at("/status?code=404"), {}, &error));
    EXPECT_EQ(error.domain, NetworkErrorDomain);
    EXPECT_EQ(error.code, NetworkHTTPStatus);
    EXPECT_EQ(error.userInfo["statusCode"].toInteger(), 404);

    URLFetchOptions small;
    small.maximumBytes = 1000;
    EXPECT_FALSE(fetchURLContents(at("/bytes?n=5000"), small, &error));
    EXPECT_EQ(error.code, NetworkResponseTooLarge);
    EXPECT_FALSE(fetchURLContents(at("/hostile?kind=huge-length&n=1000"), {}, &error));
    EXPECT_EQ(error.code, NetworkResponseTooLarge);
    EXPECT_FALSE(fetchURLContents(at("/chain?k=6"), {}, &error));  // more redirects than allowed
    EXPECT_FALSE(fetchURLContents(*URL::URLWithString("ftp://127.0.0.1/x"), {}, &error));
    EXPECT_EQ(error.code, NetworkUnsupportedURL);

    // The system proxy settings apply.
    env.set("http_proxy", ("127.0.0.1:" + std::to_string(server.port("proxy"))).c_str());
    auto echoed = fetchURLContents(at("/echo"));
    ASSERT_TRUE(echoed);
    EXPECT_NE(std::string(echoed->begin(), echoed->end()).find("X-Test-Proxy"), std::string::npos);
}

TEST(URLFetch, ACancelledFetchEndsEarlyWithoutItsBody) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    vantrel::testing::ScopedEnvironment env;
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "auto_proxy"}) env.set(name, nullptr);
    // A body of one byte every 50 ms that would take 25 s in all.
    const URL slow = *URL::URLWithString(server.url("/hostile?kind=drip&n=500"));
    std::atomic<bool> cancelled{false};
    URLFetchOptions options;
    options.cancelled = &cancelled;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelled = true;
    });
    platform::Error error;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(fetchURLContents(slow, options, &error));
    const auto took = std::chrono::steady_clock::now() - started;
    canceller.join();
    EXPECT_EQ(error.code, NetworkCancelled);
    EXPECT_LT(took, std::chrono::seconds(10));
}
