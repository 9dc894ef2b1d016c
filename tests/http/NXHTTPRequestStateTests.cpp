/*
 * Checks the state of requests without starting any: their defaults, what a copy takes along, what
 * setters change besides their own value, and the class-level helpers. The default time-out and
 * the session cookies belong to the class, not to one request, so they outlive a test. A test that
 * changes them must put them back, or later tests in the same process would see the change.
 */
#include <gtest/gtest.h>

#include "HTTPTestSupport.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

namespace {

// A subclass that makes new requests of its own type. The copy test casts the results of copy()
// and HEADRequest() to it, which fails if either builds a plain NXHTTPRequest.
class AudioDownloader : public NXHTTPRequest {
public:
    using NXHTTPRequest::NXHTTPRequest;
    NXHTTPRequestPtr makeRequestOfSameClass(const platform::net::URL& url) const override {
        return requestWithURL<AudioDownloader>(url);
    }
};

}  // namespace

// Callers rely on these values without setting them, so a changed default alters the behaviour of
// existing requests.
TEST(NXHTTPRequestState, StartsWithTheDocumentedDefaults) {
    auto request = NXHTTPRequest::requestWithURL(urlOf("http://example.com/a"));
    EXPECT_EQ(request->requestMethod(), "GET");
    EXPECT_TRUE(request->shouldAttemptPersistentConnection());
    EXPECT_EQ(request->persistentConnectionTimeoutSeconds(), 60.0);
    EXPECT_TRUE(request->shouldPresentCredentialsBeforeChallenge());
    EXPECT_TRUE(request->shouldRedirect());
    EXPECT_TRUE(request->showAccurateProgress());
    EXPECT_TRUE(request->allowCompressedResponse());
    EXPECT_TRUE(request->shouldWaitToInflateCompressedResponses());
    EXPECT_EQ(request->defaultResponseEncoding(), NXISOLatin1StringEncoding);
    EXPECT_TRUE(request->shouldPresentProxyAuthenticationDialog());
    EXPECT_FALSE(request->shouldPresentAuthenticationDialog());
    EXPECT_EQ(request->timeOutSeconds(), 10.0);
    EXPECT_TRUE(request->useSessionPersistence());
    EXPECT_TRUE(request->useCookiePersistence());
    EXPECT_FALSE(request->useKeychainPersistence());
    EXPECT_TRUE(request->validatesSecureCertificate());
    EXPECT_FALSE(request->allowResumeForFileDownloads());
    EXPECT_EQ(request->didStartSelector(), "requestStarted:");
    EXPECT_EQ(request->didFinishSelector(), "requestFinished:");
    EXPECT_EQ(request->didFailSelector(), "requestFailed:");
    EXPECT_EQ(request->didReceiveDataSelector(), "request:didReceiveData:");
    EXPECT_EQ(request->numberOfTimesToRetryOnTimeout(), 0);
    EXPECT_FALSE(request->isExecuting());
    EXPECT_FALSE(request->isFinished());
    EXPECT_TRUE(request->isConcurrent());

    // The class-level time-out is given to requests made later only.
    NXHTTPRequest::setDefaultTimeOutSeconds(3);
    EXPECT_EQ(NXHTTPRequest::requestWithURL(urlOf("http://h/"))->timeOutSeconds(), 3.0);
    EXPECT_EQ(request->timeOutSeconds(), 10.0);
    // Puts back the value checked at the start of this test, for the tests that run after it.
    NXHTTPRequest::setDefaultTimeOutSeconds(10);
}

