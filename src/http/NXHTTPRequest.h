// NXHTTPRequest: one HTTP exchange, run as an asynchronous operation. Whoever starts it gets
// control back at once; the network work happens on the one network thread of the process, and
// the reports reach the delegate, the queue object and the progress receivers on the main
// thread. The request itself follows redirects, keeps cookies, answers authentication
// challenges, inflates gzip bodies, resumes file downloads, times out stalled or crawling
// transfers and keeps to the shared bandwidth cap; platform::net only carries single messages.
// An answer is checked against what its head announced before it counts: a file download is
// written beside its destination and renamed over it only once whole, so a failed download
// leaves the user's earlier file as it was.
//
// Ownership: requests are shared objects (std::shared_ptr, made with requestWithURL). The queue
// object is retained; the delegate, the progress receivers and the main request of a HEAD request
// are not (weak references). Subclasses override makeRequestOfSameClass so that copies and HEAD
// requests keep their class.
//
// Threads: the accessors may be called on any thread. The request's own work runs on the network
// thread under its recursive `cancelledLock`; class-level state has its own locks, always taken
// after a request's lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/NXHTTPRequestDelegate.h"
#include "http/NXHTTPRequestError.h"
#include "http/NXStringEncoding.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"
#include "platform/net/Stream.h"
#include "platform/net/URL.h"

class NXDataDecompressor;
class NXHTTPRequest;

using NXHTTPRequestPtr = std::shared_ptr<NXHTTPRequest>;
using NXCredentialsPtr = std::shared_ptr<const platform::net::HTTPCredentials>;

