/*
 * Performs one HTTP read for a C caller: it checks the address, builds a request with an optional
 * byte range and proxy, runs it through DNYoutubeJobThreads and copies the answer into the
 * caller's result. It returns 0 when the request ended without an error, leaving the HTTP status
 * for the caller to judge, and 1 otherwise.
 */
#include "youtube/DNYoutubeFetch.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "http/NXHTTPRequest.h"
#include "youtube/DNYoutubeJobThreads.h"

namespace {

// Cuts the text to capacity - 1 bytes, leaving room for the final zero; capacity must be at least
// 1.
void copyText(char* field, std::size_t capacity, const std::string& text) {
    const std::size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// A reading longer than this is cut: the library asks for ranges of what it needs.
constexpr std::size_t kMaxBody = 64u << 20;

}  // namespace

extern "C" int DNYoutubeFetch(void*, const char* url, const char* proxy, int64_t offset, int64_t length,
                              DNOnlineVideoFetchResult* result) {
    if (result == nullptr || url == nullptr) return 1;
    const auto address = platform::net::URL::URLWithString(url);
    if (!address || (address->scheme() != "http" && address->scheme() != "https")) {
        copyText(result->error, sizeof result->error, "not an http(s) address");
        return 1;
    }
    auto request = NXHTTPRequest::requestWithURL(*address);
    request->setTimeOutSeconds(20);
    if (offset > 0 || length >= 0) {
        std::string range = "bytes=" + std::to_string(offset) + "-";
        // The end of a range is inclusive: offset 100 and length 50 give bytes=100-149. Length 0
        // asks for one byte, and a negative length leaves the end open.
        if (length >= 0) range += std::to_string(offset + std::max<int64_t>(length, 1) - 1);
        request->addRequestHeader("Range", range);
    }
    if (proxy != nullptr && *proxy != '\0') {
        const std::string text = proxy;
        const auto colon = text.rfind(':');
        request->setProxyHost(text.substr(0, colon));
        if (colon != std::string::npos) request->setProxyPort(std::atoi(text.c_str() + colon + 1));
    }
    if (!DNYoutubeJobThreads::runRequest(request)) {
        copyText(result->error, sizeof result->error, "cancelled");
        return 1;
    }
    if (const auto error = request->error()) {
        copyText(result->error, sizeof result->error, error->localizedDescription());
        return 1;
    }
    result->status = request->responseStatusCode();
    const auto headers = request->responseHeaders().value_or(platform::net::HTTPHeaderDictionary{});
    if (const auto type = headers.find("Content-Type"); type != headers.end())
        copyText(result->contentType, sizeof result->contentType, type->second);
    // -1 stands for unknown. For a partial answer Content-Length counts only the piece sent, so
    // the total after the slash in Content-Range comes first.
    result->totalSize = -1;
    if (const auto span = headers.find("Content-Range"); span != headers.end()) {
        if (const auto parsed = NXHTTPRequest::parseContentRange(span->second); parsed && parsed->total)
            result->totalSize = int64_t(*parsed->total);
    } else if (const auto size = headers.find("Content-Length"); size != headers.end() && offset == 0) {
        if (const auto parsed = NXHTTPRequest::parseContentLength(size->second))
            result->totalSize = int64_t(*parsed);
    }
    const auto body = request->responseData();
    if (body && !body->empty()) {
        const std::size_t size = std::min(body->size(), kMaxBody);
        // The buffer is not freed here but passes to the caller. An empty answer leaves body and
        // bodySize as they were.
        result->body = static_cast<char*>(std::malloc(size));
        if (result->body == nullptr) return 1;
        std::memcpy(result->body, body->data(), size);
        result->bodySize = size;
    }
    return 0;
}