// Sets nearly every field to something other than its default, so that a field that was copied can
// be told from one that fell back.
TEST(NXHTTPRequestState, CopiesSettingsButNotTheExchange) {
    auto recorder = std::make_shared<Recorder>();
    auto original = AudioDownloader::requestWithURL<AudioDownloader>(urlOf("http://example.com/a"));
    original->setDelegate(recorder);
    // The same object serves as delegate and queue, yet the copy must keep it only as its
    // delegate.
    original->setQueue(recorder);
    original->setRequestMethod("PUT");
    original->addRequestHeader("X-A", "1");
    original->setUsername("u");
    original->setProxyHost("p");
    original->setProxyPort(8080);
    original->setDidStartSelector("requestDidStart:");
    original->setDidReceiveDataSelector("own:");
    original->setWillRedirectSelector("own:");
    original->setUserAgent("agent");
    original->setTimeOutSeconds(4);
    original->setMinimumBytesPerSecond(9);
    original->setMaximumResponseBytesInMemory(1000);
    original->setMaximumInflatedResponseBytes(2000);
    original->setRunLoopMode(NXHTTPRequestRunLoopMode);
    original->setTag(7);

    auto copy = original->copy();
    ASSERT_TRUE(std::dynamic_pointer_cast<AudioDownloader>(copy));
    EXPECT_EQ(copy->delegate(), original->delegate());
    EXPECT_EQ(copy->requestMethod(), "PUT");
    EXPECT_EQ(copy->requestHeaders(), original->requestHeaders());
    EXPECT_EQ(copy->username(), "u");
    EXPECT_EQ(copy->proxyHost(), "p");
    EXPECT_EQ(copy->proxyPort(), 8080);
    EXPECT_EQ(copy->didStartSelector(), "requestDidStart:");
    EXPECT_EQ(copy->timeOutSeconds(), 4.0);
    EXPECT_EQ(copy->minimumBytesPerSecond(), 9.0);
    EXPECT_EQ(copy->maximumResponseBytesInMemory(), 1000u);
    EXPECT_EQ(copy->maximumInflatedResponseBytes(), 2000u);
    EXPECT_EQ(copy->tag(), 7);
    // The five settings from here on are not copied: the queue, two selectors, the user agent and
    // the run loop mode. Code that copies a request and needs them must set them again.
    EXPECT_FALSE(copy->queue());
    EXPECT_EQ(copy->didReceiveDataSelector(), "request:didReceiveData:");
    EXPECT_EQ(copy->willRedirectSelector(), "request:willRedirectToURL:");
    EXPECT_EQ(copy->userAgent(), "");
    EXPECT_EQ(copy->runLoopMode(), NXDefaultRunLoopMode);
    EXPECT_FALSE(copy->shouldAttemptPersistentConnection());  // a PUT switched it off, and that is copied

    auto head = original->HEADRequest();
    ASSERT_TRUE(std::dynamic_pointer_cast<AudioDownloader>(head));
    EXPECT_EQ(head->requestMethod(), "HEAD");
    // The HEAD request keeps a link to the very request it was made from, compared here by
    // pointer.
    EXPECT_EQ(head->mainRequest(), original);
}

TEST(NXHTTPRequestState, MethodsAndAddressesChangeWhatTheyMust) {
    auto request = NXHTTPRequest::requestWithURL(urlOf("http://example.com/a"));
    request->setRequestMethod("GET");
    EXPECT_TRUE(request->shouldAttemptPersistentConnection());
    request->setRequestMethod("POST");
    EXPECT_FALSE(request->shouldAttemptPersistentConnection());
    // Going back to GET does not switch persistent connections on again: once a POST has turned
    // them off, they stay off.
    request->setRequestMethod("GET");
    EXPECT_FALSE(request->shouldAttemptPersistentConnection());

    auto withBody = NXHTTPRequest::requestWithURL(urlOf("http://example.com/a"));
    // A body is added first, so that the method is set on a request that already has something to
    // send.
    withBody->appendPostData({'x'});
    withBody->setRequestMethod("PATCH");
    EXPECT_FALSE(withBody->shouldAttemptPersistentConnection());

    request->addRequestHeader("X-Name", "1");
    request->addRequestHeader("X-Name", "2");
    // Names are compared with their case. The second "X-Name" replaced the first, but "x-name"
    // becomes an entry of its own, which makes two.
    request->addRequestHeader("x-name", "3");
    EXPECT_EQ(request->requestHeaders().size(), 2u);
    EXPECT_EQ(request->requestHeaders().at("X-Name"), "2");
}

