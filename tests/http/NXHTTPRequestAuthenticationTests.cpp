/*
 * Drives requests through Basic, Digest and proxy challenges against local servers and checks both
 * the outcome and how often the server or the delegate was asked. Credentials come from the
 * request, the session, the saved store or a delegate's answer, and each test separates these
 * sources by switching session use off or removing what it saved. The server's counters grow over
 * a whole test, so the expected numbers depend on the order of the requests.
 */
#include <gtest/gtest.h>

#include "HTTPTestSupport.h"
#include "platform/foundation/RunLoop.h"

using namespace vantrel::testing;

namespace {

// A request for the test servers' user, with the password given.
NXHTTPRequestPtr withCredentials(const std::string& url, const std::shared_ptr<Recorder>& recorder,
                                 const std::string& password) {
    auto request = makeRequest(url, recorder);
    request->setUsername("user");
    request->setPassword(password);
    return request;
}

}  // namespace

// The steps build on each other: the anonymous request must run before any credentials are
// remembered, and each expected count includes the attempts before it.
TEST(NXHTTPRequestAuthentication, AnswersBasicChallengesAndRemembersTheServer) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // Asks the server anew on each call, so it gives the running total at that moment.
    auto attempts = [&] { return server.stats()["basic_attempts"]; };

    // Nothing anywhere, and a delegate that cannot be asked: "Authentication needed".
    auto recorder = std::make_shared<Recorder>();
    auto anonymous = makeRequest(server.url("/basic"), recorder);
    ASSERT_TRUE(runToEnd(anonymous, recorder));
    EXPECT_EQ(errorCode(anonymous), NXAuthenticationErrorType);
    EXPECT_EQ(anonymous->error()->localizedDescription(), "Authentication needed");
    EXPECT_EQ(attempts(), 1);

    // Credentials on the request answer the challenge.
    auto challenged =
        withCredentials(server.url("/basic"), recorder = std::make_shared<Recorder>(), "secret");
    // The assignment in the argument above renewed the recorder before the request took it.
    // Waiting on the previous one would return at once, as it has already recorded an end.
    ASSERT_TRUE(runToEnd(challenged, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(challenged->responseString(), "welcome");
    // One attempt from the anonymous request, then two here: the first is challenged and the
    // second carries the credentials.
    EXPECT_EQ(attempts(), 3);
    EXPECT_EQ(challenged->authenticationScheme(), "Basic");
    EXPECT_EQ(challenged->authenticationRealm(), "test realm");

    // Another path of the same server uses the session's credentials before any challenge; another
    // port does not have them.
    auto remembered = makeRequest(server.url("/basic?again=1"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(remembered, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    // Only one more attempt, so the header went out without waiting for a challenge.
    EXPECT_EQ(attempts(), 4);
    // Both servers run at once and so listen on different ports, which is what keeps their
    // credentials apart.
    LocalServer other;
    ASSERT_TRUE(other.running());
    auto elsewhere = makeRequest(other.url("/basic"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(elsewhere, recorder));
    EXPECT_EQ(errorCode(elsewhere), NXAuthenticationErrorType);

    // With the scheme known in advance the first attempt carries the header.
    auto preset = withCredentials(other.url("/basic"), recorder = std::make_shared<Recorder>(), "secret");
    preset->setAuthenticationScheme("Basic");
    ASSERT_TRUE(runToEnd(preset, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(other.stats()["basic_attempts"], 2);  // the anonymous one above, and this one

    // Wrong credentials are tried once and then fail.
    auto wrong =
        withCredentials(other.url("/basic?wrong=1"), recorder = std::make_shared<Recorder>(), "guess");
    // Without this, the good credentials the session may hold from the request before could answer
    // in place of the wrong ones.
    wrong->setUseSessionPersistence(false);
    ASSERT_TRUE(runToEnd(wrong, recorder));
    EXPECT_EQ(errorCode(wrong), NXAuthenticationErrorType);
    // Two more than before: the challenged attempt and a single try with the wrong password.
    EXPECT_EQ(other.stats()["basic_attempts"], 4);
}

TEST(NXHTTPRequestAuthentication, AnswersDigestChallengesAndAsksTheDelegate) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto digest = withCredentials(server.url("/digest?x=1"), recorder, "secret");
    ASSERT_TRUE(runToEnd(digest, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(digest->responseString(), "digest welcome");
    EXPECT_EQ(digest->authenticationScheme(), "Digest");

    auto wrong = withCredentials(server.url("/digest?x=2"), recorder = std::make_shared<Recorder>(), "nope");
    // The digest request above succeeded with session use on, so its credentials have to be kept
    // out of this one.
    wrong->setUseSessionPersistence(false);
    ASSERT_TRUE(runToEnd(wrong, recorder));
    EXPECT_EQ(errorCode(wrong), NXAuthenticationErrorType);

    // A delegate that answers the question supplies the credentials, or gives up.
    for (bool supply : {true, false}) {
        // Each round needs its own recorder, since the end and the counts of the first would carry
        // over into the second.
        recorder = std::make_shared<Recorder>();
        // Has to be declared before the request starts; otherwise the delegate counts as one that
        // cannot be asked.
        recorder->answer("authenticationNeededForRequest:");
        recorder->onRequest = [supply](const NXSelector& selector, const NXHTTPRequestPtr& request) {
            // The hook also runs for other reports, such as the start, and must act on the
            // question alone.
            if (selector != "authenticationNeededForRequest:") return;
            if (supply) {
                request->setUsername("user");
                request->setPassword("secret");
                // Both credentials have to be set before this call, which sends the request again
                // with them.
                request->retryUsingSuppliedCredentials();
            } else {
                request->cancelAuthentication();
            }
        };
        auto asking = makeRequest(server.url("/digest?x=3"), recorder);
        asking->setUseSessionPersistence(false);
        ASSERT_TRUE(runToEnd(asking, recorder));
        EXPECT_EQ(recorder->count("authenticationNeededForRequest:"), 1);
        // Giving up must end in a failure report as well; a request left waiting for an answer
        // would run into the time limit above.
        EXPECT_EQ(recorder->count(supply ? "requestFinished:" : "requestFailed:"), 1) << supply;
    }
}

// The first request shows that the proxy refuses without credentials, so the success of the second
// can be put down to the saved ones.
TEST(NXHTTPRequestAuthentication, AProxyChallengeUsesSavedProxyCredentials) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto refused = makeRequest(server.url("/echo"), recorder);
    refused->setProxyHost("127.0.0.1");
    refused->setProxyPort(server.port("authproxy"));
    ASSERT_TRUE(runToEnd(refused, recorder));
    EXPECT_EQ(errorCode(refused), NXAuthenticationErrorType);

    // The entry is stored under host, port and realm, so the realm given here has to match the one
    // the proxy names in its challenge.
    NXHTTPRequest::saveCredentials_forProxy_port_realm(
        {"proxyuser", "proxypass", platform::net::URLCredential::Persistence::Permanent}, "127.0.0.1",
        server.port("authproxy"), "proxy");
    auto proxied = makeRequest(server.url("/echo"), recorder = std::make_shared<Recorder>());
    proxied->setProxyHost("127.0.0.1");
    proxied->setProxyPort(server.port("authproxy"));
    // Saved proxy credentials are found although this setting is off on the request.
    ASSERT_FALSE(proxied->useKeychainPersistence());
    ASSERT_TRUE(runToEnd(proxied, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    // The mark shows that the request did pass through the proxy; the next check shows that the
    // proxy's credentials did not travel on to the server.
    EXPECT_EQ(echoedHeader(*proxied->responseString(), "X-Test-Proxy"), "forward");
    EXPECT_FALSE(echoedHeader(*proxied->responseString(), "Proxy-Authorization"));
    // The entry was saved as permanent, so it is removed here to keep it from answering challenges
    // in other tests.
    NXHTTPRequest::removeCredentialsForProxy_port_realm("127.0.0.1", server.port("authproxy"), "proxy");
}

TEST(NXHTTPRequestAuthentication, ChallengesThatCannotBeMetEnd) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // A scheme we do not answer: credentials are no use and are not sent.
    auto recorder = std::make_shared<Recorder>();
    auto negotiate = withCredentials(server.url("/negotiate"), recorder, "secret");
    ASSERT_TRUE(runToEnd(negotiate, recorder));
    EXPECT_EQ(errorCode(negotiate), NXAuthenticationErrorType);
    // A single attempt: the request was not repeated with credentials the scheme cannot use.
    EXPECT_EQ(server.stats()["negotiate_attempts"], 1);

    // A delegate that keeps supplying wrong credentials, to the server or to the proxy, is asked a
    // bounded number of times, once per rejection.
    struct Side {
        // Doubles as the selector the recorder answers and as the label in failure messages.
        const char* question;
        bool proxy;
    };
    for (const Side side : {Side{"authenticationNeededForRequest:", false},
                            Side{"proxyAuthenticationNeededForRequest:", true}}) {
        recorder = std::make_shared<Recorder>();
        recorder->answer(side.question);
        recorder->onRequest = [side](const NXSelector& selector, const NXHTTPRequestPtr& request) {
            if (selector != side.question) return;
            if (side.proxy) {
                request->setProxyUsername("proxyuser");
                request->setProxyPassword("guess");
            } else {
                request->setUsername("user");
                request->setPassword("guess");
            }
            // Answers every time with the same wrong password, so only the request's own limit can
            // end the exchange.
            request->retryUsingSuppliedCredentials();
        };
        auto guessing = makeRequest(server.url(side.proxy ? "/echo" : "/basic"), recorder);
        // Keeps credentials left in the session by other tests from answering before the delegate
        // is asked.
        guessing->setUseSessionPersistence(false);
        if (side.proxy) {
            guessing->setProxyHost("127.0.0.1");
            guessing->setProxyPort(server.port("authproxy"));
        }
        // An exchange without a limit would show up here, as no end would be reported within 15
        // seconds.
        ASSERT_TRUE(runToEnd(guessing, recorder, 15)) << side.question;
        EXPECT_EQ(errorCode(guessing), NXAuthenticationErrorType) << side.question;
        // At least 2 proves that a rejected answer leads to another question; at most 5 proves
        // that the asking stops.
        EXPECT_GE(recorder->count(side.question), 2) << side.question;
        EXPECT_LE(recorder->count(side.question), 5) << side.question;
    }
}

// Runs the same HTTPS request through an open proxy and through one that demands credentials, with
// a different source of credentials in each case, then checks the proxy's totals over the four
// cases.
TEST(NXHTTPRequestAuthentication, HTTPSThroughAProxyAnswersTheTunnelsChallenge) {
    LocalServer server(true);
    ASSERT_TRUE(server.running());
    enum class Credentials { Absent, Saved, DelegateRight, DelegateWrong };
    struct Case {
        const char* name;
        const char* proxy;
        Credentials credentials;
        bool finishes;
    };
    const Case cases[] = {{"open proxy", "proxy", Credentials::Absent, true},
                          {"delegate answers", "authproxy", Credentials::DelegateRight, true},
                          {"delegate guesses", "authproxy", Credentials::DelegateWrong, false},
                          {"saved credentials", "authproxy", Credentials::Saved, true}};
    const int authProxy = server.port("authproxy");
    for (const auto& c : cases) {
        const char* label = c.name;
        auto recorder = std::make_shared<Recorder>();
        // In the other two cases the recorder does not answer the proxy question, so those
        // requests must get through without asking.
        if (c.credentials == Credentials::DelegateRight || c.credentials == Credentials::DelegateWrong) {
            recorder->answer("proxyAuthenticationNeededForRequest:");
            const bool right = c.credentials == Credentials::DelegateRight;
            recorder->onRequest = [right](const NXSelector& selector, const NXHTTPRequestPtr& request) {
                if (selector != "proxyAuthenticationNeededForRequest:") return;
                request->setProxyUsername("proxyuser");
                request->setProxyPassword(right ? "proxypass" : "guess");
                request->retryUsingSuppliedCredentials();
            };
        }
        if (c.credentials == Credentials::Saved)
            NXHTTPRequest::saveCredentials_forProxy_port_realm(
                {"proxyuser", "proxypass", platform::net::URLCredential::Persistence::Permanent}, "127.0.0.1",
                authProxy, "proxy");
        auto request = makeRequest(server.httpsURL("/echo"), recorder);
        // The certificate is not what is tested, so checking it must not become a cause of
        // failure.
        request->setValidatesSecureCertificate(false);
        request->setUseSessionPersistence(false);
        // An authenticated tunnel kept alive would let the next case through without a challenge.
        request->setShouldAttemptPersistentConnection(false);
        request->setProxyHost("127.0.0.1");
        request->setProxyPort(server.port(c.proxy));
        // The result is kept and asserted only after the saved credentials are removed, because a
        // failing ASSERT_TRUE leaves the test at once.
        const bool ended = runToEnd(request, recorder, 15);
        if (c.credentials == Credentials::Saved)
            NXHTTPRequest::removeCredentialsForProxy_port_realm("127.0.0.1", authProxy, "proxy");
        ASSERT_TRUE(ended) << label;

        const int questions = recorder->count("proxyAuthenticationNeededForRequest:");
        if (c.finishes) {
            EXPECT_EQ(recorder->count("requestFinished:"), 1) << label;
            EXPECT_EQ(request->responseStatusCode(), 200) << label;
            // A right answer is accepted the first time, so one question is enough.
            EXPECT_EQ(questions, c.credentials == Credentials::DelegateRight ? 1 : 0) << label;
            // Tunnelled: the proxy neither forwarded the request nor passed its credentials on.
            EXPECT_FALSE(echoedHeader(*request->responseString(), "X-Test-Proxy")) << label;
            EXPECT_FALSE(echoedHeader(*request->responseString(), "Proxy-Authorization")) << label;
        } else {
            EXPECT_EQ(errorCode(request), NXAuthenticationErrorType) << label;
            EXPECT_GE(questions, 1) << label;
            EXPECT_LE(questions, 5) << label;
        }
    }
    const auto stats = server.stats();
    // One tunnel for each case that finishes; the guessing delegate never gets one opened.
    EXPECT_EQ(stats.at("proxy_tunnels"), 3);
    // The right answer and the saved credentials each draw one challenge or more, and the guess at
    // least two, one before it and one rejecting it: 1 + 1 + 2 = 4.
    EXPECT_GE(stats.at("proxy_challenges"), 4);
    // An HTTPS request must reach the proxy as a tunnel and never as a plain request to forward.
    EXPECT_EQ(stats.at("proxy_requests"), 0);
}
