#include <gtest/gtest.h>

#include <chrono>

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

// The cap counts bytes in one-second windows: three windows' worth of body cannot arrive in
// less than two seconds, however fast the connection.
TEST(NXHTTPRequestBandwidth, TheCapHoldsForDownloadsAndUploads) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    CapReset reset;
    const std::uint32_t cap = 150000;
    NXHTTPRequest::setMaxBandwidthPerSecond(cap);
    EXPECT_TRUE(NXHTTPRequest::isBandwidthThrottled());

    auto recorder = std::make_shared<Recorder>();
    auto download = makeRequest(server.url("/bytes?n=" + std::to_string(3 * cap)), recorder);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(download, recorder));
    double elapsed = secondsSince(start);
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(download->responseData()->size(), 3 * cap);
    EXPECT_GE(elapsed, 2.0 * 0.9) << "download too fast for the cap";
    EXPECT_LT(elapsed, 4.5);

    auto upload = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    upload->appendPostData(platform::Data(2 * cap, 'u'));
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(upload, recorder));
    elapsed = secondsSince(start);
    EXPECT_NE(upload->responseString()->find("\"body_length\": 300000"), std::string::npos);
    EXPECT_GE(elapsed, 1.0 * 0.9) << "upload too fast for the cap";
    EXPECT_LT(elapsed, 6.0);

    // Without a cap the same body takes a fraction of that.
    NXHTTPRequest::setMaxBandwidthPerSecond(0);
    EXPECT_EQ(NXHTTPRequest::maxUploadReadLength(), 0u);
    auto free = makeRequest(server.url("/bytes?n=" + std::to_string(3 * cap)),
                            recorder = std::make_shared<Recorder>());
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(free, recorder));
    EXPECT_LT(secondsSince(start), 1.0);
}
