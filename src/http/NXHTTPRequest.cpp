/*
 * Makes and copies requests, guards the settings that several threads use, and moves work to the
 * thread it belongs on. A new request takes its time-out and cache from state shared by the whole
 * process; copy() and HEADRequest() then carry over one common set of connection settings. Work
 * for a request goes to the run loop recorded for it, or else to the single network thread, which
 * starts on first need. A request's own state is read and changed under its recursive lock, while
 * shared state has separate locks.
 */
#include "http/NXHTTPRequest.h"

#include <future>
#include <thread>

#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequestState.h"

// These errors have fixed texts, so one object of each kind, made here, can serve every request.
// The reserve only sets room aside; the tracker still starts empty.
NXHTTPRequestState::NXHTTPRequestState() {
    bandwidthUsageTracker.reserve(5);
    requestTimedOutError = NXHTTPRequestMakeError(NXRequestTimedOutErrorType, "The request timed out");
    authenticationError = NXHTTPRequestMakeError(NXAuthenticationErrorType, "Authentication needed");
    requestCancelledError = NXHTTPRequestMakeError(NXRequestCancelledErrorType, "The request was cancelled");
    unableToCreateRequestError =
        NXHTTPRequestMakeError(NXUnableToCreateRequestErrorType, "Unable to create request (bad url?)");
    tooMuchRedirectionError = NXHTTPRequestMakeError(
        NXTooMuchRedirectionErrorType, "The request failed because it redirected too many times");
}

// The first call creates the state, safely from any thread. Being a heap object behind a static
// pointer, it gets no destructor call at exit, when the detached network thread may still be
// running.
NXHTTPRequestState& NXHTTPRequestClassState() {
    static NXHTTPRequestState* state = new NXHTTPRequestState();  // lives until the process ends
    return *state;
}

// Tells a missing header (nullopt) from one that is present with an empty value.
std::optional<std::string> NXResponseHeaderValue(const platform::net::HTTPHeaderDictionary& headers,
                                                 const char* name) {
    auto it = headers.find(name);
    if (it == headers.end()) return std::nullopt;
    return it->second;
}

// Takes the optional that responseHeaders() returns, so callers need no check of their own before
// a response head has arrived.
std::optional<std::string> NXResponseHeaderValue(
    const std::optional<platform::net::HTTPHeaderDictionary>& headers, const char* name) {
    if (!headers) return std::nullopt;
    return NXResponseHeaderValue(*headers, name);
}

// ---- Making requests ----

NXHTTPRequest::NXHTTPRequest(const platform::net::URL& url) {
    auto& state = NXHTTPRequestClassState();
    // Read once here: changing the default later affects only requests made after that.
    timeOutSeconds_ = state.defaultTimeOutSeconds.load();
    setURL(url);
    // The field is a weak reference, so a request does not keep its cache alive. Once
    // setDefaultCache replaces the default and nobody else holds the old one, downloadCache()
    // gives null.
    downloadCache_ = defaultCache();
}

// No shared owner is left at this point, so shared_from_this() would throw. Whatever cancelLoad
// and setStatusTimer do when called from here must not need it, which rules out
// performOnNetworkThread.
NXHTTPRequest::~NXHTTPRequest() {
    authenticationNeeded_ = 0;
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
    request_.reset();
    clientCertificateIdentity_.reset();
    cancelLoad();
    setStatusTimer(0);
}

NXHTTPRequestPtr NXHTTPRequest::requestWithURL_usingCache(const platform::net::URL& url,
                                                          const std::shared_ptr<NXHTTPCacheDelegate>& cache) {
    return requestWithURL_usingCache_andCachePolicy(url, cache, 0);
}

// The given cache replaces the default one taken by the constructor, and null leaves the request
// without a cache. It is held weakly, so the caller must keep it alive.
NXHTTPRequestPtr NXHTTPRequest::requestWithURL_usingCache_andCachePolicy(
    const platform::net::URL& url, const std::shared_ptr<NXHTTPCacheDelegate>& cache, int policy) {
    auto request = requestWithURL(url);
    request->setDownloadCache(cache);
    request->setCachePolicy(policy);
    return request;
}

// Makes a plain NXHTTPRequest. copy() and HEADRequest() build through this method, so a subclass
// that does not override it gets objects of the base class from both.
NXHTTPRequestPtr NXHTTPRequest::makeRequestOfSameClass(const platform::net::URL& url) const {
    return requestWithURL(url);
}

