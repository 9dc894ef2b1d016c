/*
 * Sends requests to a local server whose /echo answer describes what arrived, so the checks judge
 * the bytes and headers on the wire, not the request's own view of them. Each case builds a new
 * recorder and request, sets everything up before the request runs to its end, and only then reads
 * the answer. One test varies where the body is streamed from and whether it is compressed, the
 * other how a body changes the method and the length header.
 */
#include <gtest/gtest.h>

#include "HTTPTestSupport.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;

namespace {

// Cuts the 32 hex digits of an MD5 out of the echoed text. A key that is absent gives an empty
// string, so the comparison fails with a readable message.
std::string md5Text(const std::string& echo, const char* key) {
    const std::string marker = std::string("\"") + key + "\": \"";
    const auto at = echo.find(marker);
    return at == std::string::npos ? "" : echo.substr(at + marker.size(), 32);
}

}  // namespace

TEST(NXHTTPRequestUpload, SendsBodiesFromMemoryAndFromFilesCompressedOrNot) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    const std::string folder = makeTempFolder("upload");
    const std::string source = folder + "/source.bin";
    writeFileBytes(source, pattern(0, 600000));
    // The digest of 600000 bytes of the pattern.
    const std::string digest = "386e1f539b63d1f381677b9820b7124f";
    for (bool fromDisk : {false, true}) {
        for (bool compress : {false, true}) {
            auto recorder = std::make_shared<Recorder>();
            auto request = makeRequest(server.url("/echo"), recorder);
            request->setShouldStreamPostDataFromDisk(fromDisk);
            request->setShouldCompressRequestBody(compress);
            request->appendPostDataFromFile(source);
            // An empty piece must add nothing, or the digest would no longer be that of the file
            // alone.
            request->appendPostData({});
            ASSERT_TRUE(runToEnd(request, recorder));
            const std::string echo = *request->responseString();
            const std::string label = std::string(fromDisk ? "disk" : "memory") + (compress ? " gzip" : "");
            EXPECT_NE(echo.find("\"method\": \"POST\""), std::string::npos) << label;
            // A compressed body has other bytes on the wire, so its digest is taken after
            // inflating.
            EXPECT_EQ(md5Text(echo, compress ? "inflated_md5" : "body_md5"), digest) << label;
            EXPECT_EQ(echoedHeader(echo, "Content-Encoding").has_value(), compress) << label;
            EXPECT_EQ(echoedHeader(echo, "Content-Length"), std::to_string(request->postLength())) << label;
            if (fromDisk) {
                // The body files the request made for itself are gone.
                EXPECT_TRUE(request->postBodyFilePath().empty()) << label;
                EXPECT_TRUE(request->compressedPostBodyFilePath().empty()) << label;
            }
        }
    }
    // Cleaning up must not reach the caller's own file.
    EXPECT_TRUE(platform::FileManager::fileExists(source));
}

TEST(NXHTTPRequestUpload, ABodyDecidesTheMethodAndLength) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    struct Case {
        const char* method;
        std::size_t body;
        const char* sent;
        const char* length;
    };
    // A null length means that no Content-Length header may be sent at all. PUT keeps its name
    // with a body, while GET and DELETE go out as POST.
    const Case cases[] = {{"GET", 0, "GET", nullptr},
                          {"GET", 10, "POST", "10"},
                          {"PUT", 10, "PUT", "10"},
                          {"DELETE", 3, "POST", "3"}};
    for (const auto& c : cases) {
        auto recorder = std::make_shared<Recorder>();
        auto request = makeRequest(server.url("/echo"), recorder);
        request->setRequestMethod(c.method);
        if (c.body) request->appendPostData(platform::Data(c.body, 'b'));
        ASSERT_TRUE(runToEnd(request, recorder)) << c.method;
        const std::string echo = *request->responseString();
        EXPECT_NE(echo.find(std::string("\"method\": \"") + c.sent + "\""), std::string::npos) << c.method;
        EXPECT_EQ(echoedHeader(echo, "Content-Length"),
                  c.length ? std::optional<std::string>(c.length) : std::nullopt)
            << c.method;
    }
}
