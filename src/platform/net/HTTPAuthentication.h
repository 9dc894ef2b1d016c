// platform::net::HTTPAuthentication: the answer to one authentication challenge of a server (401,
// "WWW-Authenticate") or a proxy (407, "Proxy-Authenticate"). It is made from the challenging
// response, picks the strongest scheme it can answer (Digest before Basic), and writes the
// "Authorization" or "Proxy-Authorization" field of the next request from a user's credentials.
// An object is used by one thread at a time.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Exception.h"
#include "platform/net/HTTPMessage.h"

namespace platform::net {

inline constexpr const char* AuthenticationSchemeBasic = "Basic";
inline constexpr const char* AuthenticationSchemeDigest = "Digest";
inline constexpr const char* AuthenticationSchemeNTLM = "NTLM";
inline constexpr const char* AuthenticationSchemeNegotiate = "Negotiate";

// What a user supplies: a name, a password and, for schemes that need one, an account domain.
struct HTTPCredentials {
    std::string username;
    std::string password;
    std::optional<std::string> accountDomain;
};

class HTTPAuthentication {
public:
    // nullptr when the response is neither 401 nor 407 or offers no scheme answered here.
    static std::shared_ptr<HTTPAuthentication> createFromResponse(const HTTPMessage& response);

    const std::string& method() const { return method_; }
    std::string realm() const;
    bool isForProxy() const { return forProxy_; }
    bool requiresUserNameAndPassword() const { return true; }
    bool requiresAccountDomain() const { return false; }

    // False once the credentials applied were rejected; the error then says how
    // (HTTPStreamErrorDomain, HTTPAuthenticationBadPassword).
    bool isValid(platform::Error* error = nullptr) const;
    // Takes the challenge of a later response to the same exchange. After credentials were
    // applied a new challenge means they were rejected, unless the server only asks again with a
    // fresh number ("stale" Digest), which keeps the object valid.
    void updateWithResponse(const HTTPMessage& response);

    // Writes the authorization field into the request. False for an empty user name or a request
    // message that cannot carry it.
    bool applyCredentials(HTTPMessage& request, const HTTPCredentials& credentials);

    // The challenges of one header value: scheme name (as written) to its parameters.
    static std::multimap<std::string, std::map<std::string, std::string>, CaseInsensitiveLess>
    parseChallenges(const std::string& headerValue);
    // The Digest response of RFC 2617/7616 for the given parts (exposed for checking).
    static std::string digestResponse(const std::string& algorithm, const std::string& ha1Input,
                                      const std::string& nonce, const std::string& nc,
                                      const std::string& cnonce, const std::string& qop,
                                      const std::string& method, const std::string& uri);

private:
    bool takeChallenge(const HTTPMessage& response);

    std::string method_;
    std::map<std::string, std::string> parameters_;
    bool forProxy_ = false;
    bool applied_ = false;
    bool valid_ = true;
    unsigned nonceCount_ = 0;
};

}  // namespace platform::net
