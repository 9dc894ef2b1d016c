// Servers that lie about their bodies, never finish them or send them too slowly: each answer
// ends the request with its own error, and the user's file at the destination stays as it was.
#include <gtest/gtest.h>

#include <functional>

#include "HTTPTestSupport.h"
#include "http/NXDataCompressor.h"
#include "http/NXDataDecompressor.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

using namespace vantrel::testing;
using platform::FileManager;

namespace {

// Written to the destination before each request that has one, and compared in full afterwards. A
// failed request that replaced, emptied or added to the file would change this text.
const std::string kUsersFile = "the user's earlier file";

// How a round sets up its request. InMemory gives it no destination, InFile a destination that
// already holds the user's file, and ResumedFile also a partial download that it may continue. The
// trace prints the value as a number, so "kept 2" means ResumedFile.
enum class Kept { InMemory, InFile, ResumedFile };

// One row of the table: the route to ask for, the error expected from it and the kinds of storage
// to try it with. Rows are brace-initialised in member order, so a field added in the middle
// shifts the values of all rows. A row without a limit of its own leaves configure at its default,
// which does nothing.
struct HostileAnswer {
    const char* route;
    long code;
    const char* description;  // how the message starts
    std::vector<Kept> kept;
    std::function<void(NXHTTPRequest&)> configure = [](NXHTTPRequest&) {};
};

// For answers that must fail alike wherever the body goes. The endless body is tried in memory
// only, because the limit it runs into counts just the bytes held there.
const std::vector<Kept> kMemoryAndFile{Kept::InMemory, Kept::InFile};

}  // namespace

