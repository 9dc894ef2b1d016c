/*
 * Checks where a request gets its proxy from: a script set on the request, the auto_proxy and
 * http_proxy variables, or its own host, port and type. Each test starts a LocalServer, clears the
 * proxy variables and then sets up the one source it is about, all before the request runs.
 * Requests go to /echo, whose answer shows an X-Test-Proxy header if the HTTP proxy passed them
 * on. SOCKS leaves no such header, so it is seen in the server's connection count instead.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "HTTPTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

namespace {

// Must run before a test sets a variable of its own. Otherwise proxy settings of the machine
// running the tests could decide where requests go.
void clearProxyVariables(ScopedEnvironment& env) {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY", "auto_proxy", "AUTO_PROXY"})
        env.set(name, nullptr);
}

// Builds a script that gives the same answer for every address. The answer is pasted between
// double quotes as it is, so it must not contain a quote or a backslash.
std::string script(const std::string& answer) {
    return "function FindProxyForURL(url, host) { return \"" + answer + "\"; }";
}

}  // namespace

TEST(NXHTTPRequestProxy, AProxyScriptChoosesHTTPProxyDirectOrSocks) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    ScopedEnvironment env;
    clearProxyVariables(env);
    const std::string folder = makeTempFolder("pac");
    struct Case {
        std::string answer;
        const char* type;
        bool viaProxy;
    };
    const Case cases[] = {
        {"PROXY 127.0.0.1:" + std::to_string(server.port("proxy")), "HTTP", true},
        {"DIRECT", "None", false},
        {"SOCKS 127.0.0.1:" + std::to_string(server.port("socks")), "SOCKS", false},
    };
    for (const auto& c : cases) {
        // The expected type doubles as the file name, as in "SOCKS.pac", so two cases with the
        // same type would share one file.
        const std::string file = writeFile(folder + "/" + c.type + ".pac", script(c.answer));
        auto recorder = std::make_shared<Recorder>();
        auto request = makeRequest(server.url("/echo"), recorder);
        request->setPACurl(*platform::net::URL::fileURLWithPath(file));
        ASSERT_TRUE(runToEnd(request, recorder)) << c.answer;
        EXPECT_EQ(recorder->count("requestFinished:"), 1) << c.answer;
        EXPECT_EQ(request->proxyType(), c.type);
        EXPECT_EQ(echoedHeader(*request->responseString(), "X-Test-Proxy").has_value(), c.viaProxy)
            << c.answer;
    }
    // Read before the next part sends another request through the proxy. One use of each proxy in
    // three requests shows that DIRECT touched neither.
    const auto stats = server.stats();
    EXPECT_EQ(stats.at("proxy_requests"), 1);
    EXPECT_EQ(stats.at("socks_connections"), 1);

    // The script found in the system settings, fetched over HTTP (the scheme in capitals).
    const std::string remote = writeFile(folder + "/remote.pac", script(cases[0].answer));
    env.set("auto_proxy",
            ("HTTP://127.0.0.1:" + std::to_string(server.port("http")) + "/file?path=" + remote).c_str());
    // Fetching the script over HTTP must not change the width of the shared queue, so it is noted
    // here and compared after the request.
    const int width = NXHTTPRequest::sharedQueue().maxConcurrentOperationCount();
    auto recorder = std::make_shared<Recorder>();
    auto request = makeRequest(server.url("/echo"), recorder);
    ASSERT_TRUE(runToEnd(request, recorder));
    EXPECT_EQ(echoedHeader(*request->responseString(), "X-Test-Proxy"), "forward");
    EXPECT_EQ(NXHTTPRequest::sharedQueue().maxConcurrentOperationCount(), width);

    // A script that cannot be read, or fails, leaves the request without a proxy.
    env.set("auto_proxy", (folder + "/missing.pac").c_str());
    // The new recorder is assigned and passed in one step. Each request needs its own, or the
    // counts would include callbacks from earlier requests.
    auto missing = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(missing, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_TRUE(missing->proxyHost().empty());
    // The parameter list is never closed, so this script can be read but does not compile.
    env.set("auto_proxy", writeFile(folder + "/broken.pac", "function FindProxyForURL( {").c_str());
    auto broken = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(broken, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_FALSE(echoedHeader(*broken->responseString(), "X-Test-Proxy"));
}

// Goes from no settings of its own, to a host alone, to a complete proxy. The first request is the
// control: it shows that http_proxy is obeyed when nothing overrides it, without which the later
// checks would prove little.
TEST(NXHTTPRequestProxy, OwnSettingsWinOverTheSystemSettings) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    ScopedEnvironment env;
    clearProxyVariables(env);
    env.set("http_proxy", ("http://127.0.0.1:" + std::to_string(server.port("proxy"))).c_str());
    auto recorder = std::make_shared<Recorder>();
    auto system = makeRequest(server.url("/echo"), recorder);
    ASSERT_TRUE(runToEnd(system, recorder));
    EXPECT_EQ(echoedHeader(*system->responseString(), "X-Test-Proxy"), "forward");
    EXPECT_EQ(system->proxyPort(), server.port("proxy"));

    // A host without a port means no proxy at all, and the system settings are not read.
    env.set("http_proxy", "http://127.0.0.1:1");
    // If this request read the system settings it would be sent to port 1 instead of the test
    // server, and would not finish with an echo.
    auto portless = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    portless->setProxyHost("127.0.0.1");
    ASSERT_TRUE(runToEnd(portless, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_FALSE(echoedHeader(*portless->responseString(), "X-Test-Proxy"));

    auto own = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    own->setProxyHost("127.0.0.1");
    own->setProxyPort(server.port("socks"));
    own->setProxyType("SOCKS");
    ASSERT_TRUE(runToEnd(own, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    // http_proxy still points to port 1 here, so the one SOCKS connection must come from the
    // request's own settings.
    EXPECT_EQ(server.stats().at("socks_connections"), 1);
}

TEST(NXHTTPRequestProxy, AScriptThatIsNotReadInTimeIsIgnored) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    ScopedEnvironment env;
    clearProxyVariables(env);
    // A pipe that stays open and never delivers the script.
    const std::string fifo = makeTempFolder("fifo") + "/slow.pac";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening for reading and writing keeps a writer on the pipe, so a reader gets no end of file
    // and has to wait. Opened for writing only, without blocking, the call would fail as there is
    // no reader yet.
    const int holder = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    auto recorder = std::make_shared<Recorder>();
    auto request = makeRequest(server.url("/echo"), recorder);
    request->setPACurl(*platform::net::URL::fileURLWithPath(fifo));
    request->setTimeOutSeconds(0.5);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(runToEnd(request, recorder));
    ::close(holder);
    // The lower bound shows that the request did wait for the script before going on without it. A
    // steady clock is used because setting the system time does not move it.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_FALSE(echoedHeader(*request->responseString(), "X-Test-Proxy"));
}
