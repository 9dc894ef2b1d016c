#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "HTTPTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

namespace {

struct CapReset {
    ~CapReset() { NXHTTPRequest::setMaxBandwidthPerSecond(0); }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The cap hands out one window's allowance a second, all of it as soon as the window opens. A
// body of two windows and a little more therefore needs the third window, two seconds after the
// first: over that time the rate must not pass the cap by more than a tenth. A loaded machine may
// stretch the transfer, so below the cap it need only come within a half of it. The cap is turned
// on straight after many times its allowance came without it: those bytes must not hold it back.
TEST(NXHTTPRequestBandwidth, TheCapHoldsForDownloadsAndUploads) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    CapReset reset;
    const std::uint32_t cap = 100000;
    const std::size_t body = 2 * cap + cap / 20;

    const std::size_t freeBody = 10 * cap;
    auto freeRecorder = std::make_shared<Recorder>();
    auto free = makeRequest(server.url("/bytes?n=" + std::to_string(freeBody)), freeRecorder);
    const auto freeStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(free, freeRecorder));
    const double freeRate = static_cast<double>(freeBody) / secondsSince(freeStart);
    ASSERT_EQ(free->responseData()->size(), freeBody);

    NXHTTPRequest::setMaxBandwidthPerSecond(cap);
    EXPECT_TRUE(NXHTTPRequest::isBandwidthThrottled());
    struct Case {
        const char* name;
        bool upload;
    };
    double slowestCappedRate = cap;
    for (const Case& c : {Case{"download", false}, Case{"upload", true}}) {
        SCOPED_TRACE(c.name);
        // Bytes of an earlier exchange under the same cap still count in the open window; start
        // from a fresh one.
        if (c.upload) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        auto recorder = std::make_shared<Recorder>();
        auto request =
            makeRequest(server.url(c.upload ? "/echo" : "/bytes?n=" + std::to_string(body)), recorder);
        if (c.upload) request->appendPostData(platform::Data(body, 'u'));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(runToEnd(request, recorder));
        const double rate = static_cast<double>(body) / secondsSince(start);
        slowestCappedRate = std::min(slowestCappedRate, rate);
        EXPECT_EQ(recorder->count("requestFinished:"), 1);
        if (c.upload) {
            EXPECT_NE(request->responseString()->find("\"body_length\": " + std::to_string(body)),
                      std::string::npos);
        } else {
            EXPECT_EQ(request->responseData()->size(), body);
        }
        EXPECT_LE(rate, 1.1 * cap);
        EXPECT_GE(rate, 0.5 * cap);
    }
    // Without the cap the bytes came several times as fast as the same run managed under it.
    EXPECT_GT(freeRate, 3 * slowestCappedRate);
    NXHTTPRequest::setMaxBandwidthPerSecond(0);
    EXPECT_EQ(NXHTTPRequest::maxUploadReadLength(), 0u);
}