// Each row runs once per kind of storage and per way of inflating, so the damaged gzip row makes 2
// x 2 = 4 requests.
TEST(NXHTTPRequestHostileServer, EveryHostileAnswerFailsAndLeavesTheDestinationAlone) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // Numbers in the rows depend on each other. The limit 1 << 20 is the 1048576 in the messages,
    // and the bomb's n is eight times that. The range 1000-1999 names 1000 bytes, while the 4000
    // left of 5000 are sent. The range 1000-4999 fits those 4000 bytes, but a file of 9000 ends at
    // byte 8999, so the part stops too early.
    const HostileAnswer answers[] = {
        {"/hostile?kind=gzip-damaged", NXCompressionError, "Decompression of data failed", kMemoryAndFile},
        {"/hostile?kind=gzip-truncated", NXCompressionError,
         "Decompression of data failed: the compressed data ends early", kMemoryAndFile},
        {"/hostile?kind=gzip-truncated-close", NXCompressionError,
         "Decompression of data failed: the compressed data ends early", kMemoryAndFile},
        {"/hostile?kind=gzip-bomb&n=8388608", NXResponseTooLargeErrorType,
         "Decompression of data stopped: it inflates to more than 1048576 bytes", kMemoryAndFile,
         [](NXHTTPRequest& r) { r.setMaximumInflatedResponseBytes(1 << 20); }},
        {"/hostile?kind=endless-chunked",
         NXResponseTooLargeErrorType,
         "The response is larger than 1048576 bytes, the most this request keeps in memory",
         {Kept::InMemory},
         [](NXHTTPRequest& r) { r.setMaximumResponseBytesInMemory(1 << 20); }},
        {"/hostile?kind=short", NXConnectionFailureErrorType, "A connection failure occurred",
         kMemoryAndFile},
        {"/hostile?kind=huge-length", NXConnectionFailureErrorType,
         "The server announced a body length that is not a usable number ('99999999999999999999999')",
         kMemoryAndFile},
        {"/hostile?kind=drip&n=1000", NXRequestTimedOutErrorType, "The request timed out: the server sent",
         kMemoryAndFile,
         [](NXHTTPRequest& r) {
             // The drip sends bytes far more often than once a second, so silence alone would not
             // end this request. The minimum of 1000 bytes a second has to do it.
             r.setTimeOutSeconds(1);
             r.setMinimumBytesPerSecond(1000);
         }},
        {"/redirect?to=ftp://127.0.0.1/video.mp4", NXUnableToCreateRequestErrorType,
         "The server redirected to 'ftp://127.0.0.1/video.mp4', which is not an http or https address",
         kMemoryAndFile},
        {"/bytes?n=5000&contentrange=bytes%201000-1999/5000",
         NXConnectionFailureErrorType,
         "The server sent a part of 4000 bytes that says it holds 1000",
         {Kept::ResumedFile}},
        {"/bytes?n=5000&contentrange=bytes%201000-4999/9000",
         NXConnectionFailureErrorType,
         "The server sent a part that ends before the end of the file",
         {Kept::ResumedFile}},
    };
    // Its length must equal the first byte, 1000, in the ranges of the two resumed rows. With
    // another length those parts would no longer start where the file ends, and a different check
    // could answer.
    const std::string partial = pattern(0, 1000);
    for (const auto& answer : answers) {
        for (const Kept kept : answer.kept) {
            for (bool waitToInflate : {true, false}) {
                // Adds the combination to every failure message below. It matters because a failed
                // ASSERT leaves the whole test, not just this round.
                SCOPED_TRACE(::testing::Message() << answer.route << " kept " << static_cast<int>(kept)
                                                  << " waiting " << waitToInflate);
                // The listing at the end of the round must match exactly, so the folder has to
                // start empty. For InMemory the expected list is empty too.
                const std::string folder = makeTempFolder("hostile");
                const std::string destination = folder + "/video.mp4";
                const std::string temporary = folder + "/video.mp4.download";
                auto recorder = std::make_shared<Recorder>();
                auto request = makeRequest(server.url(answer.route), recorder);
                request->setShouldWaitToInflateCompressedResponses(waitToInflate);
                // Runs after the common settings, so a row can override them, and before the
                // request starts, so its limits hold from the first byte.
                answer.configure(*request);
                std::vector<std::string> leftFiles;
                if (kept != Kept::InMemory) {
                    writeFileBytes(destination, kUsersFile);
                    request->setDownloadDestinationPath(destination);
                    // The names are compared in order with the directory listing, so they are
                    // pushed in the order expected there.
                    leftFiles.push_back("video.mp4");
                }
                if (kept == Kept::ResumedFile) {
                    writeFileBytes(temporary, partial);
                    request->setTemporaryFileDownloadPath(temporary);
                    request->setAllowResumeForFileDownloads(true);
                    leftFiles.push_back("video.mp4.download");
                }

                ASSERT_TRUE(runToEnd(request, recorder));
                // Together with the next check: a request ends once, either failed or finished,
                // never both.
                EXPECT_EQ(recorder->count("requestFailed:"), 1);
                EXPECT_EQ(recorder->count("requestFinished:"), 0);
                EXPECT_EQ(errorCode(request), answer.code);
                ASSERT_TRUE(request->error());
                // Looking back from position 0 can only match at the very start, so the result is
                // 0 for a message with this beginning and npos otherwise. Text after it may vary,
                // such as what follows "the server sent".
                EXPECT_EQ(request->error()->localizedDescription().rfind(answer.description, 0), 0u)
                    << request->error()->localizedDescription();
                if (kept == Kept::InMemory) {
                    // What arrived before the failure must not be handed out as if it were a
                    // response.
                    const auto body = request->responseData();
                    EXPECT_TRUE(!body || body->empty());
                } else {
                    EXPECT_EQ(readFileBytes(destination), kUsersFile);
                }
                if (kept == Kept::ResumedFile) {
                    // The partial file must survive the refused part unchanged, or a later resume
                    // would build on wrong bytes. Comparing inside EXPECT_TRUE keeps a failure
                    // from printing both 1000-byte texts.
                    EXPECT_TRUE(readFileBytes(temporary) == partial);
                }
                // Also catches a temporary file left in the folder by a round that never named
                // one.
                EXPECT_EQ(FileManager::contentsOfDirectory(folder), leftFiles);
            }
        }
    }
}

