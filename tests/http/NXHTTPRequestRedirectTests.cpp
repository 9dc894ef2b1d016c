/*
 * Checks what a request does with a redirect: how many it follows, which method, body and headers
 * it takes along, and how a delegate can change the target. The routes of LocalServer produce the
 * redirects, and the final answer, mostly an echo of what arrived, shows what was really sent. The
 * Recorder counts the callbacks, so each new request gets a fresh one. Targets that are full
 * addresses pass through escaped() first, as they travel inside the query of another address.
 */
#include <gtest/gtest.h>

#include "HTTPTestSupport.h"

using namespace vantrel::testing;

namespace {

std::string escaped(const std::string& url) {
    std::string out;
    for (char c : url) {
        // The cast is required: std::isalnum is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-') {
            out.push_back(c);
        } else {
            // Room for '%', two hex digits and the closing zero. The cast below keeps the number
            // to two digits, since a negative char would be widened to eight.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return out;
}

}  // namespace

// k counts the redirects still to come, so k=5 passes through 4, 3, 2 and 1 and ends at k=0. That
// makes five redirects but six starts, and k=6 is the first chain over the limit.
TEST(NXHTTPRequestRedirect, FollowsFiveRedirectsAndFailsAtTheSixth) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    auto five = makeRequest(server.url("/chain?k=5"), recorder);
    ASSERT_TRUE(runToEnd(five, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    EXPECT_EQ(five->redirectCount(), 5);
    EXPECT_EQ(five->responseString(), "end of chain");
    EXPECT_EQ(five->originalURL().absoluteString(), server.url("/chain?k=5"));
    EXPECT_EQ(five->url().absoluteString(), server.url("/chain?k=0"));
    EXPECT_EQ(recorder->count("requestRedirected:"), 5);
    EXPECT_EQ(recorder->count("requestStarted:"), 6);  // every attempt reports its start

    auto six = makeRequest(server.url("/chain?k=6"), recorder = std::make_shared<Recorder>());
    ASSERT_TRUE(runToEnd(six, recorder));
    EXPECT_EQ(recorder->count("requestFailed:"), 1);
    EXPECT_EQ(errorCode(six), NXTooMuchRedirectionErrorType);
    EXPECT_EQ(six->error()->localizedDescription(),
              "The request failed because it redirected too many times");

    // Without following, the redirect is the answer.
    auto stay = makeRequest(server.url("/chain?k=1"), recorder = std::make_shared<Recorder>());
    stay->setShouldRedirect(false);
    ASSERT_TRUE(runToEnd(stay, recorder));
    // The request still finishes normally, with the 302 itself as its status and nothing counted
    // as followed.
    EXPECT_EQ(stay->responseStatusCode(), 302);
    EXPECT_EQ(stay->redirectCount(), 0);
}

TEST(NXHTTPRequestRedirect, ChangesOrKeepsTheMethodByStatus) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        int code;
        bool rfc2616;
        const char* method;
        bool keepsBody;
    };
    // By default 301 and 302 turn the POST into a GET without a body. The RFC 2616 setting keeps
    // the POST for 302 but not for 303, and 307 keeps it even without that setting.
    const Case cases[] = {{302, false, "GET", false},
                          {301, false, "GET", false},
                          {303, true, "GET", false},
                          {302, true, "POST", true},
                          {307, false, "POST", true}};
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto request =
            makeRequest(server.url("/redirect?code=" + std::to_string(c.code) + "&to=/echo"), recorder);
        request->setShouldUseRFC2616RedirectBehaviour(c.rfc2616);
        // No method is set here: adding a body is what makes the request a POST. Its 10 bytes are
        // the body_length looked for below.
        request->appendPostData(platform::Data(10, 'x'));
        request->addRequestHeader("Accept", "text/plain");
        request->addRequestHeader("X-Custom", "kept?");
        ASSERT_TRUE(runToEnd(request, recorder)) << c.code;
        const std::string echo = *request->responseString();
        // 302 occurs twice in the table, so the code alone would not tell which row failed.
        const std::string label = std::to_string(c.code) + (c.rfc2616 ? " rfc" : "");
        // Looks for the exact text of the echo, including the space after the colon, so a change
        // in how the server formats it breaks this check.
        EXPECT_NE(echo.find(std::string("\"method\": \"") + c.method + "\""), std::string::npos) << label;
        EXPECT_EQ(echo.find("\"body_length\": 10") != std::string::npos, c.keepsBody) << label;
        EXPECT_EQ(echoedHeader(echo, "Accept"), "text/plain") << label;
        // A custom header goes together with the body, whereas Accept is kept in either case.
        EXPECT_EQ(echoedHeader(echo, "X-Custom").has_value(), c.keepsBody) << label;
        // A GET that still announced 10 bytes would leave the server waiting for a body that never
        // comes.
        EXPECT_EQ(echoedHeader(echo, "Content-Length").has_value(), c.keepsBody) << label;
    }
}

