/*
 * Stands in for the network under the online analysers and judges what they return. answerFetches
 * stores a callback in gAnswer and installs answerFetch, which turns the callback's text into a
 * fetch result with status, size and body. The callback is process-wide state and stays until
 * replaced, so whatever it captures by reference must outlive the analysis that follows.
 */
#include "OnlineVideoFuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FuzzSupport.h"

namespace vantrel::fuzz::online {
namespace {

std::function<std::optional<std::string>(const std::string&)> gAnswer;

int answerFetch(void*, const char* url, const char*, std::int64_t offset, std::int64_t length,
                DNOnlineVideoFetchResult* result) {
    const auto body = gAnswer ? gAnswer(url) : std::nullopt;
    if (!body) {
        result->status = 404;
        return 0;
    }
    // A negative length means up to the end. For a 10-byte body, offset 4 and length 3 give status
    // 206, total size 10 and bytes 4 to 6; offset 10 gives 206 with no body.
    const bool ranged = offset > 0 || length >= 0;
    result->status = ranged ? 206 : 200;
    result->totalSize = std::int64_t(body->size());
    std::strcpy(result->contentType, "application/octet-stream");
    if (offset >= std::int64_t(body->size())) return 0;
    std::size_t size = body->size() - std::size_t(offset);
    if (length >= 0) size = std::min(size, std::size_t(length));
    if (size == 0) return 0;
    // Allocated with malloc and handed over in the result; nothing here frees it.
    result->body = static_cast<char*>(std::malloc(size));
    std::memcpy(result->body, body->data() + offset, size);
    result->bodySize = size;
    return 0;
}

bool isHeight(const std::string& text) {
    return !text.empty() && text.size() < 32 && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

void answerFetches(std::function<std::optional<std::string>(const std::string& url)> answer) {
    gAnswer = std::move(answer);
    onlinevideo::setFetchFunction(answerFetch, nullptr);
}

void checkAnalysis(const std::function<onlinevideo::Analysis()>& analyse) {
    onlinevideo::Analysis analysis;
    try {
        analysis = analyse();
    } catch (const onlinevideo::AnalysisError&) {
        return;
    } catch (const std::exception& error) {
        fail(std::string("the analysis threw an exception other than a refusal: ") + error.what());
    }
    if (analysis.streams.empty()) fail("an analysis without a stream");
    if (analysis.streams.size() > std::size_t(DNOnlineVideoMaxStreams))
        fail("more streams than a record lists");
    if (analysis.duration < 0) fail("a negative length");
    for (const auto& stream : analysis.streams) {
        if (stream.urls.empty() || stream.urls.size() > std::size_t(DNOnlineVideoMaxURLs))
            fail("a stream with no parts, or more than a record carries");
        if (stream.codec.empty() || stream.container.empty()) fail("a stream without codec or container");
        // Written as a negated comparison so that NaN fails too; infinity passes it and is caught
        // by isfinite.
        if (!(stream.size >= 1) || !std::isfinite(stream.size)) fail("a stream without a size");
        if (stream.quality != "audio" && !isHeight(stream.quality)) fail("a quality that is no height");
    }
}

}  // namespace vantrel::fuzz::online
