/*
 * Sends requests to a LocalServer and checks what went out, what came back and what the receivers
 * were told. Each test starts its own server and reads the outcome after runToEnd(),
 * startSynchronous() or a polled run loop has brought the request to its end. Request headers are
 * checked through the echo route, which returns them in the body for echoedHeader() to pick out.
 * Cookies and connections outlive a single request, so tests that depend on them switch them off,
 * clear them or run their requests in a fixed order.
 */
#include <gtest/gtest.h>

#include <regex>

#include "HTTPTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetError.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

TEST(NXHTTPRequestExchange, SendsTheAutomaticHeaders) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto request = makeRequest(server.url("/echo"), recorder);
    // Cookies stored by earlier requests would otherwise join the header, and the exact comparison
    // with "a=1; b=2" would fail.
    request->setUseCookiePersistence(false);
    platform::net::HTTPCookie a, b;
    a.name = "a", a.value = "1";
    b.name = "b", b.value = "2";
    request->setRequestCookies({a, b});
    ASSERT_TRUE(runToEnd(request, recorder));
    ASSERT_EQ(recorder->count("requestFinished:"), 1);
    const std::string echo = *request->responseString();
    EXPECT_EQ(echoedHeader(echo, "Cookie"), "a=1; b=2");
    EXPECT_EQ(echoedHeader(echo, "Accept-Encoding"), "gzip");
    EXPECT_FALSE(echoedHeader(echo, "Range"));
    // The request has no body, so it must not announce a length.
    EXPECT_FALSE(echoedHeader(echo, "Content-Length"));
    // The default agent: "<name> <version> (<device>; <system> <version>; <locale>)" from the bundle.
    if (auto agent = NXHTTPRequest::defaultUserAgentString()) {
        EXPECT_EQ(echoedHeader(echo, "User-Agent"), *agent);
        // The locale has to be made of word characters, so en_US matches and en-US does not. The
        // text after Linux may be anything without a semicolon, including nothing.
        EXPECT_TRUE(std::regex_match(*agent, std::regex(".+ .+ \\(X11; Linux[^;]*; \\w+\\)"))) << *agent;
    } else {
        // Having no default agent is accepted only when the bundle gives no name to build it from.
        EXPECT_EQ(platform::Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString(), "");
    }
    EXPECT_EQ(request->responseStatusCode(), 200);
    EXPECT_EQ(request->responseStatusMessage(), "HTTP/1.1 200 OK");
    EXPECT_EQ(request->originalURL(), request->url());
    // Start, headers, finish: in that order, delegate reports on the main thread.
    EXPECT_EQ(recorder->events.front(), "requestStarted:");
    EXPECT_EQ(recorder->events.back(), "requestFinished:");

    // A caller's own agent is kept; so is the user agent property over the default.
    auto own = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    own->addRequestHeader("User-Agent", "caller");
    // Both are set on purpose: the header added by hand wins over the property, and the next
    // request shows the property winning over the default.
    own->setUserAgent("property");
    ASSERT_TRUE(runToEnd(own, recorder));
    EXPECT_EQ(echoedHeader(*own->responseString(), "User-Agent"), "caller");
    auto property = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    property->setUserAgent("property");
    property->setAllowCompressedResponse(false);
    ASSERT_TRUE(runToEnd(property, recorder));
    EXPECT_EQ(echoedHeader(*property->responseString(), "User-Agent"), "property");
    EXPECT_FALSE(echoedHeader(*property->responseString(), "Accept-Encoding"));
}

TEST(NXHTTPRequestExchange, ReusesKeptAliveConnectionsUntilTheyExpire) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // Reads the server's own number for the connection out of the echoed text. The 14 is the
    // length of the searched key with its quotes, colon and space, and stoi() stops at the first
    // character that is not a digit.
    auto connectionOf = [](const NXHTTPRequestPtr& request) {
        const std::string echo = *request->responseString();
        return std::stoi(echo.substr(echo.find("\"connection\": ") + 14));
    };
    std::vector<NXHTTPRequestPtr> requests;
    for (int i = 0; i < 3; ++i) {
        auto recorder = std::make_shared<Recorder>();
        auto request = makeRequest(server.url("/echo?n=" + std::to_string(i)), recorder);
        request->setPersistentConnectionTimeoutSeconds(0.3);
        // The first two requests follow each other at once and share a connection. The third waits
        // 0.6 seconds, twice the 0.3 allowed, and so must open a new one.
        if (i == 2) platform::RunLoop::main().runFor(0.6);  // past the idle time of the connection
        ASSERT_TRUE(runToEnd(request, recorder));
        requests.push_back(request);
    }
    EXPECT_EQ(requests[1]->connectionID(), requests[0]->connectionID());
    // The client's connection number and the server's are compared separately, so a client that
    // kept its number but quietly reconnected would be caught.
    EXPECT_EQ(connectionOf(requests[1]), connectionOf(requests[0]));
    EXPECT_NE(requests[2]->connectionID(), requests[0]->connectionID());
    EXPECT_NE(connectionOf(requests[2]), connectionOf(requests[0]));
    // The numbers follow directly only while no other request takes one between these two.
    EXPECT_EQ(requests[1]->requestID().value(), requests[0]->requestID().value() + 1);
}