// Holds what a HEAD request needs as much as a full copy does. The body, delegate, selectors and
// download paths are left to copy(), so a new setting belongs here only if HEAD requests should
// have it too.
void NXHTTPRequest::copyConnectionSettingsTo(NXHTTPRequest& made) const {
    // Replaces the whole header map, so headers meant for the new request alone must be added
    // after this method.
    made.setRequestHeaders(requestHeaders());
    made.setRequestCookies(requestCookies());
    made.setUseCookiePersistence(useCookiePersistence_);
    made.setUseKeychainPersistence(useKeychainPersistence_);
    made.setUseSessionPersistence(useSessionPersistence_);
    made.setAllowCompressedResponse(allowCompressedResponse_);
    made.setUsername(username());
    made.setPassword(password());
    made.setDomain(domain());
    made.setProxyUsername(proxyUsername());
    made.setProxyPassword(proxyPassword());
    made.setProxyDomain(proxyDomain());
    made.setProxyHost(proxyHost());
    made.setProxyPort(proxyPort_);
    made.setProxyType(proxyType());
    made.setShouldPresentAuthenticationDialog(shouldPresentAuthenticationDialog_);
    made.setShouldPresentProxyAuthenticationDialog(shouldPresentProxyAuthenticationDialog_);
    made.setTimeOutSeconds(timeOutSeconds_);
    made.setMinimumBytesPerSecond(minimumBytesPerSecond_);
    made.setMaximumResponseBytesInMemory(maximumResponseBytesInMemory_);
    made.setMaximumInflatedResponseBytes(maximumInflatedResponseBytes_);
    made.setUseHTTPVersionOne(useHTTPVersionOne_);
    made.setValidatesSecureCertificate(validatesSecureCertificate_);
    made.setClientCertificateIdentity(clientCertificateIdentity_);
    made.setClientCertificates(clientCertificates());
    made.setPACurl(PACurl());
    made.setShouldPresentCredentialsBeforeChallenge(shouldPresentCredentialsBeforeChallenge_);
    made.setNumberOfTimesToRetryOnTimeout(numberOfTimesToRetryOnTimeout_);
    made.setShouldUseRFC2616RedirectBehaviour(shouldUseRFC2616RedirectBehaviour_);
    made.setShouldAttemptPersistentConnection(shouldAttemptPersistentConnection_);
    made.setPersistentConnectionTimeoutSeconds(persistentConnectionTimeoutSeconds_);
}

// The result has not been started: response, error, byte counts and retry counts begin afresh.
NXHTTPRequestPtr NXHTTPRequest::copy() const {
    auto* self = const_cast<NXHTTPRequest*>(this);
    auto made = makeRequestOfSameClass(self->url());
    made->setDelegate(self->delegate());
    made->setRequestMethod(self->requestMethod());
    made->setPostBody(postBody());
    made->setShouldStreamPostDataFromDisk(shouldStreamPostDataFromDisk_);
    // Both requests now name the same body file. The flag for a self-made file is not copied, so
    // the copy does not count the file as its own.
    made->setPostBodyFilePath(postBodyFilePath());
    // After the method: a POST method switches persistent connections off, the copied value wins.
    copyConnectionSettingsTo(*made);
    made->setDownloadDestinationPath(downloadDestinationPath());
    made->setTemporaryFileDownloadPath(temporaryFileDownloadPath());
    // Assigned directly because the setters would send "setMaxValue:" to the receivers again.
    made->uploadProgressDelegate_ = uploadProgressDelegate_;
    made->downloadProgressDelegate_ = downloadProgressDelegate_;
    made->postLength_ = postLength_.load();
    // If the original's body was built, buildPostBody returns at once on the copy, which relies on
    // the length above and the "Content-Length" among the copied headers.
    made->haveBuiltPostBody_ = haveBuiltPostBody_;
    made->setDidStartSelector(didStartSelector());
    made->setDidFinishSelector(didFinishSelector());
    made->setDidFailSelector(didFailSelector());
    made->setShouldResetDownloadProgress(shouldResetDownloadProgress_);
    made->setShouldResetUploadProgress(shouldResetUploadProgress_);
    made->setShowAccurateProgress(showAccurateProgress_);
    made->setDefaultResponseEncoding(defaultResponseEncoding_);
    made->setAllowResumeForFileDownloads(allowResumeForFileDownloads_);
    made->setUserInfo(userInfo());
    made->setTag(tag_);
    made->setShouldRedirect(shouldRedirect_);
    made->setAuthenticationScheme(authenticationScheme());
    return made;
}

