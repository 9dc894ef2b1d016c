#include <gtest/gtest.h>

#include "platform/net/HTTPAuthentication.h"
#include "platform/net/NetError.h"

using namespace platform::net;

namespace {

std::shared_ptr<HTTPMessage> challenge(int status, const std::string& header, const std::string& value) {
    auto response = HTTPMessage::createResponse(*URL::URLWithString("http://h/dir/index.html"));
    response->setStatusLine("HTTP/1.1 " + std::to_string(status) + " Unauthorized");
    response->addHeaderFieldValue(header, value);
    return response;
}

std::shared_ptr<HTTPMessage> getRequest() {
    return HTTPMessage::createRequest("GET", *URL::URLWithString("http://h/dir/index.html"),
                                      HTTPVersion::HTTP1_1);
}

}  // namespace

TEST(HTTPAuthentication, DigestResponseMatchesTheWorkedExample) {
    // The example exchange of RFC 2617, section 3.5.
    EXPECT_EQ(HTTPAuthentication::digestResponse("MD5", "Mufasa:testrealm@host.com:Circle Of Life",
                                                 "dcd98b7102dd2f0e8b11d0f600bfb0c093", "00000001", "0a4f113b",
                                                 "auth", "GET", "/dir/index.html"),
              "6629fae49393a05397450978507c4ef1");
}

TEST(HTTPAuthentication, PrefersDigestAndWritesTheAuthorizationField) {
    auto response =
        challenge(401, "WWW-AUTHENTICATE",
                  "Basic realm=\"b\", DIGEST realm=\"d\", nonce=\"n1\", qop=\"auth,auth-int\", opaque=\"o\"");
    auto auth = HTTPAuthentication::createFromResponse(*response);
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->method(), AuthenticationSchemeDigest);
    EXPECT_EQ(auth->realm(), "d");
    EXPECT_FALSE(auth->isForProxy());

    auto request = getRequest();
    ASSERT_TRUE(auth->applyCredentials(*request, {"user", "pw", std::nullopt}));
    const std::string field = request->headerFieldValue("Authorization").value_or("");
    EXPECT_NE(field.find("username=\"user\""), std::string::npos) << field;
    EXPECT_NE(field.find("uri=\"/dir/index.html\""), std::string::npos) << field;
    EXPECT_NE(field.find("qop=auth, nc=00000001"), std::string::npos) << field;
    EXPECT_NE(field.find("opaque=\"o\""), std::string::npos) << field;

    auto basic =
        HTTPAuthentication::createFromResponse(*challenge(407, "Proxy-Authenticate", "Basic realm=\"p\""));
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->isForProxy());
    ASSERT_TRUE(basic->applyCredentials(*request, {"Aladdin", "open sesame", std::nullopt}));
    EXPECT_EQ(request->headerFieldValue("Proxy-Authorization"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");

    EXPECT_FALSE(
        HTTPAuthentication::createFromResponse(*challenge(401, "WWW-Authenticate", "Bearer realm=\"x\"")));
    EXPECT_FALSE(
        HTTPAuthentication::createFromResponse(*challenge(200, "WWW-Authenticate", "Basic realm=\"x\"")));
}

TEST(HTTPAuthentication, RejectionInvalidatesAndAStaleNonceRenews) {
    auto auth = HTTPAuthentication::createFromResponse(
        *challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"first\", qop=\"auth\""));
    auto request = getRequest();
    ASSERT_TRUE(auth->applyCredentials(*request, {"u", "p", std::nullopt}));

    auth->updateWithResponse(
        *challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"second\", stale=true"));
    EXPECT_TRUE(auth->isValid());
    ASSERT_TRUE(auth->applyCredentials(*request, {"u", "p", std::nullopt}));
    EXPECT_NE(request->headerFieldValue("Authorization")->find("nonce=\"second\""), std::string::npos);

    auth->updateWithResponse(*challenge(401, "WWW-Authenticate", "Digest realm=\"r\", nonce=\"third\""));
    platform::Error why;
    EXPECT_FALSE(auth->isValid(&why));
    EXPECT_EQ(why.domain, HTTPStreamErrorDomain);
    EXPECT_EQ(why.code, HTTPAuthenticationBadPassword);
    EXPECT_FALSE(auth->applyCredentials(*request, {"u", "p", std::nullopt}));
}