TEST(NXHTTPRequestExchange, ReadsKeepAliveAndLengthHeaders) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        const char* route;
        bool reusable;
        double idle;
    };
    // Decoded, the first header reads "timeout=5, max=100" and gives a reusable connection with 5
    // idle seconds. With max=5 the connection is not reused and the idle time is 60, as in the
    // cases with no such header, so its timeout is not taken over. With max alone the idle time is
    // 0. An HTTP/1.0 answer is reusable only when it asks for keep-alive.
    const Case cases[] = {
        {"/bytes?n=10&keepalive=timeout%3D5,%20max%3D100", true, 5},
        {"/bytes?n=10&keepalive=timeout%3D5,%20max%3D5", false, 60},
        {"/bytes?n=10&keepalive=max%3D100", true, 0},
        {"/bytes?n=10&close=1", false, 60},
        {"/http10?n=10", false, 60},
        {"/http10?n=10&connection=keep-alive", true, 60},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto request = makeRequest(server.url(c.route), recorder);
        ASSERT_TRUE(runToEnd(request, recorder)) << c.route;
        EXPECT_EQ(request->connectionCanBeReused(), c.reusable) << c.route;
        // The times are whole numbers, which a double holds exactly, so plain equality works.
        EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), c.idle) << c.route;
        const std::string body = pattern(0, 10);
        EXPECT_EQ(*request->responseData(), platform::Data(body.begin(), body.end()));
    }
    // A length with a leading zero is still decimal.
    auto recorder = std::make_shared<Recorder>();
    // Read as octal, 010 would be 8, and both checks below would see 8 instead of 10.
    auto request = makeRequest(server.url("/bytes?n=10&lengthtext=010"), recorder);
    request->setQueue(recorder);
    ASSERT_TRUE(runToEnd(request, recorder));
    EXPECT_EQ(request->contentLength(), 10u);
    EXPECT_EQ(recorder->sum(recorder->downloadSizes), 10);
}

TEST(NXHTTPRequestExchange, DecodesTextInTheAnnouncedEncoding) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        const char* route;
        NXStringEncoding encoding;
        const char* text;
    };
    // The first two cases carry the same word in different bytes: ü is C3 BC in UTF-8 and the
    // single byte FC in Latin-1. The second announces no charset and the last an unknown one; both
    // must fall back to Latin-1.
    const Case cases[] = {
        {"/text?text=gr%C3%BC%C3%9F&charset=utf-8", NXUTF8StringEncoding, "grüß"},
        {"/text?text=gr%C3%BC%C3%9F&encode=latin-1", NXISOLatin1StringEncoding, "grüß"},
        {"/text?text=%D0%B4%D0%B0&encode=cp1251&charset=windows-1251", NXWindowsCP1251StringEncoding, "да"},
        {"/text?text=abc&charset=no-such-set", NXISOLatin1StringEncoding, "abc"},
    };
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto request = makeRequest(server.url(c.route), recorder);
        ASSERT_TRUE(runToEnd(request, recorder)) << c.route;
        EXPECT_EQ(request->responseEncoding(), c.encoding) << c.route;
        EXPECT_EQ(request->responseString(), c.text) << c.route;
    }
}

