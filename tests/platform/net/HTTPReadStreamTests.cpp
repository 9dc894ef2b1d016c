#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "LocalServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/NetError.h"

using namespace platform::net;
using platform::RunLoop;
using vantrel::testing::LocalServer;

namespace {

std::string pattern(std::size_t start, std::size_t end) {
    std::string bytes;
    for (std::size_t i = start; i < end; ++i) bytes.push_back(static_cast<char>(i % 251));
    return bytes;
}

// One exchange driven on the main run loop, collecting the body and the last event.
struct Exchange {
    std::shared_ptr<HTTPReadStream> stream;
    std::string body;
    bool ended = false;
    bool failed = false;
    int events = 0;
    std::size_t readSize = 0;

    static std::unique_ptr<Exchange> start(std::shared_ptr<HTTPReadStream> made,
                                           std::size_t readSize = 65536) {
        auto exchange = std::make_unique<Exchange>();
        exchange->stream = std::move(made);
        exchange->readSize = readSize;
        auto* self = exchange.get();
        exchange->stream->setClient(
            StreamEventHasBytesAvailable | StreamEventErrorOccurred | StreamEventEndEncountered,
            [self](StreamEvent event) {
                ++self->events;
                if (event == StreamEventHasBytesAvailable) {
                    self->readOnce();
                } else if (event == StreamEventEndEncountered) {
                    self->ended = true;
                } else {
                    self->failed = true;
                }
            });
        exchange->stream->scheduleInRunLoop(RunLoop::main());
        EXPECT_TRUE(exchange->stream->open());
        return exchange;
    }

    long readOnce() {
        std::vector<std::uint8_t> buffer(readSize);
        const long n = stream->read(buffer.data(), buffer.size());
        if (n > 0) body.append(reinterpret_cast<char*>(buffer.data()), n);
        return n;
    }

    bool wait(double seconds = 20) {
        return RunLoop::main().runUntil([this] { return ended || failed; }, seconds);
    }
};

std::shared_ptr<HTTPMessage> request(const std::string& method, const std::string& url) {
    return HTTPMessage::createRequest(method, *URL::URLWithString(url), HTTPVersion::HTTP1_1);
}

std::unique_ptr<Exchange> get(const std::string& url, std::optional<ProxySetting> proxy = std::nullopt,
                              std::optional<long> connection = std::nullopt) {
    auto stream = HTTPReadStream::createForHTTPRequest(request("GET", url));
    stream->setProxy(proxy);
    stream->setConnectionIdentifier(connection);
    auto exchange = Exchange::start(stream);
    EXPECT_TRUE(exchange->wait()) << url;
    return exchange;
}

bool hasHeader(const std::string& echo, const std::string& name, const std::string& value = "") {
    const std::string needle = "[\"" + name + "\", \"" + value;
    return echo.find(needle) != std::string::npos;
}

int connectionOf(const std::string& echo) {
    const auto at = echo.find("\"connection\": ");
    return at == std::string::npos ? -1 : std::stoi(echo.substr(at + 14));
}

}  // namespace

TEST(HTTPReadStream, SendsTheMessageAsItStandsAndReadsTheHead) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto message = request("GET", server.url("/echo?x=1"));
    message->setHeaderFieldValue("X-One", "1");
    message->setHeaderFieldValue("User-Agent", "mine");
    auto exchange = Exchange::start(HTTPReadStream::createForHTTPRequest(message));
    ASSERT_TRUE(exchange->wait());
    EXPECT_TRUE(exchange->ended);
    EXPECT_TRUE(hasHeader(exchange->body, "X-One", "1"));
    EXPECT_TRUE(hasHeader(exchange->body, "User-Agent", "mine"));
    EXPECT_TRUE(hasHeader(exchange->body, "Host", "127.0.0.1:"));
    // The layer adds nothing of its own beyond framing.
    EXPECT_FALSE(hasHeader(exchange->body, "Accept"));
    EXPECT_FALSE(hasHeader(exchange->body, "Accept-Encoding"));
    EXPECT_FALSE(hasHeader(exchange->body, "Expect"));

    auto head = exchange->stream->responseHeader();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->statusCode(), 200);
    EXPECT_EQ(head->statusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(head->headerFieldValue("content-type"), "application/json");
    EXPECT_EQ(exchange->stream->streamStatus(), StreamStatus::AtEnd);
}

