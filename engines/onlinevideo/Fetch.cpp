/*
 * Carries out network requests through a function the host program supplies, and holds the address
 * and arithmetic helpers the analysers share. The function, its context and the proxy are
 * process-wide state behind one mutex, and a function has to be set before the first request.
 * fetch() turns one answer into a Fetched, fetchDocument() builds on it to obtain a whole text
 * within a size limit, and failures travel upward as AnalysisError.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Analysis.h"
#include "onlinevideo.h"

namespace onlinevideo {

namespace {

std::mutex gMutex;
DNOnlineVideoFetchFunction gFetch = nullptr;
void* gContext = nullptr;
std::string gProxy;

}  // namespace

void setFetchFunction(DNOnlineVideoFetchFunction function, void* context) {
    std::lock_guard lock(gMutex);
    gFetch = function;
    gContext = context;
}

void setProxy(const std::string& hostColonPort) {
    std::lock_guard lock(gMutex);
    gProxy = hostColonPort;
}

// Copies the shared settings under the lock and calls the function after releasing it, so a slow
// request holds up neither other fetches nor the setters. A request already running keeps the
// function and context it started with, so that context has to outlive it.
Fetched fetch(const std::string& url, std::int64_t offset, std::int64_t length) {
    DNOnlineVideoFetchFunction function;
    void* context;
    std::string proxy;
    {
        std::lock_guard lock(gMutex);
        function = gFetch;
        context = gContext;
        proxy = gProxy;
    }
    if (function == nullptr) throw AnalysisError("The analysis has no way to reach the network.");
    DNOnlineVideoFetchResult result{};
    // -1 stands for a size the server did not tell; readers of totalSize test for >= 0 before
    // relying on it.
    result.totalSize = -1;
    const int failed = function(context, url.c_str(), proxy.c_str(), offset, length, &result);
    Fetched fetched;
    fetched.status = result.status;
    fetched.totalSize = result.totalSize;
    // The copy is bounded by the field's size, so a field filled to its last byte without a NUL is
    // still read correctly.
    fetched.contentType.assign(result.contentType, strnlen(result.contentType, sizeof result.contentType));
    if (result.body != nullptr) fetched.body.assign(result.body, result.bodySize);
    // The body has to come from malloc, since it is released here. This happens before the checks
    // below because they may throw.
    std::free(result.body);
    if (failed != 0 || fetched.status == 0) {
        std::string reason(result.error, strnlen(result.error, sizeof result.error));
        throw AnalysisError("No answer from " + url + (reason.empty() ? "" : ": " + reason));
    }
    if (fetched.status < 200 || fetched.status > 299)
        throw AnalysisError("The server answered " + std::to_string(fetched.status) + " for " + url);
    return fetched;
}

std::string fetchDocument(const std::string& url, const Fetched* head) {
    const std::string tooLarge = "The file at " + url + " is larger than " +
                                 std::to_string(kMostDocumentBytes >> 20) +
                                 " MB, more than a page, playlist or manifest can be.";
    if (head != nullptr) {
        const auto size = std::int64_t(head->body.size());
        if (head->totalSize > kMostDocumentBytes || size > kMostDocumentBytes) throw AnalysisError(tooLarge);
        // The head is the whole document when the server said so, or when it came shorter than asked.
        if (head->totalSize >= 0 ? head->totalSize <= size : size < kHeadBytes) return head->body;
    }
    // Asking for one byte past the limit tells a document of exactly the limit from a longer one,
    // even when the server gives no total size.
    Fetched whole = fetch(url, 0, kMostDocumentBytes + 1);
    if (std::int64_t(whole.body.size()) > kMostDocumentBytes || whole.totalSize > kMostDocumentBytes)
        throw AnalysisError(tooLarge);
    return std::move(whole.body);
}

void addPart(std::vector<std::string>& parts, std::string address, const std::string& streamURL) {
    // Tested before the push, so a list may hold exactly DNOnlineVideoMaxURLs addresses and the
    // next one throws.
    if (parts.size() >= std::size_t(DNOnlineVideoMaxURLs))
        throw AnalysisError("The stream at " + streamURL + " has more than " +
                            std::to_string(DNOnlineVideoMaxURLs) + " parts, more than can be downloaded.");
    parts.push_back(std::move(address));
}

void checkRoomForStream(const Analysis& analysis, const std::string& url) {
    if (analysis.streams.size() >= std::size_t(DNOnlineVideoMaxStreams))
        throw AnalysisError("The address " + url + " offers more than " +
                            std::to_string(DNOnlineVideoMaxStreams) + " streams, more than can be listed.");
}

int wholeSeconds(double seconds) {
    // A sum of segment lengths falls a hair short of the whole second it makes (0.6 + 0.6 + 0.6 +
    // 0.2 is 1.9999999999999998): lengths are told to the millisecond at best.
    seconds += 0.0005;
    // 2.9996 becomes 3.0001 and gives 3, while 2.9 gives 2. The cap of 1e9 keeps the conversion
    // inside int, and NaN fails the comparison and gives 0.
    return seconds > 0 ? int(std::min(seconds, 1e9)) : 0;
}

double guessedBytes(double bitsPerSecond, double fallback, double seconds) {
    const double rate = bitsPerSecond > 0 ? std::min(bitsPerSecond, 1e12) : fallback;
    const double length = seconds > 0 ? std::min(seconds, 1e9) : 0;
    // 1000000 bits per second over 10 seconds give 1250000 bytes. An unknown length gives 1, so
    // the guess is never zero.
    return std::max(1.0, std::floor(rate * length / 8));
}

std::string resolveURL(const std::string& base, const std::string& reference) {
    if (reference.empty()) return base;
    const auto scheme = reference.find("://");
    // A "://" that follows a slash, question mark or hash belongs to a path or query, so such a
    // reference is still treated as relative.
    if (scheme != std::string::npos && reference.find_first_of("/?#") > scheme) return reference;
    const auto baseScheme = base.find("://");
    if (baseScheme == std::string::npos) return reference;
    if (reference.rfind("//", 0) == 0) return base.substr(0, baseScheme + 1) + reference;
    const auto hostEnd = base.find('/', baseScheme + 3);
    const std::string origin = hostEnd == std::string::npos ? base : base.substr(0, hostEnd);
    if (reference[0] == '/') return origin + reference;
    std::string path = hostEnd == std::string::npos ? "/" : base.substr(hostEnd);
    path = path.substr(0, path.find_first_of("?#"));
    // Keeps the directory with its closing slash: base path /a/b/list.m3u8 becomes /a/b/, and the
    // reference ../seg/1.ts then folds to /a/seg/1.ts.
    path = path.substr(0, path.rfind('/') + 1);
    std::string joined = path + reference;
    // Folds "./" and "../" steps so that servers see plain paths.
    std::vector<std::string> parts;
    std::string query;
    const auto q = joined.find_first_of("?#");
    if (q != std::string::npos) query = joined.substr(q), joined.resize(q);
    std::size_t pos = 1;
    while (pos <= joined.size()) {
        auto slash = joined.find('/', pos);
        if (slash == std::string::npos) slash = joined.size();
        const std::string part = joined.substr(pos, slash - pos);
        if (part == "..") {
            // A ".." above the root is dropped, so the path cannot climb into the host part.
            if (!parts.empty()) parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
        pos = slash + 1;
    }
    std::string result = origin;
    for (const auto& part : parts) result += "/" + part;
    if (!joined.empty() && joined.back() == '/' && (parts.empty() || !parts.back().empty())) result += "/";
    return result + query;
}

std::string lastPathComponent(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace onlinevideo