TEST(NXHTTPRequestExchange, KeepsAndSendsCookies) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto setter = makeRequest(server.url("/setcookie?name=flavour&value=oat"), recorder);
    ASSERT_TRUE(runToEnd(setter, recorder));
    ASSERT_EQ(setter->responseCookies().size(), 1u);
    // The cookie store is shared by the whole class, so only the newest entry is looked at.
    EXPECT_EQ(NXHTTPRequest::sessionCookies().back().name, "flavour");

    // Nothing sets a cookie on this request; the header can only come from what the first response
    // left behind.
    auto echo = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(echo, recorder));
    EXPECT_EQ(echoedHeader(*echo->responseString(), "Cookie"), "flavour=oat");

    auto without = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    // The stored cookie is still there, so its absence from the header shows that the switch also
    // stops sending.
    without->setUseCookiePersistence(false);
    ASSERT_TRUE(runToEnd(without, recorder));
    EXPECT_FALSE(echoedHeader(*without->responseString(), "Cookie"));

    // Clearing the session deletes its cookies from the shared store too.
    NXHTTPRequest::clearSession();
    EXPECT_TRUE(NXHTTPRequest::sessionCookies().empty());
    auto after = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(after, recorder));
    EXPECT_FALSE(echoedHeader(*after->responseString(), "Cookie"));
}

TEST(NXHTTPRequestExchange, InflatesGzipBodiesOnTheFlyAndAtTheEnd) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string expected = pattern(0, 200000);
    const std::string folder = makeTempFolder("gzip");
    // With true the body is inflated once it has all arrived, with false piece by piece as it
    // comes in; both ways must give the same bytes, in memory and in a file.
    for (bool wait : {true, false}) {
        auto recorder = std::make_shared<Recorder>();
        auto memory = makeRequest(server.url("/gzip?n=200000"), recorder);
        memory->setShouldWaitToInflateCompressedResponses(wait);
        ASSERT_TRUE(runToEnd(memory, recorder));
        EXPECT_TRUE(memory->isResponseCompressed());
        const auto body = memory->responseData();
        ASSERT_TRUE(body);
        EXPECT_EQ(std::string(body->begin(), body->end()), expected) << wait;

        // Each pass uses a name of its own, so both results are still in the folder when it is
        // listed after the loop.
        const std::string destination = folder + (wait ? "/waited.bin" : "/fly.bin");
        auto file = makeRequest(server.url("/gzip?n=200000"), recorder = std::make_shared<Recorder>());
        file->setShouldWaitToInflateCompressedResponses(wait);
        file->setDownloadDestinationPath(destination);
        ASSERT_TRUE(runToEnd(file, recorder));
        EXPECT_EQ(recorder->count("requestFinished:"), 1);
        EXPECT_EQ(readFileBytes(destination), expected) << wait;
        EXPECT_TRUE(file->temporaryFileDownloadPath().empty());
        // A finished request must have let go of both work paths, the compressed and the inflated
        // one.
        EXPECT_TRUE(file->temporaryUncompressedDataDownloadPath().empty());
    }
    // The work files beside the destinations are gone.
    EXPECT_EQ(platform::FileManager::contentsOfDirectory(folder),
              (std::vector<std::string>{"fly.bin", "waited.bin"}));
}

TEST(NXHTTPRequestExchange, ReportsProgressToItsReceivers) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto indicator =
        std::make_shared<Recorder>(std::initializer_list<NXSelector>{"setMaxValue:", "setDoubleValue:"});
    auto request = makeRequest(server.url("/bytes?n=300000"), recorder);
    // The recorder serves as queue too, so the byte counts land beside the events.
    request->setQueue(recorder);
    request->setDownloadProgressDelegate(indicator);
    ASSERT_TRUE(runToEnd(request, recorder));
    EXPECT_EQ(recorder->sum(recorder->received), 300000);
    EXPECT_EQ(recorder->sum(recorder->downloadSizes), 300000);
    EXPECT_EQ(indicator->maxValue, 1.0);
    // Stops the test before back() is called on an empty list, which would be undefined.
    ASSERT_FALSE(indicator->fractions.empty());
    EXPECT_DOUBLE_EQ(indicator->fractions.back(), 1.0);
    // Progress may stand still but never step back, so an indicator would not jump to the left.
    EXPECT_TRUE(std::is_sorted(indicator->fractions.begin(), indicator->fractions.end()));

    // No length and no accurate progress: one step of one byte, at the end.
    auto unknown =
        makeRequest(server.url("/bytes?n=5000&nolength=1"), recorder = std::make_shared<Recorder>());
    unknown->setShowAccurateProgress(false);
    unknown->setQueue(recorder);
    ASSERT_TRUE(runToEnd(unknown, recorder));
    // The whole list is compared, not its sum: exactly one report of 1, although 5000 bytes
    // arrived.
    EXPECT_EQ(recorder->received, std::vector<std::int64_t>{1});
    // No length was announced, so this figure has to come from the bytes that were read.
    EXPECT_EQ(unknown->contentLength(), 5000u);

    // A receiver that answers none of the operations gets none; a delegate that takes the data
    // receives the whole body and the request keeps none of it.
    auto silent = std::make_shared<Recorder>(std::initializer_list<NXSelector>{"requestFinished:"});
    auto taker = std::make_shared<Recorder>(std::initializer_list<NXSelector>{"request:didReceiveData:"});
    auto quiet = makeRequest(server.url("/bytes?n=70000"), silent);
    quiet->setQueue(silent);
    quiet->setDelegate(taker);
    // The end is watched on silent, because taker answers only the data operation and would never
    // learn that the request finished.
    ASSERT_TRUE(runToEnd(quiet, silent));
    EXPECT_TRUE(silent->received.empty());
    EXPECT_EQ(taker->data, pattern(0, 70000));
    // Either no data object or an empty one will do; what counts is that the body was not kept a
    // second time.
    EXPECT_TRUE(!quiet->responseData() || quiet->responseData()->empty());
}