// A field whose getter and setter exclude each other: a reader never sees half a value.
template <class T>
class NXLockedField {
public:
    NXLockedField() = default;
    explicit NXLockedField(T value) : value_(std::move(value)) {}
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    // Reads the value in place.
    template <class Reader>
    auto read(Reader&& reader) const {
        std::lock_guard lock(mutex_);
        return reader(value_);
    }
    // Changes the value in place (a growing body is not copied for every piece).
    template <class Change>
    void modify(Change&& change) {
        std::lock_guard lock(mutex_);
        change(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// A kept-alive connection as the request tracks it: which server it reaches, until when an idle
// connection may be reused, which request uses it now and the last stream opened on it.
struct NXConnectionRecord {
    long id = 0;
    std::string host;
    int port = 0;
    std::string scheme;
    std::optional<platform::Date> expires;
    std::optional<long> request;
    std::shared_ptr<platform::net::HTTPReadStream> stream;
};

// An entry of the session credential stores (server entries use url, proxy entries host/port).
struct NXSessionCredentials {
    std::shared_ptr<platform::net::HTTPAuthentication> authentication;
    NXCredentialsPtr credentials;
    platform::net::URL url;
    std::string host;
    int port = 0;
    std::string authenticationScheme;
    std::optional<std::string> authenticationRealm;
};

// A Content-Range value: "bytes first-last/total", with "*" for an unknown total, or
// "bytes */total" for none of the body.
struct NXContentRange {
    std::optional<std::uint64_t> first;
    std::optional<std::uint64_t> last;
    std::optional<std::uint64_t> total;
};

// A client identity for https: a PEM certificate and its private key.
struct NXClientCertificateIdentity {
    std::string certificateFile;
    std::string privateKeyFile;
};

// Run-loop mode names kept for the callers that set them.
inline constexpr const char* NXDefaultRunLoopMode = "kCFRunLoopDefaultMode";
inline constexpr const char* NXHTTPRequestRunLoopMode = "NXHTTPRequestRunLoopMode";

class NXHTTPRequest : public platform::ObservableObject, public std::enable_shared_from_this<NXHTTPRequest> {
public:
    // NXHTTPRequest.cpp: making requests, the settings, the shared queue and thread, the
    // default cache
    explicit NXHTTPRequest(const platform::net::URL& url);
    ~NXHTTPRequest() override;
    NXHTTPRequest(const NXHTTPRequest&) = delete;
    NXHTTPRequest& operator=(const NXHTTPRequest&) = delete;

    template <class T = NXHTTPRequest>
    static std::shared_ptr<T> requestWithURL(const platform::net::URL& url) {
        return std::make_shared<T>(url);
    }
    static NXHTTPRequestPtr requestWithURL_usingCache(const platform::net::URL& url,
                                                      const std::shared_ptr<NXHTTPCacheDelegate>& cache);
    static NXHTTPRequestPtr requestWithURL_usingCache_andCachePolicy(
        const platform::net::URL& url, const std::shared_ptr<NXHTTPCacheDelegate>& cache, int policy);
    // A new request of this object's class; subclasses override it.
    virtual NXHTTPRequestPtr makeRequestOfSameClass(const platform::net::URL& url) const;
    // A new request with the settings of this one (not its exchange state).
    NXHTTPRequestPtr copy() const;
    // A HEAD request for the same address that serves this one (reports go through this request).
    NXHTTPRequestPtr HEADRequest();

    void addRequestHeader(const std::string& name, const std::string& value);
    static double defaultTimeOutSeconds();
    static void setDefaultTimeOutSeconds(double seconds);

    // The request's settings.
    platform::net::URL url() const;
    void setURL(const platform::net::URL& url);
    platform::net::URL originalURL() const { return originalURL_.get(); }
    void setOriginalURL(platform::net::URL url) { originalURL_.set(std::move(url)); }
    platform::net::URL redirectURL() const { return redirectURL_; }
    std::shared_ptr<NXHTTPRequestDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<NXHTTPRequestDelegate>& delegate);
    std::shared_ptr<NXHTTPReceiver> queue() const;
    void setQueue(const std::shared_ptr<NXHTTPReceiver>& queue);
    std::string requestMethod() const;
    void setRequestMethod(const std::string& method);
    std::optional<platform::Data> postBody() const { return postBody_.get(); }
    void setPostBody(std::optional<platform::Data> body) { postBody_.set(std::move(body)); }
    bool shouldStreamPostDataFromDisk() const { return shouldStreamPostDataFromDisk_; }
    void setShouldStreamPostDataFromDisk(bool value) { shouldStreamPostDataFromDisk_ = value; }
    std::string postBodyFilePath() const { return postBodyFilePath_.get(); }
    void setPostBodyFilePath(std::string path) { postBodyFilePath_.set(std::move(path)); }
    std::string compressedPostBodyFilePath() const { return compressedPostBodyFilePath_; }
    bool didCreateTemporaryPostDataFile() const { return didCreateTemporaryPostDataFile_; }
    void setDidCreateTemporaryPostDataFile(bool value) { didCreateTemporaryPostDataFile_ = value; }
    std::map<std::string, std::string> requestHeaders() const { return requestHeaders_.get(); }
    void setRequestHeaders(std::map<std::string, std::string> headers) {
        requestHeaders_.set(std::move(headers));
    }
    std::vector<platform::net::HTTPCookie> requestCookies() const { return requestCookies_.get(); }
    void setRequestCookies(std::vector<platform::net::HTTPCookie> cookies) {
        requestCookies_.set(std::move(cookies));
    }
    bool useCookiePersistence() const { return useCookiePersistence_; }
    void setUseCookiePersistence(bool value) { useCookiePersistence_ = value; }
    bool useKeychainPersistence() const { return useKeychainPersistence_; }
    void setUseKeychainPersistence(bool value) { useKeychainPersistence_ = value; }
    bool useSessionPersistence() const { return useSessionPersistence_; }
    void setUseSessionPersistence(bool value) { useSessionPersistence_ = value; }
    bool allowCompressedResponse() const { return allowCompressedResponse_; }
    void setAllowCompressedResponse(bool value) { allowCompressedResponse_ = value; }
    bool shouldCompressRequestBody() const { return shouldCompressRequestBody_; }
    void setShouldCompressRequestBody(bool value) { shouldCompressRequestBody_ = value; }
    std::string downloadDestinationPath() const { return downloadDestinationPath_.get(); }
    void setDownloadDestinationPath(std::string path) { downloadDestinationPath_.set(std::move(path)); }
    std::string temporaryFileDownloadPath() const { return temporaryFileDownloadPath_.get(); }
    void setTemporaryFileDownloadPath(std::string path) { temporaryFileDownloadPath_.set(std::move(path)); }
    std::string temporaryUncompressedDataDownloadPath() const {
        return temporaryUncompressedDataDownloadPath_.get();
    }
    void setTemporaryUncompressedDataDownloadPath(std::string path) {
        temporaryUncompressedDataDownloadPath_.set(std::move(path));
    }
    bool complete() const { return complete_; }
    void setComplete(bool value) { complete_ = value; }
    NXErrorPtr error() const { return error_.get(); }
    void setError(NXErrorPtr error) { error_.set(std::move(error)); }
    std::string username() const { return username_.get(); }
    void setUsername(std::string value) { username_.set(std::move(value)); }
    std::string password() const { return password_.get(); }
    void setPassword(std::string value) { password_.set(std::move(value)); }
    std::string userAgent() const { return userAgent_.get(); }
    void setUserAgent(std::string value) { userAgent_.set(std::move(value)); }
    std::string domain() const { return domain_.get(); }
    void setDomain(std::string value) { domain_.set(std::move(value)); }
    std::string proxyUsername() const { return proxyUsername_.get(); }
    void setProxyUsername(std::string value) { proxyUsername_.set(std::move(value)); }
    std::string proxyPassword() const { return proxyPassword_.get(); }
    void setProxyPassword(std::string value) { proxyPassword_.set(std::move(value)); }
    std::string proxyDomain() const { return proxyDomain_.get(); }
    void setProxyDomain(std::string value) { proxyDomain_.set(std::move(value)); }
    std::shared_ptr<NXHTTPProgressDelegate> uploadProgressDelegate() const;
    void setUploadProgressDelegate(const std::shared_ptr<NXHTTPProgressDelegate>& receiver);
    std::shared_ptr<NXHTTPProgressDelegate> downloadProgressDelegate() const;
    void setDownloadProgressDelegate(const std::shared_ptr<NXHTTPProgressDelegate>& receiver);
    std::optional<platform::Data> rawResponseData() const { return rawResponseData_.get(); }
    NXCredentialsPtr requestCredentials() const { return requestCredentials_.get(); }
    void setRequestCredentials(NXCredentialsPtr value) { requestCredentials_.set(std::move(value)); }
    int authenticationRetryCount() const { return authenticationRetryCount_; }
    std::string authenticationScheme() const { return authenticationScheme_.get(); }
    void setAuthenticationScheme(std::string value) { authenticationScheme_.set(std::move(value)); }
    std::string authenticationRealm() const { return authenticationRealm_.get(); }
    void setAuthenticationRealm(std::string value) { authenticationRealm_.set(std::move(value)); }
    bool shouldPresentAuthenticationDialog() const { return shouldPresentAuthenticationDialog_; }
    void setShouldPresentAuthenticationDialog(bool value) { shouldPresentAuthenticationDialog_ = value; }
    bool shouldPresentProxyAuthenticationDialog() const { return shouldPresentProxyAuthenticationDialog_; }
    void setShouldPresentProxyAuthenticationDialog(bool value) {
        shouldPresentProxyAuthenticationDialog_ = value;
    }
    NXCredentialsPtr proxyCredentials() const { return proxyCredentials_.get(); }
    void setProxyCredentials(NXCredentialsPtr value) { proxyCredentials_.set(std::move(value)); }
    int proxyAuthenticationRetryCount() const { return proxyAuthenticationRetryCount_; }
    std::string proxyAuthenticationScheme() const { return proxyAuthenticationScheme_.get(); }
    void setProxyAuthenticationScheme(std::string value) { proxyAuthenticationScheme_.set(std::move(value)); }
    std::string proxyAuthenticationRealm() const { return proxyAuthenticationRealm_.get(); }
    void setProxyAuthenticationRealm(std::string value) { proxyAuthenticationRealm_.set(std::move(value)); }
    int responseStatusCode() const { return responseStatusCode_; }
    std::string responseStatusMessage() const { return responseStatusMessage_.get(); }
    std::optional<platform::net::HTTPHeaderDictionary> responseHeaders() const {
        return responseHeaders_.get();
    }
    std::vector<platform::net::HTTPCookie> responseCookies() const { return responseCookies_.get(); }
    std::uint64_t contentLength() const { return contentLength_; }
    std::uint64_t partialDownloadSize() const { return partialDownloadSize_; }
    void setPartialDownloadSize(std::uint64_t value) { partialDownloadSize_ = value; }
    std::uint64_t postLength() const { return postLength_; }
    std::uint64_t totalBytesRead() const { return totalBytesRead_; }
    std::uint64_t totalBytesSent() const { return totalBytesSent_; }
    NXSelector didStartSelector() const { return didStartSelector_.get(); }
    void setDidStartSelector(NXSelector selector) { didStartSelector_.set(std::move(selector)); }
    NXSelector didReceiveResponseHeadersSelector() const { return didReceiveResponseHeadersSelector_.get(); }
    void setDidReceiveResponseHeadersSelector(NXSelector s) {
        didReceiveResponseHeadersSelector_.set(std::move(s));
    }
    NXSelector willRedirectSelector() const { return willRedirectSelector_.get(); }
    void setWillRedirectSelector(NXSelector selector) { willRedirectSelector_.set(std::move(selector)); }
    NXSelector didFinishSelector() const { return didFinishSelector_.get(); }
    void setDidFinishSelector(NXSelector selector) { didFinishSelector_.set(std::move(selector)); }
    NXSelector didFailSelector() const { return didFailSelector_.get(); }
    void setDidFailSelector(NXSelector selector) { didFailSelector_.set(std::move(selector)); }
    NXSelector didReceiveDataSelector() const { return didReceiveDataSelector_.get(); }
    void setDidReceiveDataSelector(NXSelector selector) { didReceiveDataSelector_.set(std::move(selector)); }
    double timeOutSeconds() const { return timeOutSeconds_; }
    void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
    // Once the answer has begun, each span of timeOutSeconds must bring at least this many bytes
    // a second, or the request times out: a server trickling a byte now and then is not alive.
    // 0 leaves only the time-out for a silent connection.
    double minimumBytesPerSecond() const { return minimumBytesPerSecond_; }
    void setMinimumBytesPerSecond(double bytes) { minimumBytesPerSecond_ = bytes; }
    // The most body bytes kept in memory (after inflating), and the most a compressed body may
    // inflate to, in memory or in a file; a larger answer fails the request. 0: no limit.
    std::uint64_t maximumResponseBytesInMemory() const { return maximumResponseBytesInMemory_; }
    void setMaximumResponseBytesInMemory(std::uint64_t bytes) { maximumResponseBytesInMemory_ = bytes; }
    std::uint64_t maximumInflatedResponseBytes() const { return maximumInflatedResponseBytes_; }
    void setMaximumInflatedResponseBytes(std::uint64_t bytes) { maximumInflatedResponseBytes_ = bytes; }
    bool shouldResetUploadProgress() const { return shouldResetUploadProgress_; }
    void setShouldResetUploadProgress(bool value) { shouldResetUploadProgress_ = value; }
    bool shouldResetDownloadProgress() const { return shouldResetDownloadProgress_; }
    void setShouldResetDownloadProgress(bool value) { shouldResetDownloadProgress_ = value; }
    NXHTTPRequestPtr mainRequest() const { return mainRequest_.lock(); }
    void setMainRequest(const NXHTTPRequestPtr& request) { mainRequest_ = request; }
    bool showAccurateProgress() const { return showAccurateProgress_; }
    void setShowAccurateProgress(bool value) { showAccurateProgress_ = value; }
    std::uint64_t uploadBufferSize() const { return uploadBufferSize_; }
    NXStringEncoding defaultResponseEncoding() const { return defaultResponseEncoding_; }
    void setDefaultResponseEncoding(NXStringEncoding encoding) { defaultResponseEncoding_ = encoding; }
    NXStringEncoding responseEncoding() const { return responseEncoding_; }
    bool allowResumeForFileDownloads() const { return allowResumeForFileDownloads_; }
    void setAllowResumeForFileDownloads(bool value) { allowResumeForFileDownloads_ = value; }
    platform::Dictionary userInfo() const { return userInfo_.get(); }
    void setUserInfo(platform::Dictionary info) { userInfo_.set(std::move(info)); }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool useHTTPVersionOne() const { return useHTTPVersionOne_; }
    void setUseHTTPVersionOne(bool value) { useHTTPVersionOne_ = value; }
    bool shouldRedirect() const { return shouldRedirect_; }
    void setShouldRedirect(bool value) { shouldRedirect_ = value; }
    bool needsRedirect() const { return needsRedirect_; }
    int redirectCount() const { return redirectCount_; }
    bool validatesSecureCertificate() const { return validatesSecureCertificate_; }
    void setValidatesSecureCertificate(bool value) { validatesSecureCertificate_ = value; }
    void setClientCertificateIdentity(std::optional<NXClientCertificateIdentity> identity);
    std::vector<std::string> clientCertificates() const { return clientCertificates_.get(); }
    void setClientCertificates(std::vector<std::string> files) { clientCertificates_.set(std::move(files)); }
    std::string proxyHost() const { return proxyHost_.get(); }
    void setProxyHost(std::string host) { proxyHost_.set(std::move(host)); }
    int proxyPort() const { return proxyPort_; }
    void setProxyPort(int port) { proxyPort_ = port; }
    std::string proxyType() const { return proxyType_.get(); }
    void setProxyType(std::string type) { proxyType_.set(std::move(type)); }
    platform::net::URL PACurl() const { return PACurl_.get(); }
    void setPACurl(platform::net::URL url) { PACurl_.set(std::move(url)); }
    int authenticationNeeded() const { return authenticationNeeded_; }
    bool shouldPresentCredentialsBeforeChallenge() const { return shouldPresentCredentialsBeforeChallenge_; }
    void setShouldPresentCredentialsBeforeChallenge(bool value) {
        shouldPresentCredentialsBeforeChallenge_ = value;
    }
    bool inProgress() const { return inProgress_; }
    bool readStreamIsScheduled() const { return readStreamIsScheduled_; }
    int numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
    void setNumberOfTimesToRetryOnTimeout(int count) { numberOfTimesToRetryOnTimeout_ = count; }
    int retryCount() const { return retryCount_; }
    bool shouldAttemptPersistentConnection() const { return shouldAttemptPersistentConnection_; }
    void setShouldAttemptPersistentConnection(bool value) { shouldAttemptPersistentConnection_ = value; }
    double persistentConnectionTimeoutSeconds() const { return persistentConnectionTimeoutSeconds_; }
    void setPersistentConnectionTimeoutSeconds(double seconds) {
        persistentConnectionTimeoutSeconds_ = seconds;
    }
    bool connectionCanBeReused() const { return connectionCanBeReused_; }
    bool shouldUseRFC2616RedirectBehaviour() const { return shouldUseRFC2616RedirectBehaviour_; }
    void setShouldUseRFC2616RedirectBehaviour(bool value) { shouldUseRFC2616RedirectBehaviour_ = value; }
    bool downloadComplete() const { return downloadComplete_; }
    std::optional<long> requestID() const { return requestID_.get(); }
    std::string runLoopMode() const { return runLoopMode_; }
    void setRunLoopMode(std::string mode) { runLoopMode_ = std::move(mode); }
    std::shared_ptr<NXHTTPCacheDelegate> downloadCache() const { return downloadCache_.lock(); }
    void setDownloadCache(const std::shared_ptr<NXHTTPCacheDelegate>& cache) { downloadCache_ = cache; }
    int cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(int policy) { cachePolicy_ = policy; }
    int cacheStoragePolicy() const { return cacheStoragePolicy_; }
    void setCacheStoragePolicy(int policy) { cacheStoragePolicy_ = policy; }
    bool didUseCachedResponse() const { return didUseCachedResponse_; }
    double secondsToCache() const { return secondsToCache_; }
    void setSecondsToCache(double seconds) { secondsToCache_ = seconds; }
    bool shouldWaitToInflateCompressedResponses() const { return shouldWaitToInflateCompressedResponses_; }
    void setShouldWaitToInflateCompressedResponses(bool value) {
        shouldWaitToInflateCompressedResponses_ = value;
    }
    bool isPACFileRequest() const { return isPACFileRequest_; }
    void setIsPACFileRequest(bool value) { isPACFileRequest_ = value; }
    bool isSynchronous() const { return isSynchronous_; }
    void setSynchronous(bool value) { isSynchronous_ = value; }
    // The "id" of the connection record in use; nullopt without one.
    std::optional<long> connectionID() const;
    bool isCancelled() const;

    static platform::OperationQueue& sharedQueue();
    // The default download cache (class-level).
    static std::shared_ptr<NXHTTPCacheDelegate> defaultCache();
    static void setDefaultCache(const std::shared_ptr<NXHTTPCacheDelegate>& cache);
    // The network thread's run loop, made on first use.
    static platform::RunLoop& threadForRequest(const NXHTTPRequestPtr& request);

    // NXHTTPRequest+Start.cpp: running the operation
    bool isConcurrent() const { return true; }
    bool isExecuting() const { return inProgress_; }
    bool isFinished() const { return finished_; }
    // Sets inProgress and hands `main` to the network thread.
    void start();
    // Runs the request on the class-level shared queue (at most 4 at a time).
    void startAsynchronous();
    // Runs the request on the calling thread's run loop and returns when it has ended.
    void startSynchronous();
    // Blocks until the request is finished (failed, cancelled or done).
    void waitUntilFinished();
    void main();
    // The default user agent (class-level).
    static std::optional<std::string> defaultUserAgentString();
    static void setDefaultUserAgentString(std::optional<std::string> agent);

    // NXHTTPRequest+Status.cpp: cancelling
    void cancel();
    void clearDelegatesAndCancel();

    // NXHTTPRequest+Body.cpp: the response body
    // The body (inflated when it came compressed and was kept so); nullopt without one.
    std::optional<platform::Data> responseData() const;
    std::optional<std::string> responseString() const;
    bool isResponseCompressed() const;
    // Removes a file when it exists; a missing file counts as removed.
    static bool removeFileAtPath_error(const std::string& path, NXErrorPtr* error);

    // NXHTTPRequest+Response.cpp: the response head, redirects and the session cookies
    // Splits a Content-Type value into the media type and the encoding of its charset parameter.
    static void parseMimeType_andResponseEncoding_fromContentType(
        std::string* mimeType, std::optional<NXStringEncoding>* encoding,
        const std::optional<std::string>& contentType);
    // NXHTTPRequest+Framing.cpp: reading what a head says about its body
    // A Content-Length value: a decimal number (repeated equal values allowed); nullopt for
    // anything else, a number too large for 64 bits included.
    static std::optional<std::uint64_t> parseContentLength(const std::string& text);
    static std::optional<NXContentRange> parseContentRange(const std::string& text);

    // The delegate's answer to a redirect question: follow this address.
    void redirectToURL(const platform::net::URL& url);
    // The session cookies (class-level), and cache dates.
    static std::vector<platform::net::HTTPCookie> sessionCookies();
    static void setSessionCookies(std::optional<std::vector<platform::net::HTTPCookie>> cookies);
    static void addSessionCookie(const platform::net::HTTPCookie& cookie);
    static void clearSession();
    static std::optional<platform::Date> dateFromRFC1123String(const std::string& text);
    static std::optional<platform::Date> expiryDateForRequest_maxAge(const NXHTTPRequestPtr& request,
                                                                     double maxAge);

    // NXHTTPRequest+Upload.cpp: the request body
    void setupPostBody();
    void appendPostData(const platform::Data& data);
    void appendPostDataFromFile(const std::string& path);
    void buildPostBody();
    static std::optional<std::string> mimeTypeForFileAtPath(const std::string& path);

    // NXHTTPRequest+Authentication.cpp: authentication and the credential stores
    void addBasicAuthenticationHeaderWithUsername_andPassword(const std::string& username,
                                                              const std::string& password);
    // Called by a delegate that was asked for credentials.
    void retryUsingSuppliedCredentials();
    void cancelAuthentication();
    static std::string base64forData(const platform::Data& data);
    static std::vector<NXSessionCredentials> sessionCredentialsStore();
    static std::vector<NXSessionCredentials> sessionProxyCredentialsStore();
    static void storeAuthenticationCredentialsInSessionStore(const NXSessionCredentials& entry);
    static void storeProxyAuthenticationCredentialsInSessionStore(const NXSessionCredentials& entry);
    static void removeAuthenticationCredentialsFromSessionStore(const NXCredentialsPtr& credentials);
    static void removeProxyAuthenticationCredentialsFromSessionStore(const NXCredentialsPtr& credentials);
    static void saveCredentials_forHost_port_protocol_realm(const platform::net::URLCredential& credential,
                                                            const std::string& host, int port,
                                                            const std::string& protocol,
                                                            const std::string& realm);
    static void saveCredentials_forProxy_port_realm(const platform::net::URLCredential& credential,
                                                    const std::string& host, int port,
                                                    const std::string& realm);
    static std::optional<platform::net::URLCredential> savedCredentialsForHost_port_protocol_realm(
        const std::string& host, int port, const std::string& protocol, const std::string& realm);
    static std::optional<platform::net::URLCredential> savedCredentialsForProxy_port_protocol_realm(
        const std::string& host, int port, const std::string& protocol, const std::string& realm);
    static void removeCredentialsForHost_port_protocol_realm(const std::string& host, int port,
                                                             const std::string& protocol,
                                                             const std::string& realm);
    static void removeCredentialsForProxy_port_realm(const std::string& host, int port,
                                                     const std::string& realm);

    // NXHTTPRequest+Progress.cpp: progress and the bandwidth cap
    // Class-level.
    static void setMaxBandwidthPerSecond(std::uint32_t bytes);
    static std::uint32_t maxBandwidthPerSecond();
    static bool isBandwidthThrottled();
    static void incrementBandwidthUsedInLastSecond(std::uint32_t bytes);
    static std::uint32_t averageBandwidthUsedPerSecond();
    static std::uint32_t maxUploadReadLength();
    static bool isNetworkInUse();
    static void setShouldUpdateNetworkActivityIndicator(bool value);
    static void showNetworkActivityIndicator() {}
    static void hideNetworkActivityIndicator() {}
    static void hideNetworkActivityIndicatorAfterDelay();
    static void hideNetworkActivityIndicatorIfNeeeded();
    // Stops or resumes reading this request's stream according to the cap (network thread).
    void performThrottling();

protected:
    // NXHTTPRequest+Start.cpp: building the message and opening its stream (network thread)
    void buildRequestHeaders();
    void applyCookieHeader();
    void updatePartialDownloadSize();
    void startRequest();
    void scheduleReadStream();
    void unscheduleReadStream();
    void destroyReadStream();
    static void expirePersistentConnections();

    // NXHTTPRequest+Status.cpp: the status check, cancelling and ending
    void setStatusTimer(platform::TimerId timer);
    void updateStatus();
    void checkRequestStatus();
    bool shouldTimeOut();
    void cancelOnRequestThread();
    void cancelLoad();
    void failWithError(const NXErrorPtr& error);
    void requestFinished();
    void markAsFinished();
    void requestStarted();
    void requestReceivedResponseHeaders(const platform::net::HTTPHeaderDictionary& headers);
    void requestRedirected();
    void requestWillRedirectToURL(const platform::net::URL& url);
    void reportFinished();
    void reportFailure();

    // NXHTTPRequest+Response.cpp: the response head and redirects
    void readResponseHeaders();
    void parseStringEncodingFromHeaders();
    bool willRedirect();
    bool willAskDelegateToConfirmRedirect();
    void performRedirect();
    // Before a redirect to another server: its cookies, credentials and own user name stay here.
    void forgetCredentialsOfThisOrigin();

    // NXHTTPRequest+Body.cpp: the body as it arrives, and the exchange's end
    void handleNetworkEvent(platform::net::StreamEvent event);
    void handleBytesAvailable();
    void handleStreamComplete();
    void handleStreamError();
    bool retryUsingNewConnection();
    bool removeTemporaryDownloadFile();
    bool removeTemporaryUncompressedDownloadFile();
    bool removeTemporaryUploadFile();
    bool removeTemporaryCompressedUploadFile();
    void passOnReceivedData(const platform::Data& data);
    void useDataFromCache();

    // NXHTTPRequest+Progress.cpp
    void updateProgressIndicators();
    void updateDownloadProgress();
    void updateUploadProgress();
    void incrementDownloadSizeBy(std::int64_t bytes);
    void incrementUploadSizeBy(std::int64_t bytes);
    void removeUploadProgressSoFar();
    static void measureBandwidthUsage();
    static void recordBandwidthUsage();

    // NXHTTPRequest+Authentication.cpp
    void applyAuthorizationHeader();
    void attemptToApplyCredentialsAndResume();
    void attemptToApplyProxyCredentialsAndResume();
    bool applyCredentials(const NXCredentialsPtr& credentials);
    bool applyProxyCredentials(const NXCredentialsPtr& credentials);
    NXCredentialsPtr findCredentials();
    NXCredentialsPtr findProxyCredentials();
    std::optional<NXSessionCredentials> findSessionAuthenticationCredentials();
    std::optional<NXSessionCredentials> findSessionProxyAuthenticationCredentials();
    bool willAskDelegateForCredentials();
    bool willAskDelegateForProxyCredentials();
    void askDelegateForCredentials();
    void askDelegateForProxyCredentials();
    bool showAuthenticationDialog() { return false; }
    bool showProxyAuthenticationDialog() { return false; }
    void failAuthentication();
    void saveCredentialsToKeychain(const NXCredentialsPtr& credentials);
    void saveProxyCredentialsToKeychain(const NXCredentialsPtr& credentials);

    // NXHTTPRequest+Proxy.cpp: choosing the proxy, proxy scripts
    bool configureProxies();
    void fetchPACFile();
    void handlePACStreamEvent(platform::net::StreamEvent event);
    void timeOutPACRead();
    void runPACScript(const std::optional<std::string>& script);
    void finishedDownloadingPACFile(const NXHTTPRequestPtr& scriptRequest);

private:
    friend class NXHTTPInputStream;
    friend class NXHTTPRequestScriptReceiver;

    // NXHTTPRequest.cpp
    // The settings a copy and a HEAD request both take over from this request.
    void copyConnectionSettingsTo(NXHTTPRequest& made) const;
    void performOnNetworkThread(std::function<void(NXHTTPRequest&)> work);
    // Runs the work on the main thread: at once when called there, else queued.
    static void performOnMainThread(std::function<void()> work);
    void failWithCode(long code, const std::string& description, const platform::Error* underlying = nullptr);
    std::shared_ptr<NXHTTPReceiver> delegateReceiver() const;
    std::shared_ptr<NXHTTPReceiver> uploadProgressReceiver() const;
    std::shared_ptr<NXHTTPReceiver> downloadProgressReceiver() const;

    // NXHTTPRequest+Start.cpp
    // The phases of startRequest, in the order it runs them.
    void resetExchangeState();
    // False (the request failed) when no stream could be made for the message.
    bool createReadStream();
    void applySSLSettings(const std::string& scheme);
    void applyProxySetting(const std::string& scheme);
    // Takes a kept-alive connection to the same server, or records a new one; the stream last
    // opened on a reused connection, which is closed once the new one is open.
    std::shared_ptr<platform::net::HTTPReadStream> attachToPersistentConnection();
    // False (the request failed) when the stream did not open.
    bool openReadStream(const std::shared_ptr<platform::net::HTTPReadStream>& replacedStream);
    void resetProgressIndicators();
    void startStatusTimer();

    // NXHTTPRequest+Status.cpp
    void sendToDelegateAndQueue(const NXSelector& delegateSelector, const NXSelector& queueSelector,
                                const std::function<void(NXHTTPRequestDelegate&, const NXSelector&)>& call);

    // NXHTTPRequest+Framing.cpp
    // Reads Content-Length and, for a part, Content-Range; the error refusing the answer, or null.
    NXErrorPtr readAnnouncedBodyLength(const platform::net::HTTPHeaderDictionary& headers);
    // Once a deciding body has ended: the error when it is not what the head announced or its
    // compressed stream stopped early. A compressed body kept in memory is inflated here.
    NXErrorPtr checkReceivedBody();
    // The time-out of a transfer that moves, but too slowly to be alive; null while it keeps up.
    NXErrorPtr slowTransferError();

    // NXHTTPRequest+Progress.cpp
    // Delivers a progress operation to the receiver `target` answers on the main thread, asking
    // `target` again there; a receiver cleared meanwhile gets nothing.
    void deliverProgress(const NXSelector& selector, std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                         std::function<void(NXHTTPProgressDelegate&)> call);
    // The same operation for the queue first, then for the receiver `target` answers.
    void deliverProgressToQueueAnd(const NXSelector& selector,
                                   std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                                   const std::function<void(NXHTTPProgressDelegate&)>& call);
    void updateProgressIndicator(std::function<std::shared_ptr<NXHTTPReceiver>()> target,
                                 std::uint64_t progress, std::uint64_t total);

    // NXHTTPRequest+Body.cpp
    // Opens the temporary file(s) of a file download for the answer's body; the error that stops
    // the download, or null.
    NXErrorPtr openDownloadFiles();
    // Where a resumed download's answer goes: appended (*append), or the file starts over.
    NXErrorPtr placeResumedBody(const std::string& temporary, bool* append);
    bool writeDownloadChunk(const std::uint8_t* bytes, std::size_t length,
                            const std::optional<platform::Data>& inflated);
    void finishDownloadFiles(NXErrorPtr* fileError);
    // A new empty file beside the download's destination (else in the temporary folder), so the
    // finished file can be renamed over the destination in one step.
    std::string makeDownloadWorkFile(const std::string& purpose) const;
    // Renames the finished file over the destination: the destination is either the user's old
    // file or the whole new one, never a part.
    NXErrorPtr placeFinishedFile(const std::string& finished);
    // After a body that broke its head's promises: this answer's bytes leave the temporary file.
    void discardAnswerFromDownloadFiles();
    // Ends the request over an answer it refuses; the destination is not touched.
    void refuseResponse(const NXErrorPtr& error);

    // NXHTTPRequest+Authentication.cpp
    // The members and steps that differ between answering a server's challenge and a proxy's.
    struct AuthenticationSide;
    static const AuthenticationSide& serverSide();
    static const AuthenticationSide& proxySide();
    void answerChallenge(const AuthenticationSide& side);
    bool applyCredentialsFor(const AuthenticationSide& side, const NXCredentialsPtr& credentials);
    bool willAskDelegate(const AuthenticationSide& side);
    void askDelegate(const AuthenticationSide& side);

    // Fields, in the order of the request's description. Who owns them: an NXLockedField locks
    // itself and an atomic may be used on any thread; a field marked "cancelledLock_" is guarded by
    // that lock on every thread; every other field is the owner's until the request starts, and
    // from then on is changed only on the request's thread (the network thread, or the caller's
    // for a synchronous request) under cancelledLock_.
    std::recursive_mutex cancelledLock_;
    platform::net::URL url_;  // cancelledLock_
    NXLockedField<platform::net::URL> originalURL_;
    platform::net::URL redirectURL_;
    std::weak_ptr<NXHTTPRequestDelegate> delegate_;  // cancelledLock_
    std::shared_ptr<NXHTTPReceiver> queue_;          // cancelledLock_
    std::string requestMethod_ = "GET";              // cancelledLock_
    NXLockedField<std::optional<platform::Data>> postBody_;
    std::optional<platform::Data> compressedPostBody_;
    bool shouldStreamPostDataFromDisk_ = false;
    NXLockedField<std::string> postBodyFilePath_;
    std::string compressedPostBodyFilePath_;
    bool didCreateTemporaryPostDataFile_ = false;
    std::shared_ptr<platform::net::OutputStream> postBodyWriteStream_;
    std::shared_ptr<platform::net::InputStream> postBodyReadStream_;
    NXLockedField<std::map<std::string, std::string>> requestHeaders_;
    bool haveBuiltRequestHeaders_ = false;
    NXLockedField<std::optional<platform::net::HTTPHeaderDictionary>> responseHeaders_;
    NXLockedField<std::vector<platform::net::HTTPCookie>> requestCookies_;
    NXLockedField<std::vector<platform::net::HTTPCookie>> responseCookies_;
    bool useCookiePersistence_ = true;
    bool useKeychainPersistence_ = false;
    bool useSessionPersistence_ = true;
    bool allowCompressedResponse_ = true;
    bool shouldCompressRequestBody_ = false;
    NXLockedField<std::string> downloadDestinationPath_;
    NXLockedField<std::string> temporaryFileDownloadPath_;
    NXLockedField<std::string> temporaryUncompressedDataDownloadPath_;
    std::shared_ptr<platform::net::OutputStream> fileDownloadOutputStream_;
    std::shared_ptr<platform::net::OutputStream> inflatedFileDownloadOutputStream_;
    bool wroteDownloadFile_ = false;  // this request has written its temporary file
    std::atomic<bool> complete_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    NXLockedField<NXErrorPtr> error_;
    NXLockedField<std::string> username_;
    NXLockedField<std::string> password_;
    NXLockedField<std::string> userAgent_;
    NXLockedField<std::string> domain_;
    NXLockedField<std::string> proxyUsername_;
    NXLockedField<std::string> proxyPassword_;
    NXLockedField<std::string> proxyDomain_;
    std::weak_ptr<NXHTTPProgressDelegate> uploadProgressDelegate_;    // cancelledLock_
    std::weak_ptr<NXHTTPProgressDelegate> downloadProgressDelegate_;  // cancelledLock_
    NXLockedField<std::optional<platform::Data>> rawResponseData_;
    std::shared_ptr<platform::net::HTTPMessage> request_;
    std::shared_ptr<platform::net::HTTPReadStream> readStream_;
    std::shared_ptr<platform::net::HTTPAuthentication> requestAuthentication_;
    NXLockedField<NXCredentialsPtr> requestCredentials_;
    int authenticationRetryCount_ = 0;
    NXLockedField<std::string> authenticationScheme_;
    NXLockedField<std::string> authenticationRealm_;
    bool shouldPresentAuthenticationDialog_ = false;
    bool shouldPresentProxyAuthenticationDialog_ = true;
    std::shared_ptr<platform::net::HTTPAuthentication> proxyAuthentication_;
    NXLockedField<NXCredentialsPtr> proxyCredentials_;
    int proxyAuthenticationRetryCount_ = 0;
    NXLockedField<std::string> proxyAuthenticationScheme_;
    NXLockedField<std::string> proxyAuthenticationRealm_;
    std::atomic<int> responseStatusCode_{0};
    NXLockedField<std::string> responseStatusMessage_;
    std::atomic<std::uint64_t> contentLength_{0};
    std::atomic<std::uint64_t> partialDownloadSize_{0};
    std::atomic<std::uint64_t> postLength_{0};
    std::atomic<std::uint64_t> totalBytesRead_{0};
    std::atomic<std::uint64_t> totalBytesSent_{0};
    std::uint64_t lastBytesRead_ = 0;
    std::uint64_t lastBytesSent_ = 0;
    NXLockedField<NXSelector> didStartSelector_{"requestStarted:"};
    NXLockedField<NXSelector> didReceiveResponseHeadersSelector_{"request:didReceiveResponseHeaders:"};
    NXLockedField<NXSelector> willRedirectSelector_{"request:willRedirectToURL:"};
    NXLockedField<NXSelector> didFinishSelector_{"requestFinished:"};
    NXLockedField<NXSelector> didFailSelector_{"requestFailed:"};
    NXLockedField<NXSelector> didReceiveDataSelector_{"request:didReceiveData:"};
    std::optional<platform::Date> lastActivityTime_;
    double timeOutSeconds_ = 10.0;
    double minimumBytesPerSecond_ = 128;
    std::uint64_t maximumResponseBytesInMemory_ = 64u << 20;
    std::uint64_t maximumInflatedResponseBytes_ = 1ull << 30;
    // The span the progress rate is measured over: when it began and the bytes moved by then.
    std::optional<platform::Date> progressSpanStart_;
    std::uint64_t progressSpanStartBytes_ = 0;
    // What the answer's head promised about its body, checked when the body has ended.
    std::optional<std::uint64_t> announcedBodyLength_;
    std::optional<std::uint64_t> announcedRangeLength_;
    // A compressed body kept whole in memory, inflated and checked when it ended.
    NXLockedField<std::optional<platform::Data>> inflatedResponseData_;
    bool shouldResetUploadProgress_ = true;
    bool shouldResetDownloadProgress_ = true;
    std::weak_ptr<NXHTTPRequest> mainRequest_;
    bool showAccurateProgress_ = true;
    bool updatedProgress_ = false;
    bool haveBuiltPostBody_ = false;
    std::uint64_t uploadBufferSize_ = 0;
    NXStringEncoding defaultResponseEncoding_ = NXISOLatin1StringEncoding;
    NXStringEncoding responseEncoding_ = 0;
    bool allowResumeForFileDownloads_ = false;
    NXLockedField<platform::Dictionary> userInfo_;
    int tag_ = 0;
    bool useHTTPVersionOne_ = false;
    bool shouldRedirect_ = true;
    bool needsRedirect_ = false;
    int redirectCount_ = 0;
    bool validatesSecureCertificate_ = true;
    std::optional<NXClientCertificateIdentity> clientCertificateIdentity_;
    NXLockedField<std::vector<std::string>> clientCertificates_;
    NXLockedField<std::string> proxyHost_;
    int proxyPort_ = 0;
    NXLockedField<std::string> proxyType_;
    NXLockedField<platform::net::URL> PACurl_;
    std::atomic<int> authenticationNeeded_{0};
    bool shouldPresentCredentialsBeforeChallenge_ = true;
    std::atomic<bool> inProgress_{false};
    bool readStreamIsScheduled_ = false;
    int numberOfTimesToRetryOnTimeout_ = 0;
    int retryCount_ = 0;
    bool willRetryRequest_ = false;
    bool shouldAttemptPersistentConnection_ = true;
    double persistentConnectionTimeoutSeconds_ = 60.0;
    bool connectionCanBeReused_ = false;
    std::shared_ptr<NXConnectionRecord> connectionInfo_;
    bool shouldUseRFC2616RedirectBehaviour_ = false;
    bool downloadComplete_ = false;
    NXLockedField<std::optional<long>> requestID_;
    std::string runLoopMode_ = NXDefaultRunLoopMode;
    platform::TimerId statusTimer_ = 0;
    std::optional<platform::RunLoop> statusTimerLoop_;
    // The loop of the thread that runs this request's work (the network thread, or the caller's
    // thread for a synchronous request).
    NXLockedField<std::optional<platform::RunLoop>> requestThreadLoop_;
    std::weak_ptr<NXHTTPCacheDelegate> downloadCache_;
    int cachePolicy_ = 0;
    int cacheStoragePolicy_ = 0;
    bool didUseCachedResponse_ = false;
    double secondsToCache_ = 0;
    NXLockedField<std::shared_ptr<NXDataDecompressor>> dataDecompressor_;
    bool shouldWaitToInflateCompressedResponses_ = true;
    bool isPACFileRequest_ = false;
    NXHTTPRequestPtr PACFileRequest_;
    std::shared_ptr<NXHTTPRequestDelegate> PACFileRequestReceiver_;
    std::shared_ptr<platform::net::InputStream> PACFileReadStream_;
    std::optional<platform::Data> PACFileData_;
    platform::TimerId PACReadTimer_ = 0;
    bool isSynchronous_ = false;

    // Wakes waitUntilFinished, on any thread, once finished_ is set.
    std::mutex finishedMutex_;
    std::condition_variable finishedCondition_;
};