TEST(HTTPReadStream, DeliversBodiesOfEveryFramingUnchanged) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    for (const char* route :
         {"/bytes?n=300000", "/bytes?n=300000&chunked=1", "/bytes?n=300000&nolength=1", "/bytes?n=0"}) {
        auto exchange = get(server.url(route));
        EXPECT_TRUE(exchange->ended) << route;
        EXPECT_EQ(exchange->body,
                  pattern(0, std::string(route).find("n=0") != std::string::npos ? 0 : 300000))
            << route;
    }
    // Gzip bodies are passed on as they come: decoding is the caller's business.
    auto message = request("GET", server.url("/gzip?n=5000"));
    message->setHeaderFieldValue("Accept-Encoding", "gzip");
    auto gzipped = Exchange::start(HTTPReadStream::createForHTTPRequest(message));
    ASSERT_TRUE(gzipped->wait());
    ASSERT_GE(gzipped->body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gzipped->body[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>(gzipped->body[1]), 0x8b);

    auto head =
        Exchange::start(HTTPReadStream::createForHTTPRequest(request("HEAD", server.url("/bytes?n=1000"))));
    ASSERT_TRUE(head->wait());
    EXPECT_TRUE(head->ended);
    EXPECT_TRUE(head->body.empty());
    EXPECT_EQ(head->stream->responseHeader()->headerFieldValue("Content-Length"), "1000");
}

TEST(HTTPReadStream, PostsABodyPulledFromAnInputStream) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string bytes = pattern(0, 100000);
    for (bool withLength : {true, false}) {
        auto message = request("PUT", server.url("/echo"));
        if (withLength) message->setHeaderFieldValue("Content-Length", "100000");
        auto body = InputStream::inputStreamWithData(platform::Data(bytes.begin(), bytes.end()));
        auto exchange = Exchange::start(HTTPReadStream::createForStreamedHTTPRequest(message, body));
        ASSERT_TRUE(exchange->wait());
        EXPECT_NE(exchange->body.find("\"method\": \"PUT\""), std::string::npos);
        EXPECT_NE(exchange->body.find("\"body_length\": 100000"), std::string::npos) << exchange->body;
        // The digest of 100000 bytes of the pattern.
        EXPECT_NE(exchange->body.find("\"body_md5\": \"28cb595c158e9b74e34ae9e8da710fff\""),
                  std::string::npos);
        EXPECT_FALSE(hasHeader(exchange->body, "Content-Type"));
        EXPECT_EQ(exchange->stream->requestBodyBytesWritten(), 100000u);
    }
}

// A reader that takes little at a time, or stops, holds the sender back: the layer reads only a
// little ahead of it, and nothing more while it is unscheduled.
TEST(HTTPReadStream, AnUnscheduledStreamTellsNothingUntilScheduledAgain) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::size_t total = 6u << 20;
    auto stream =
        HTTPReadStream::createForHTTPRequest(request("GET", server.url("/bytes?n=" + std::to_string(total))));
    auto exchange = Exchange::start(stream, 4096);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return exchange->body.size() > (1u << 20); }, 20));
    stream->unscheduleFromRunLoop();
    const int eventsBefore = exchange->events;
    RunLoop::main().runFor(0.4);
    EXPECT_EQ(exchange->events, eventsBefore);
    // All that the layer took from the socket can be read now, with the network left alone.
    const std::size_t before = exchange->body.size();
    while (exchange->readOnce() > 0) {
    }
    EXPECT_LE(exchange->body.size() - before, 256u << 10);
    EXPECT_LT(exchange->body.size(), total);
    exchange->readSize = 65536;
    stream->scheduleInRunLoop(RunLoop::main());
    ASSERT_TRUE(exchange->wait());
    EXPECT_TRUE(exchange->ended);
    EXPECT_EQ(exchange->body, pattern(0, total));
}

TEST(HTTPReadStream, FailuresCarrySymbolicDomains) {
    // A port that nothing listens on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    auto refused = get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/");
    EXPECT_TRUE(refused->failed);
    ASSERT_TRUE(refused->stream->streamError());
    EXPECT_EQ(refused->stream->streamError()->domain, POSIXErrorDomain);
    EXPECT_EQ(refused->stream->streamError()->code, ECONNREFUSED);
    std::uint8_t byte;
    EXPECT_EQ(refused->stream->read(&byte, 1), -1);

    LocalServer server(true);
    ASSERT_TRUE(server.running());
    auto untrusted = get(server.httpsURL("/echo"));
    EXPECT_TRUE(untrusted->failed);
    const auto tls = untrusted->stream->streamError();
    ASSERT_TRUE(tls);
    EXPECT_EQ(tls->domain, TLSErrorDomain);
    EXPECT_GE(tls->code, TLSErrorFirst);
    EXPECT_LE(tls->code, TLSErrorLast);

    auto lenient = HTTPReadStream::createForHTTPRequest(request("GET", server.httpsURL("/bytes?n=10")));
    SSLSettings settings;
    settings.allowsAnyRoot = true;
    settings.validatesCertificateChain = false;
    settings.checksPeerName = false;
    lenient->setSSLSettings(settings);
    auto accepted = Exchange::start(lenient);
    ASSERT_TRUE(accepted->wait());
    EXPECT_TRUE(accepted->ended);
    EXPECT_EQ(accepted->body, pattern(0, 10));
}