TEST(NXHTTPRequestRedirect, ResolvesRelativeAddressesAndKeepsCredentialsToOneServer) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    // The target decodes to "echo?r=1". Without a leading slash it replaces the last part of
    // "/redirect", which gives "/echo?r=1".
    auto relative = makeRequest(server.url("/redirect?code=302&to=echo%3Fr%3D1"), recorder);
    ASSERT_TRUE(runToEnd(relative, recorder));
    EXPECT_EQ(relative->url().absoluteString(), server.url("/echo?r=1"));

    // A redirect keeps cookies and credentials for the same server, but not for another host or
    // port, whatever the case of the header names.
    LocalServer otherPort;
    ASSERT_TRUE(otherPort.running());
    const std::string sameServer = server.url("");
    // Reaches the same server on the same port under another name, so only the host text differs.
    // That alone must count as another server.
    const std::string otherHost = "http://localhost:" + std::to_string(server.port("http"));
    for (const std::string& origin : {sameServer, otherHost, otherPort.url("")}) {
        const bool same = origin == sameServer;
        // 307 is used because it keeps custom headers. X-Custom then arrives everywhere, and a
        // missing Cookie or Authorization can only be due to the change of server.
        auto request = makeRequest(server.url("/redirect?code=307&to=" + escaped(origin + "/echo")),
                                   recorder = std::make_shared<Recorder>());
        // Keeps stored cookies out, so that a Cookie header in the echo can only be the one added
        // below.
        request->setUseCookiePersistence(false);
        request->addRequestHeader("cookie", "session=secret");
        request->addRequestHeader("authorization", "Bearer token");
        request->addRequestHeader("X-Custom", "1");
        ASSERT_TRUE(runToEnd(request, recorder)) << origin;
        const std::string echo = *request->responseString();
        EXPECT_EQ(echoedHeader(echo, "Cookie").has_value(), same) << origin;
        EXPECT_EQ(echoedHeader(echo, "Authorization").has_value(), same) << origin;
        EXPECT_EQ(echoedHeader(echo, "X-Custom"), "1") << origin;

        // The request's own user name answers only the server it was given for.
        for (int code : {302, 307}) {
            auto login = makeRequest(
                server.url("/redirect?code=" + std::to_string(code) + "&to=" + escaped(origin + "/basic")),
                recorder = std::make_shared<Recorder>());
            login->setUsername("user");
            login->setPassword("secret");
            login->setAuthenticationScheme("Basic");
            // Otherwise credentials remembered from one round could answer the challenge in a
            // later one and hide a failure.
            login->setUseSessionPersistence(false);
            ASSERT_TRUE(runToEnd(login, recorder)) << origin << " " << code;
            EXPECT_EQ(login->responseStatusCode(), same ? 200 : 401) << origin << " " << code;
            // Without credentials for the new server the 401 stays as the status and the request
            // also fails. The 0 stands for no error.
            EXPECT_EQ(errorCode(login), same ? 0L : long{NXAuthenticationErrorType}) << origin << " " << code;
        }
    }
}

TEST(NXHTTPRequestRedirect, ADelegateThatAnswersTheQuestionDecides) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    auto recorder = std::make_shared<Recorder>();
    recorder->answer("request:willRedirectToURL:");
    const std::string elsewhere = server.url("/bytes?n=7");
    // Calling redirectToURL from inside the callback replaces the offered address. The lambda
    // holds elsewhere by reference, so that string must live until the request has ended.
    recorder->onRequest = [&](const NXSelector& selector, const NXHTTPRequestPtr& request) {
        if (selector == "request:willRedirectToURL:") request->redirectToURL(urlOf(elsewhere));
    };
    auto request = makeRequest(server.url("/redirect?code=302&to=/echo"), recorder);
    ASSERT_TRUE(runToEnd(request, recorder));
    // The recorder notes the offered address after the selector's name, so this proves the
    // delegate was asked about /echo although the request went elsewhere.
    EXPECT_EQ(recorder->count("request:willRedirectToURL:" + server.url("/echo")), 1);
    EXPECT_EQ(request->url().absoluteString(), elsewhere);
    EXPECT_EQ(request->responseData()->size(), 7u);
}
