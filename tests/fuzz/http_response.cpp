// What the HTTP client reads from a server's answer, as far as it can be reached with bytes alone:
// the header fields (cookies, authentication challenges, the content type and its encoding,
// dates) and a compressed body. The input is a response head, a blank line, then the body.
#include <cstdint>

#include "FuzzSupport.h"
#include "http/NXDataCompressor.h"
#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequest.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URL.h"

namespace vantrel::fuzz {
namespace {

// Header lines "Name: value" up to the first empty line; the rest is the body.
platform::net::HTTPHeaderFields headerFields(std::string_view text, std::string_view& body) {
    // Each pass cuts one line off the front of text, so whatever is left when the loop ends is the
    // body. "A: 1\r\n\r\nhi" gives the field A with value "1" and the body "hi".
    platform::net::HTTPHeaderFields fields;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a newline the line is all that remains and text becomes empty, which ends the
        // loop with an empty body. Advancing before the line is examined puts the body right after
        // the blank line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        // A line without a colon, such as an HTTP status line, is skipped and does not end the
        // head.
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        fields.add(std::string(line.substr(0, colon)), std::string(value));
    }
    body = text;
    return fields;
}

}  // namespace

void writeSeeds(const std::string& folder) {
    // Set-Cookie and WWW-Authenticate each appear twice, so mutations start from repeated fields,
    // and the quoted "auth,auth-int" holds a comma that does not separate challenges.
    addSeed(folder, "plain.http",
            "Content-Type: text/html; charset=ISO-8859-1\r\n"
            "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
            "Set-Cookie: id=a3fWa; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Path=/; HttpOnly\r\n"
            "Set-Cookie: lang=en; Domain=example.test; Max-Age=60\r\n"
            "WWW-Authenticate: Digest realm=\"files\", qop=\"auth,auth-int\", nonce=\"dcd98b\", "
            "opaque=\"5ccc\"\r\n"
            "WWW-Authenticate: Basic realm=\"x\"\r\n\r\nhello");
    const std::string text(4000, 'a');
    NXErrorPtr error;
    auto compressed = NXDataCompressor::compressData(platform::Data(text.begin(), text.end()), &error);
    if (!compressed) fail("cannot compress the seed body");
    addSeed(folder, "deflated.http",
            "Content-Encoding: gzip\r\n\r\n" + std::string(bytesOf(compressed->data(), compressed->size())));
}

}  // namespace vantrel::fuzz

// Most parsed results are discarded: those calls are there to make a crash or sanitizer report
// show up. The size of the inflated body is the one result compared with a rule.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    static const auto address = platform::net::URL::URLWithString("http://www.example.test/files/a.html");
    std::string_view body;
    // The body is a view into data, filled in by this call, so it has to come before any use of
    // body.
    const platform::net::HTTPHeaderFields fields = headerFields(bytesOf(data, size), body);

    (void)platform::net::HTTPCookie::cookiesWithResponseHeaderFields(fields, *address);
    for (const std::string& challenge : fields.values("WWW-Authenticate"))
        (void)platform::net::HTTPAuthentication::parseChallenges(challenge);
    std::string mimeType;
    std::optional<NXStringEncoding> encoding;
    NXHTTPRequest::parseMimeType_andResponseEncoding_fromContentType(&mimeType, &encoding,
                                                                     fields.value("Content-Type"));
    if (auto date = fields.value("Date")) (void)NXHTTPRequest::dateFromRFC1123String(*date);
    if (auto location = fields.value("Location")) (void)address->resolve(*location);

    NXErrorPtr error;
    // The body is decompressed whatever Content-Encoding says, so a mutation of that header does
    // not keep the input from reaching the decompressor.
    const platform::Data compressed(body.begin(), body.end());
    // 8u << 20 is 8,388,608 bytes. A refusal by the decompressor is accepted; a result one byte
    // over this limit fails the target.
    constexpr std::uint64_t kMostInflated = 8u << 20;
    if (auto inflated = NXDataDecompressor::uncompressData(compressed, &error, kMostInflated);
        inflated && inflated->size() > kMostInflated)
        fail("a body inflated beyond its limit");
    return 0;
}
