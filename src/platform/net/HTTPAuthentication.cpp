/*
 * Answers HTTP Basic and Digest challenges. createFromResponse and updateWithResponse both pass a
 * response to takeChallenge, which splits its header values with parseChallenges and keeps the
 * strongest scheme's parameters in parameters_. applyCredentials then turns those parameters and
 * the user's credentials into one header field, using digestResponse for the Digest hash. The
 * flags applied_ and valid_ link the rounds: a challenge that arrives after credentials were
 * applied normally ends the object's use, while one that arrives before only replaces the
 * parameters.
 */
#include "platform/net/HTTPAuthentication.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/foundation/ASCIICase.h"
#include "platform/net/NetError.h"

namespace platform::net {

namespace {

// Returns lowercase hex, two characters per digest byte: 0xAF becomes "af", so MD5 gives 32
// characters and SHA-256 gives 64. The text is empty if the digest call fails.
std::string hexDigest(const std::string& algorithm, const std::string& text) {
    const EVP_MD* md = algorithm == "SHA-256" ? EVP_sha256() : EVP_md5();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(text.data(), text.size(), digest, &length, md, nullptr)) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

// Packs three bytes into a 24-bit number and emits four 6-bit groups, so "Man" becomes "TWFu". One
// leftover byte yields two characters and two '=' ("M" gives "TQ=="), and two leftover bytes yield
// three and one '=' ("Ma" gives "TWE="). The casts to unsigned char keep bytes above 127 from
// turning negative and spoiling the shifts.
std::string base64(const std::string& bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// Builds an HTTP quoted string. Quotes and backslashes get a backslash in front, which
// parseChallenges removes again when it reads such a value.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Ranks the schemes for takeChallenge. Zero means the scheme cannot be answered, and the empty
// name that takeChallenge starts with gets zero as well.
int schemeStrength(const std::string& scheme) {
    if (equalsIgnoringCase(scheme, AuthenticationSchemeDigest)) return 2;
    if (equalsIgnoringCase(scheme, AuthenticationSchemeBasic)) return 1;
    return 0;
}

}  // namespace

// Commas separate both parameters and whole challenges, so the text after a token decides its
// role: with '=' behind it, it is a parameter of the current challenge, otherwise it names a new
// scheme. For example, Basic realm="a", Digest nonce="b" yields Basic with realm a and Digest with
// nonce b.
std::multimap<std::string, std::map<std::string, std::string>, CaseInsensitiveLess>
HTTPAuthentication::parseChallenges(const std::string& value) {
    std::multimap<std::string, std::map<std::string, std::string>, CaseInsensitiveLess> result;
    std::size_t i = 0;
    const std::size_t n = value.size();
    auto skipSpaces = [&] {
        while (i < n && (value[i] == ' ' || value[i] == '\t' || value[i] == ',')) ++i;
    };
    auto readToken = [&] {
        const std::size_t start = i;
        while (i < n && isTokenChar(value[i])) ++i;
        return value.substr(start, i - start);
    };
    std::map<std::string, std::string>* current = nullptr;
    while (i < n) {
        skipSpaces();
        std::string token = readToken();
        if (token.empty()) {
            // Stepping over the character guarantees progress; at the end of the text it also
            // moves i past n and ends the loop.
            ++i;  // a stray character
            continue;
        }
        std::size_t j = i;
        while (j < n && (value[j] == ' ' || value[j] == '\t')) ++j;
        if (j < n && value[j] == '=' && current) {
            // A parameter of the current challenge.
            i = j + 1;
            while (i < n && (value[i] == ' ' || value[i] == '\t')) ++i;
            std::string parameter;
            if (i < n && value[i] == '"') {
                ++i;
                while (i < n && value[i] != '"') {
                    // A backslash is dropped and the character after it is taken literally, so an
                    // escaped quote does not end the value.
                    if (value[i] == '\\' && i + 1 < n) ++i;
                    parameter.push_back(value[i++]);
                }
                // Skips the closing quote. If the quote was never closed, i passes n and parsing
                // stops with the text read so far.
                ++i;
            } else {
                const std::size_t start = i;
                while (i < n && value[i] != ',') ++i;
                parameter = value.substr(start, i - start);
                while (!parameter.empty() && (parameter.back() == ' ' || parameter.back() == '\t'))
                    parameter.pop_back();
            }
            // Keys are stored in lowercase because the lookups elsewhere use names such as "nonce"
            // and the map compares case. A repeated parameter keeps its last value.
            const std::string key = lowercaseASCII(token);
            (*current)[key] = parameter;
            continue;
        }
        auto it = result.emplace(token, std::map<std::string, std::string>{});
        // The pointer stays valid while further challenges are added, since a multimap does not
        // move its elements.
        current = &it->second;
    }
    return result;
}

// ha1Input is "user:realm:password". With a "-sess" algorithm its hash is hashed again with both
// nonces, and the suffix is cut to find the hash itself: "MD5-sess" has base "MD5". An empty qop
// selects the older form, which leaves out nc and cnonce.
std::string HTTPAuthentication::digestResponse(const std::string& algorithm, const std::string& ha1Input,
                                               const std::string& nonce, const std::string& nc,
                                               const std::string& cnonce, const std::string& qop,
                                               const std::string& method, const std::string& uri) {
    const bool sess =
        algorithm.size() > 5 && equalsIgnoringCase(algorithm.substr(algorithm.size() - 5), "-sess");
    const std::string base = sess ? algorithm.substr(0, algorithm.size() - 5) : algorithm;
    std::string ha1 = hexDigest(base, ha1Input);
    if (sess) ha1 = hexDigest(base, ha1 + ":" + nonce + ":" + cnonce);
    const std::string ha2 = hexDigest(base, method + ":" + uri);
    if (qop.empty()) return hexDigest(base, ha1 + ":" + nonce + ":" + ha2);
    return hexDigest(base, ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

std::shared_ptr<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response) {
    auto authentication = std::shared_ptr<HTTPAuthentication>(new HTTPAuthentication());
    if (!authentication->takeChallenge(response)) return nullptr;
    return authentication;
}

// Assigns the members only after the checks have passed, so a false result leaves the previous
// challenge in place.
bool HTTPAuthentication::takeChallenge(const HTTPMessage& response) {
    const int status = response.statusCode();
    if (status != 401 && status != 407) return false;
    const bool proxy = status == 407;
    std::string bestScheme;
    std::map<std::string, std::string> bestParameters;
    for (const auto& value :
         response.headerFields().values(proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
        for (const auto& [scheme, parameters] : parseChallenges(value)) {
            // The comparison is strict, so the first of several equally strong challenges is kept.
            if (schemeStrength(scheme) > schemeStrength(bestScheme)) {
                bestScheme = scheme;
                bestParameters = parameters;
            }
        }
    }
    if (schemeStrength(bestScheme) == 0) return false;
    // Once a scheme is chosen, a later challenge must have the same one as its strongest; method_
    // is empty only before the first challenge.
    if (!method_.empty() && !equalsIgnoringCase(method_, bestScheme)) return false;
    // Stores the constant's spelling, not the server's, so that other methods can compare method_
    // exactly.
    method_ = schemeStrength(bestScheme) == 2 ? AuthenticationSchemeDigest : AuthenticationSchemeBasic;
    parameters_ = std::move(bestParameters);
    forProxy_ = proxy;
    return true;
}

std::string HTTPAuthentication::realm() const {
    auto it = parameters_.find("realm");
    return it == parameters_.end() ? std::string() : it->second;
}

bool HTTPAuthentication::isValid(platform::Error* error) const {
    if (!valid_ && error) {
        *error =
            makeError(HTTPStreamErrorDomain, HTTPAuthenticationBadPassword, "The credentials were rejected");
    }
    return valid_;
}

void HTTPAuthentication::updateWithResponse(const HTTPMessage& response) {
    if (!applied_) {
        takeChallenge(response);
        return;
    }
    // Copied now because takeChallenge replaces parameters_, and the stale check needs the old
    // nonce to compare with the new one.
    const std::string oldNonce = parameters_.count("nonce") ? parameters_["nonce"] : std::string();
    if (!takeChallenge(response)) {
        valid_ = false;
        return;
    }
    auto stale = parameters_.find("stale");
    const bool isStale = method_ == AuthenticationSchemeDigest && stale != parameters_.end() &&
                         equalsIgnoringCase(stale->second, "true") && parameters_["nonce"] != oldNonce;
    if (isStale) {
        // The count belongs to one nonce, so a new nonce starts again from zero. Clearing applied_
        // makes the object wait for credentials to be applied again.
        nonceCount_ = 0;
        applied_ = false;
    } else {
        valid_ = false;
    }
}

// The request is changed only on the paths that return true. A Digest challenge without a nonce,
// with another algorithm or with no usable qop gives false.
bool HTTPAuthentication::applyCredentials(HTTPMessage& request, const HTTPCredentials& credentials) {
    if (!valid_ || credentials.username.empty() || !request.isRequest()) return false;
    const char* field = forProxy_ ? "Proxy-Authorization" : "Authorization";
    if (method_ == AuthenticationSchemeBasic) {
        request.setHeaderFieldValue(field,
                                    "Basic " + base64(credentials.username + ":" + credentials.password));
        applied_ = true;
        return true;
    }
    const std::string realmText = realm();
    const std::string nonce = parameters_.count("nonce") ? parameters_["nonce"] : std::string();
    if (nonce.empty()) return false;
    std::string algorithm = parameters_.count("algorithm") ? parameters_["algorithm"] : "MD5";
    const std::string base =
        algorithm.size() > 5 && equalsIgnoringCase(algorithm.substr(algorithm.size() - 5), "-sess")
            ? algorithm.substr(0, algorithm.size() - 5)
            : algorithm;
    if (!equalsIgnoringCase(base, "MD5") && !equalsIgnoringCase(base, "SHA-256")) return false;
    std::string qop;
    if (auto it = parameters_.find("qop"); it != parameters_.end()) {
        // "auth" when offered; integrity protection of the body is not supported.
        const std::string offered = lowercaseASCII(it->second);
        std::size_t pos = 0;
        // Walks the comma-separated options: "auth-int, auth" gives "auth-int", then "auth" once
        // the blank is removed, and the second sets qop. If qop was offered without "auth", no
        // answer is possible.
        while (pos <= offered.size()) {
            std::size_t comma = offered.find(',', pos);
            if (comma == std::string::npos) comma = offered.size();
            std::string option = offered.substr(pos, comma - pos);
            option.erase(
                std::remove_if(option.begin(), option.end(), [](char c) { return c == ' ' || c == '\t'; }),
                option.end());
            if (option == "auth") qop = "auth";
            pos = comma + 1;
        }
        if (qop.empty()) return false;
    }
    unsigned char random[8];
    if (RAND_bytes(random, sizeof random) != 1) return false;
    // Eight random bytes make 16 hex digits, plus one place for the terminator.
    char cnonce[17];
    for (int k = 0; k < 8; ++k) std::snprintf(cnonce + 2 * k, 3, "%02x", random[k]);
    char nc[9];
    // Incremented before it is printed, so the first use of a nonce sends 00000001 and the next
    // 00000002.
    std::snprintf(nc, sizeof nc, "%08x", ++nonceCount_);
    const URL& url = request.url();
    // The same uri text goes into the hash and into the header, so the server can recompute the
    // response from it. An empty path counts as "/".
    std::string uri = url.encodedPath().empty() ? "/" : url.encodedPath();
    if (!url.query().empty()) uri += "?" + url.query();
    const std::string response =
        digestResponse(algorithm, credentials.username + ":" + realmText + ":" + credentials.password, nonce,
                       nc, cnonce, qop, request.method(), uri);
    std::string header = "Digest username=" + quoted(credentials.username) + ", realm=" + quoted(realmText) +
                         ", nonce=" + quoted(nonce) + ", uri=" + quoted(uri) +
                         ", response=" + quoted(response) + ", algorithm=" + algorithm;
    // nc and cnonce are sent only with qop, matching the form of the hash that digestResponse
    // chose.
    if (!qop.empty()) header += std::string(", qop=") + qop + ", nc=" + nc + ", cnonce=" + quoted(cnonce);
    // The server's opaque value is handed back unchanged apart from quoting.
    if (auto opaque = parameters_.find("opaque"); opaque != parameters_.end())
        header += ", opaque=" + quoted(opaque->second);
    request.setHeaderFieldValue(field, header);
    applied_ = true;
    return true;
}

}  // namespace platform::net