TEST(NXHTTPRequestExchange, RefusesAnUntrustedCertificateUnlessTold) {
    // The argument makes the server offer HTTPS as well, which httpsURL() needs.
    LocalServer server(true);
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto strict = makeRequest(server.httpsURL("/bytes?n=100"), recorder);
    ASSERT_TRUE(runToEnd(strict, recorder));
    EXPECT_EQ(recorder->count("requestFailed:"), 1);
    EXPECT_EQ(errorCode(strict), NXConnectionFailureErrorType);
    EXPECT_EQ(
        strict->error()->localizedDescription(),
        "A connection failure occurred: SSL problem (Possible causes may include a bad/expired/self-signed "
        "certificate, clock set to wrong date)");
    auto cause = platform::net::underlyingError(*strict->error());
    ASSERT_TRUE(cause);
    // The domain shows that the handshake was what failed; a server that could not be reached
    // would also give a connection failure.
    EXPECT_EQ(cause->domain, platform::net::TLSErrorDomain);

    auto lenient = makeRequest(server.httpsURL("/bytes?n=100"), recorder = std::make_shared<Recorder>());
    // Set on this request alone, against the same server and route, so the setting is all that
    // differs from the refused request.
    lenient->setValidatesSecureCertificate(false);
    ASSERT_TRUE(runToEnd(lenient, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(lenient->responseData()->size(), 100u);
}

TEST(NXHTTPRequestExchange, RunsSynchronouslyAndServesAMainRequest) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto request = makeRequest(server.url("/bytes?n=1234"), recorder);
    request->startSynchronous();
    // The call returns only after the request has ended, so no run loop has to be driven before
    // these checks.
    EXPECT_TRUE(request->complete());
    EXPECT_FALSE(request->inProgress());
    EXPECT_EQ(request->responseData()->size(), 1234u);
    EXPECT_EQ(recorder->count("requestFinished:"), 1);  // delivered on this (the main) thread at once

    // A HEAD request learns the length for its main request and reports nothing itself.
    auto main = makeRequest(server.url("/bytes?n=4321"), recorder = std::make_shared<Recorder>());
    // Only the HEAD request is started; the main request never runs and still learns its length.
    auto head = main->HEADRequest();
    head->startAsynchronous();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return head->isFinished(); }, 20));
    // Gives a stray report time to arrive, so that the empty event list below means something.
    platform::RunLoop::main().runFor(0.1);
    EXPECT_EQ(main->contentLength(), 4321u);
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(main->error());
}

TEST(NXHTTPRequestExchange, TheNetworkIsInUseWhileAStreamIsScheduled) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // Holds only when requests from earlier tests have fully ended, since the state belongs to the
    // class and not to one request.
    EXPECT_FALSE(NXHTTPRequest::isNetworkInUse());
    auto recorder = std::make_shared<Recorder>();
    auto stalled = makeRequest(server.url("/stall?n=1000&send=10"), recorder);
    stalled->startAsynchronous();
    // Starting returns before the stream is scheduled, so the state is polled. The stalled answer
    // keeps the stream open long enough to see it.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return NXHTTPRequest::isNetworkInUse(); }, 10));
    stalled->cancel();
    ASSERT_TRUE(waitForEnd(recorder));
    // Polled again, because the failure may be reported before the stream has been taken down.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([] { return !NXHTTPRequest::isNetworkInUse(); }, 10));
}