// The counterpart of the drip row above. Thirty bytes at about 20 a second take some 1.5 seconds,
// longer than the time-out of 1, so this passes only if the time-out does not limit the request as
// a whole.
TEST(NXHTTPRequestHostileServer, ASlowButSteadyBodyIsNotTimedOut) {
    LocalServer server;
    ASSERT_TRUE(server.running());
    // About 20 bytes a second, each byte well inside the time-out, against a minimum of 5.
    auto recorder = std::make_shared<Recorder>();
    auto request = makeRequest(server.url("/hostile?kind=drip&n=30"), recorder);
    request->setTimeOutSeconds(1);
    request->setMinimumBytesPerSecond(5);
    ASSERT_TRUE(runToEnd(request, recorder));
    EXPECT_EQ(recorder->count("requestFinished:"), 1);
    const auto body = request->responseData();
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), pattern(0, 30));
}

TEST(NXHTTPRequestHostileServer, ReadsLengthsAndRangesStrictly) {
    struct LengthCase {
        const char* text;
        std::optional<std::uint64_t> length;
    };
    // 18446744073709551615 is 2^64 - 1, the largest value that fits; one more must give no length
    // instead of wrapping round to 0. A repeated length counts if its values agree, as in "12,
    // 12", and is refused if they differ.
    const LengthCase lengths[] = {
        {"0", 0},
        {" 600000 ", 600000},
        {"18446744073709551615", 18446744073709551615ull},
        {"12, 12", 12},
        {"18446744073709551616", std::nullopt},
        {"12, 13", std::nullopt},
        {"-1", std::nullopt},
        {"12abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : lengths) EXPECT_EQ(NXHTTPRequest::parseContentLength(c.text), c.length) << c.text;

    struct RangeCase {
        const char* text;
        bool parsed;
        std::optional<std::uint64_t> first, last, total;
    };
    // A "*" for the total leaves just the total empty, whereas a total too large for 64 bits makes
    // the whole header unusable.
    const RangeCase ranges[] = {
        {"bytes 100-199/200", true, 100, 199, 200},
        {"bytes 100-199/*", true, 100, 199, std::nullopt},
        {"bytes */200", true, std::nullopt, std::nullopt, 200},
        {"bytes 100-/200", false, {}, {}, {}},
        {"bytes 100-199", false, {}, {}, {}},
        {"bytes 100-199/99999999999999999999999", false, {}, {}, {}},
        {"items 1-2/3", false, {}, {}, {}},
    };
    for (const auto& c : ranges) {
        const auto range = NXHTTPRequest::parseContentRange(c.text);
        ASSERT_EQ(range.has_value(), c.parsed) << c.text;
        // The check above has already compared the outcome, so an empty range here is an expected
        // refusal with no fields to read.
        if (!range) continue;
        EXPECT_EQ(range->first, c.first) << c.text;
        EXPECT_EQ(range->last, c.last) << c.text;
        EXPECT_EQ(range->total, c.total) << c.text;
    }
}

TEST(NXHTTPRequestHostileServer, InflatingStopsAtTheLimitAndAtAStreamCutShort) {
    const platform::Data zeros(4 << 20, 0);
    NXErrorPtr error;
    const auto packed = *NXDataCompressor::compressData(zeros, &error);

    // 4194304 zeros against a limit of 1048576, so inflating must stop partway and report the
    // size, not damaged data.
    EXPECT_FALSE(NXDataDecompressor::uncompressData(packed, &error, 1 << 20));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NXResponseTooLargeErrorType);
    // The limit is inclusive: output of exactly 4 << 20 bytes is still accepted.
    EXPECT_EQ(NXDataDecompressor::uncompressData(packed, &error, 4 << 20), zeros);

    // Half of the packed bytes end before the stream does, so the input runs out while more is
    // expected.
    const platform::Data cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    // Clears the error of the earlier call, so that the check below proves this call set one.
    error.reset();
    EXPECT_FALSE(NXDataDecompressor::uncompressData(cut, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NXCompressionError);

    // From file to file, a cut stream fails too.
    const std::string folder = makeTempFolder("inflate");
    // Built from a pair of iterators because packed data may hold zero bytes, at which a C string
    // would end.
    writeFileBytes(folder + "/cut.gz", std::string(cut.begin(), cut.end()));
    error.reset();
    EXPECT_FALSE(NXDataDecompressor::uncompressDataFromFile(folder + "/cut.gz", folder + "/out", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, NXCompressionError);
}