TEST(NXHTTPRequestState, HelpersEncodeAndReadTexts) {
    // The lengths cover each kind of padding: one byte left over gives "==", two give "=", and a
    // full group of three gives none.
    const std::pair<const char*, const char*> base64[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"user:secret", "dXNlcjpzZWNyZXQ="}};
    for (const auto& [plain, encoded] : base64) {
        const std::string text(plain);
        EXPECT_EQ(NXHTTPRequest::base64forData(platform::Data(text.begin(), text.end())), encoded) << plain;
    }

    struct ContentType {
        std::optional<std::string> value;
        const char* mime;
        std::optional<NXStringEncoding> encoding;
    };
    // The charset is found behind other parameters and without its quotes. An unknown charset
    // leaves the encoding empty but keeps the type, and a missing header gives an empty type.
    const ContentType types[] = {
        {"text/html; charset=utf-8", "text/html", NXUTF8StringEncoding},
        {" text/html \t", "text/html", std::nullopt},
        {"text/plain; format=flowed; charset=\"ISO-8859-1\"", "text/plain", NXISOLatin1StringEncoding},
        {"text/plain; charset=unknown-thing", "text/plain", std::nullopt},
        {std::nullopt, "", std::nullopt},
    };
    for (const auto& t : types) {
        // Both are declared anew in each round, so a value left from the row before cannot make a
        // check pass.
        std::string mime;
        std::optional<NXStringEncoding> encoding;
        NXHTTPRequest::parseMimeType_andResponseEncoding_fromContentType(&mime, &encoding, t.value);
        EXPECT_EQ(mime, t.mime) << t.value.value_or("nil");
        EXPECT_EQ(encoding, t.encoding) << t.value.value_or("nil");
    }

    // The weekday may be missing, and so may the seconds, which then count as 0: 784111777 - 37 =
    // 784111740.
    const std::pair<const char*, double> dates[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"06 Nov 1994 08:49:37 GMT", 784111777},
        {"Sun, 06 Nov 1994 08:49 GMT", 784111740},
    };
    for (const auto& [text, seconds] : dates) {
        auto date = NXHTTPRequest::dateFromRFC1123String(text);
        ASSERT_TRUE(date) << text;
        EXPECT_DOUBLE_EQ(date->secondsSince1970, seconds) << text;
    }
    EXPECT_FALSE(NXHTTPRequest::dateFromRFC1123String("yesterday"));

    const std::string folder = makeTempFolder("mime");
    EXPECT_EQ(NXHTTPRequest::mimeTypeForFileAtPath(writeFile(folder + "/a.png", "x")), "image/png");
    // An unknown extension falls back to the general type, but a missing file gives no type at
    // all, even with a known extension like .png.
    EXPECT_EQ(NXHTTPRequest::mimeTypeForFileAtPath(writeFile(folder + "/a.no-such-extension", "x")),
              "application/octet-stream");
    EXPECT_FALSE(NXHTTPRequest::mimeTypeForFileAtPath(folder + "/missing.png"));
}

TEST(NXHTTPRequestState, SessionCookiesAreReplacedAndMovedToTheEnd) {
    // The list is shared by the whole process, so cookies from other tests are removed before the
    // sizes are checked.
    NXHTTPRequest::setSessionCookies(std::nullopt);
    platform::net::HTTPCookie a, b, newer;
    a.name = "a", a.domain = "h", a.path = "/", a.value = "1";
    b.name = "b", b.domain = "h", b.path = "/", b.value = "2";
    // Shares name, domain and path with a, so it counts as the same cookie with a new value.
    newer = a;
    newer.value = "3";
    NXHTTPRequest::addSessionCookie(a);
    NXHTTPRequest::addSessionCookie(b);
    NXHTTPRequest::addSessionCookie(newer);
    const auto cookies = NXHTTPRequest::sessionCookies();
    ASSERT_EQ(cookies.size(), 2u);
    // The list went from a=1, b=2 to b=2, a=3: the old cookie was removed and the new one added at
    // the end, not written over in place.
    EXPECT_EQ(cookies[0].name, "b");
    EXPECT_EQ(cookies[1].value, "3");
    NXHTTPRequest::setSessionCookies(std::nullopt);
    EXPECT_TRUE(NXHTTPRequest::sessionCookies().empty());
}