TEST(HTTPReadStream, ProxiesCarryTheExchange) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto viaProxy =
        get(server.url("/echo"), ProxySetting{ProxyKind::HTTP, "127.0.0.1", server.port("proxy")});
    EXPECT_TRUE(hasHeader(viaProxy->body, "X-Test-Proxy", "forward"));
    auto viaSocks =
        get(server.url("/bytes?n=5000"), ProxySetting{ProxyKind::SOCKS, "127.0.0.1", server.port("socks")});
    EXPECT_EQ(viaSocks->body, pattern(0, 5000));
    const auto stats = server.stats();
    EXPECT_EQ(stats.at("proxy_requests"), 1);
    EXPECT_EQ(stats.at("socks_connections"), 1);
}

TEST(HTTPReadStream, HTTPSGoesThroughAProxyTunnelAndItsChallengeIsHandedOn) {
    LocalServer server(true);
    ASSERT_TRUE(server.running());
    SSLSettings trusting;
    trusting.allowsAnyRoot = true;
    trusting.validatesCertificateChain = false;
    trusting.checksPeerName = false;
    auto tunnelled = [&](const std::string& proxy, std::optional<std::string> proxyAuthorization) {
        auto message = request("GET", server.httpsURL("/echo"));
        if (proxyAuthorization) message->setHeaderFieldValue("Proxy-Authorization", *proxyAuthorization);
        auto stream = HTTPReadStream::createForHTTPRequest(message);
        stream->setSSLSettings(trusting);
        stream->setProxy(ProxySetting{ProxyKind::HTTP, "127.0.0.1", server.port(proxy)});
        auto exchange = Exchange::start(stream);
        EXPECT_TRUE(exchange->wait()) << proxy;
        return exchange;
    };
    auto statusOf = [](const Exchange& exchange) {
        auto head = exchange.stream->responseHeader();
        return head ? head->statusCode() : 0;
    };

    auto open = tunnelled("proxy", std::nullopt);
    EXPECT_TRUE(open->ended);
    EXPECT_EQ(statusOf(*open), 200);
    EXPECT_TRUE(hasHeader(open->body, "Host", "127.0.0.1:"));

    // The proxy's refusal of CONNECT is the response: its owner answers the challenge.
    auto challenged = tunnelled("authproxy", std::nullopt);
    EXPECT_TRUE(challenged->ended);
    EXPECT_FALSE(challenged->stream->streamError());
    EXPECT_EQ(statusOf(*challenged), 407);
    auto head = challenged->stream->responseHeader();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headerFieldValue("Proxy-Authenticate"), "Basic realm=\"proxy\"");
    EXPECT_EQ(challenged->body, "");

    // Credentials go to the proxy with CONNECT and never through the tunnel.
    auto answered = tunnelled("authproxy", "Basic cHJveHl1c2VyOnByb3h5cGFzcw==");
    EXPECT_TRUE(answered->ended);
    EXPECT_EQ(statusOf(*answered), 200);
    EXPECT_TRUE(hasHeader(answered->body, "Host", "127.0.0.1:"));
    EXPECT_FALSE(hasHeader(answered->body, "Proxy-Authorization"));

    const auto stats = server.stats();
    EXPECT_EQ(stats.at("proxy_tunnels"), 2);
    EXPECT_EQ(stats.at("proxy_challenges"), 1);
    EXPECT_EQ(stats.at("proxy_requests"), 0);
}

TEST(HTTPReadStream, ConnectionIdentifiersDecideWhichStreamsShareAConnection) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const int first = connectionOf(get(server.url("/echo"), std::nullopt, 1)->body);
    const int sameId = connectionOf(get(server.url("/echo"), std::nullopt, 1)->body);
    const int newId = connectionOf(get(server.url("/echo"), std::nullopt, 2)->body);
    const int none = connectionOf(get(server.url("/echo"))->body);
    EXPECT_GT(first, 0);
    EXPECT_EQ(sameId, first);
    EXPECT_NE(newId, first);
    EXPECT_NE(none, newId);
    EXPECT_NE(none, first);
}