NXHTTPRequestPtr NXHTTPRequest::HEADRequest() {
    auto made = makeRequestOfSameClass(url());
    copyConnectionSettingsTo(*made);
    // Needs this request to be owned by a shared_ptr. The link is weak, so the caller must keep
    // this request alive while the HEAD request runs.
    made->setMainRequest(shared_from_this());
    // With no body and this method, setRequestMethod leaves the persistent-connection choice
    // copied above unchanged.
    made->setRequestMethod("HEAD");
    return made;
}

// Replaces an earlier value of the same name. The map compares names by case, so "Accept" and
// "accept" would be two entries.
void NXHTTPRequest::addRequestHeader(const std::string& name, const std::string& value) {
    auto headers = requestHeaders_.get();
    headers[name] = value;
    requestHeaders_.set(std::move(headers));
}

double NXHTTPRequest::defaultTimeOutSeconds() {
    return NXHTTPRequestClassState().defaultTimeOutSeconds.load();
}

void NXHTTPRequest::setDefaultTimeOutSeconds(double seconds) {
    NXHTTPRequestClassState().defaultTimeOutSeconds = seconds;
}

// ---- Accessors under the request's lock ----

platform::net::URL NXHTTPRequest::url() const {
    // The const_cast is needed because the lock is not a mutable member. It is recursive, so code
    // that already holds it may call the accessors.
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return url_;
}

void NXHTTPRequest::setURL(const platform::net::URL& url) {
    std::lock_guard lock(cancelledLock_);
    // Setting the same address again keeps the authentication objects and the message. A different
    // one drops them, since they were made for the old address, and forgets a pending redirect
    // target.
    if (url == url_) return;
    url_ = url;
    requestAuthentication_.reset();
    proxyAuthentication_.reset();
    request_.reset();
    redirectURL_ = platform::net::URL();
}

std::shared_ptr<NXHTTPRequestDelegate> NXHTTPRequest::delegate() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    // Gives a strong reference that keeps the delegate alive while the caller uses it, or null
    // once the delegate is gone.
    return delegate_.lock();
}

void NXHTTPRequest::setDelegate(const std::shared_ptr<NXHTTPRequestDelegate>& delegate) {
    std::lock_guard lock(cancelledLock_);
    delegate_ = delegate;
}

std::shared_ptr<NXHTTPReceiver> NXHTTPRequest::queue() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return queue_;
}

void NXHTTPRequest::setQueue(const std::shared_ptr<NXHTTPReceiver>& queue) {
    std::lock_guard lock(cancelledLock_);
    queue_ = queue;
}

std::string NXHTTPRequest::requestMethod() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return requestMethod_;
}

void NXHTTPRequest::setRequestMethod(const std::string& method) {
    std::lock_guard lock(cancelledLock_);
    requestMethod_ = method;
    const auto body = postBody_.get();
    // Only ever switches persistent connections off: going from "POST" back to "GET" does not
    // restore them. The body is judged as it is now, so one set afterwards has no effect on this
    // flag.
    if (method == "POST" || method == "PUT" || (body && !body->empty()) || !postBodyFilePath_.get().empty())
        shouldAttemptPersistentConnection_ = false;
}

bool NXHTTPRequest::isCancelled() const {
    // The flag is atomic, yet the lock makes the caller wait until a step running under it on
    // another thread has ended.
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return cancelled_;
}

std::shared_ptr<NXHTTPProgressDelegate> NXHTTPRequest::uploadProgressDelegate() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return uploadProgressDelegate_.lock();
}

std::shared_ptr<NXHTTPProgressDelegate> NXHTTPRequest::downloadProgressDelegate() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(cancelledLock_));
    return downloadProgressDelegate_.lock();
}

void NXHTTPRequest::setUploadProgressDelegate(const std::shared_ptr<NXHTTPProgressDelegate>& receiver) {
    std::lock_guard lock(cancelledLock_);
    uploadProgressDelegate_ = receiver;
    // Null simply clears the receiver. Otherwise the first lambda looks the receiver up again at
    // delivery and keeps the request alive until then, so this setter cannot be called from the
    // constructor.
    if (receiver && receiver->respondsToSelector("setMaxValue:")) {
        deliverProgress(
            "setMaxValue:", [self = shared_from_this()] { return self->uploadProgressReceiver(); },
            [](NXHTTPProgressDelegate& r) { r.setMaxValue(1.0); });
    }
}

