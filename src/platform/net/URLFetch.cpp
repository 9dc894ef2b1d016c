#include "platform/net/URLFetch.h"

#include <curl/curl.h>

#include "platform/net/CurlGlobal.h"
#include "platform/net/NetError.h"
#include "platform/net/ProxySettings.h"

namespace platform::net {

namespace {

struct Sink {
    platform::Data bytes;
    std::size_t limit = 0;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t length = size * count;
    if (sink->bytes.size() + length > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    sink->bytes.insert(sink->bytes.end(), reinterpret_cast<std::uint8_t*>(data),
                       reinterpret_cast<std::uint8_t*>(data) + length);
    return length;
}

int stopWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* cancelled = static_cast<const std::atomic<bool>*>(user);
    return cancelled->load() ? 1 : 0;
}

}  // namespace

void prepareURLFetching() {
    detail::ensureCurlInitialized();
}

std::optional<platform::Data> fetchURLContents(const URL& url, const URLFetchOptions& options,
                                               platform::Error* error) {
    auto fail = [&](platform::Error e) -> std::optional<platform::Data> {
        if (error) *error = std::move(e);
        return std::nullopt;
    };
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        return fail(makeError(NetworkErrorDomain, NetworkUnsupportedURL,
                              "Only http and https addresses can be fetched"));
    detail::ensureCurlInitialized();
    CURL* easy = curl_easy_init();
    if (!easy) return fail(makeError(NetworkErrorDomain, NetworkUnknown, "The transfer could not be set up"));
    Sink sink;
    sink.limit = options.maximumBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    // The proxy comes from the same settings the HTTP client reads; a script address is not
    // run here, so such a setting means a direct connection.
    const SystemProxySettings settings = SystemProxySettings::current();
    std::string proxy;
    if (auto entries = proxiesForURL(url, &settings); entries && !entries->empty()) {
        const ProxyEntry& first = entries->front();
        if (first.type == ProxyTypeHTTP || first.type == ProxyTypeHTTPS || first.type == ProxyTypeSOCKS) {
            proxy = std::string(first.type == ProxyTypeSOCKS ? "socks5h://" : "http://") + first.host + ":" +
                    std::to_string(first.port);
        }
    }

    curl_easy_setopt(easy, CURLOPT_URL, url.absoluteString().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutSeconds * 1000));
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    // Also refuses a length announced past the limit, and one too large for any number.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maximumBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    if (options.cancelled) {
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &stopWhenCancelled);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.cancelled));
    }

    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);

    if (sink.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return fail(
            makeError(NetworkErrorDomain, NetworkResponseTooLarge, "The response is larger than allowed"));
    if (result == CURLE_ABORTED_BY_CALLBACK)
        return fail(makeError(NetworkErrorDomain, NetworkCancelled, "The fetch was cancelled"));
    if (result != CURLE_OK) {
        const long code = result == CURLE_OPERATION_TIMEDOUT         ? NetworkTimedOut
                          : result == CURLE_COULDNT_RESOLVE_HOST     ? NetworkCannotFindHost
                          : result == CURLE_PEER_FAILED_VERIFICATION ? NetworkUnknown
                                                                     : NetworkCannotConnectToHost;
        const std::string text = *errorText ? errorText : curl_easy_strerror(result);
        if (result == CURLE_PEER_FAILED_VERIFICATION)
            return fail(makeError(TLSErrorDomain, TLSNoRootCertificate, text));
        return fail(makeError(NetworkErrorDomain, code, text));
    }
    if (status < 200 || status > 299) {
        auto e = makeError(NetworkErrorDomain, NetworkHTTPStatus,
                           "The server answered with status " + std::to_string(status));
        e.userInfo["statusCode"] = status;
        return fail(std::move(e));
    }
    return std::move(sink.bytes);
}

}  // namespace platform::net