void NXHTTPRequest::setDownloadProgressDelegate(const std::shared_ptr<NXHTTPProgressDelegate>& receiver) {
    std::lock_guard lock(cancelledLock_);
    downloadProgressDelegate_ = receiver;
    if (receiver && receiver->respondsToSelector("setMaxValue:")) {
        deliverProgress(
            "setMaxValue:", [self = shared_from_this()] { return self->downloadProgressReceiver(); },
            [](NXHTTPProgressDelegate& r) { r.setMaxValue(1.0); });
    }
}

void NXHTTPRequest::setClientCertificateIdentity(std::optional<NXClientCertificateIdentity> identity) {
    clientCertificateIdentity_ = std::move(identity);
}

// This and the next two getters return the common base type that deliverProgress expects of its
// targets, each null when the receiver is gone.
std::shared_ptr<NXHTTPReceiver> NXHTTPRequest::delegateReceiver() const {
    return delegate();
}
std::shared_ptr<NXHTTPReceiver> NXHTTPRequest::uploadProgressReceiver() const {
    return uploadProgressDelegate();
}
std::shared_ptr<NXHTTPReceiver> NXHTTPRequest::downloadProgressReceiver() const {
    return downloadProgressDelegate();
}

std::optional<long> NXHTTPRequest::connectionID() const {
    auto& state = NXHTTPRequestClassState();
    // Connection records are shared between requests, so their lock guards the read, not this
    // request's own.
    std::lock_guard lock(state.connectionsLock);
    if (!connectionInfo_) return std::nullopt;
    return connectionInfo_->id;
}

// ---- Threads ----

platform::RunLoop& NXHTTPRequest::threadForRequest(const NXHTTPRequestPtr&) {
    // One thread for every request, made once whatever the number of threads asking.
    static std::once_flag once;
    static platform::RunLoop* loop = nullptr;
    // Threads that arrive during the first call wait here until the loop is ready.
    std::call_once(once, [] {
        std::promise<platform::RunLoop*> made;
        auto ready = made.get_future();
        std::thread([&made] {
            // Must be asked for on the new thread, since it answers with the calling thread's
            // loop. The heap copy is never freed, which keeps the returned reference valid.
            platform::RunLoop& own = platform::RunLoop::current();
            made.set_value(new platform::RunLoop(own));
            // The network thread's loop runs until the process ends.
            for (;;) own.runFor(1e9);
        }).detach();
        // Waits until the new thread has handed over its loop, so no work can be posted before the
        // loop exists.
        loop = ready.get();
    });
    return *loop;
}

void NXHTTPRequest::performOnNetworkThread(std::function<void(NXHTTPRequest&)> work) {
    // A synchronous request has its caller's loop recorded here; without a record the shared
    // network thread is used.
    std::optional<platform::RunLoop> loop = requestThreadLoop_.get();
    if (!loop) loop = threadForRequest(shared_from_this());
    // The captured self keeps the request alive until the work has run. The request's lock is not
    // taken here, so work that needs it must take it.
    loop->perform([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

// Called on the main thread, the work is done when this returns. From another thread it may still
// be waiting, so the caller must not count on its effects.
void NXHTTPRequest::performOnMainThread(std::function<void()> work) {
    if (platform::RunLoop::isMainThread()) {
        work();
    } else {
        platform::RunLoop::main().perform(std::move(work));
    }
}

platform::OperationQueue& NXHTTPRequest::sharedQueue() {
    return NXHTTPRequestClassState().sharedQueue;
}

void NXHTTPRequest::failWithCode(long code, const std::string& description,
                                 const platform::Error* underlying) {
    failWithError(NXHTTPRequestMakeError(code, description, underlying));
}

// ---- Default cache ----

std::shared_ptr<NXHTTPCacheDelegate> NXHTTPRequest::defaultCache() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.classLock);
    // The returned copy keeps the cache alive for the caller even if another thread replaces the
    // default meanwhile.
    return state.defaultCache;
}

void NXHTTPRequest::setDefaultCache(const std::shared_ptr<NXHTTPCacheDelegate>& cache) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.classLock);
    // Affects requests made from now on; existing ones keep their weak reference to the earlier
    // cache.
    state.defaultCache = cache;
}
