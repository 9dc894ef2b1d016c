// The response head: status, headers, text encoding, cookies, announced length, kept-alive
// connections, and redirects; the process-wide session cookies; cache date helpers.
#include <charconv>

#include <fmt/format.h>

#include "Utilities/Utilities.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "platform/foundation/DateFormatter.h"

using platform::net::HTTPCookie;
using platform::net::HTTPHeaderDictionary;

namespace {

std::string trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return std::string(text);
}

// Scheme, host and port: what decides whether two addresses are one server.
bool isSameOrigin(const platform::net::URL& a, const platform::net::URL& b) {
    return a.scheme() == b.scheme() && DNLowercaseASCII(a.host()) == DNLowercaseASCII(b.host()) &&
           a.effectivePort() == b.effectivePort();
}

// Reads a whole number after optional white space, as far as there are digits.
std::uint64_t leadingNumber(std::string_view text, std::size_t* used = nullptr) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::uint64_t value = 0;
    // For "  12, x" the value is 12 and used is 4, counting the white space. Without digits the
    // value is 0 and used stops after the white space. A number too large for 64 bits also gives
    // 0, but used still passes all its digits, so a caller can read on behind it.
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value, 10);
    if (ec != std::errc()) value = 0;
    if (used) *used = static_cast<std::size_t>(end - text.data());
    return value;
}

}  // namespace

void NXHTTPRequest::readResponseHeaders() {
    authenticationNeeded_ = 0;
    auto head = readStream_ ? readStream_->responseHeader() : nullptr;
    // With an incomplete head nothing is stored, so the method can be called again when more has
    // arrived.
    if (!head || !head->isHeaderComplete()) return;

    const HTTPHeaderDictionary headers = head->allHeaderFields();
    responseHeaders_.set(headers);
    responseStatusCode_ = head->statusCode();
    responseStatusMessage_.set(head->statusLine());

    // The cache is asked after the status and headers are stored and before anything else is read
    // from them. If its copy serves, this response's cookies, length and redirect are not looked
    // at.
    if (auto cache = downloadCache(); cache && cache->canUseCachedDataForRequest(shared_from_this())) {
        cache->updateExpiryForRequest(shared_from_this(), secondsToCache_);
        useDataFromCache();
        return;
    }

    if (auto refused = readAnnouncedBodyLength(headers)) {
        refuseResponse(refused);
        return;
    }

    if (responseStatusCode_ == 401) authenticationNeeded_ = 1;
    if (responseStatusCode_ == 407) authenticationNeeded_ = 2;

    // The server did not ask for credentials, so the Basic name and password set on this request
    // are stored for later requests in the session. Without requestAuthentication_ there was no
    // earlier challenge that could have led to storing them.
    if (authenticationNeeded_ == 0 && !requestAuthentication_ &&
        authenticationScheme() == platform::net::AuthenticationSchemeBasic && !username().empty() &&
        !password().empty() && useSessionPersistence_) {
        NXSessionCredentials entry;
        entry.credentials = std::make_shared<platform::net::HTTPCredentials>(
            platform::net::HTTPCredentials{username(), password(), std::nullopt});
        entry.url = url_;
        entry.authenticationScheme = platform::net::AuthenticationSchemeBasic;
        storeAuthenticationCredentialsInSessionStore(entry);
    }

    parseStringEncodingFromHeaders();

    const auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(head->headerFields(), url_);
    responseCookies_.set(cookies);
    if (useCookiePersistence_) {
        platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, url_);
        // Cookies go to the shared storage and also to the session list, which lets
        // setSessionCookies later delete just these from the storage.
        for (const auto& cookie : cookies) addSessionCookie(cookie);
    }

    // This call already prepares the redirect, so it must run once per response. The length is
    // skipped for a redirect, whose body would otherwise be added to the expected download.
    if (!willRedirect()) {
        const auto main = mainRequest();
        // A request that serves a main request passes the length on to it, because the main one is
        // what the receivers follow.
        NXHTTPRequest& target = main ? *main : *this;
        if (auto length = NXResponseHeaderValue(headers, "Content-Length")) {
            const std::uint64_t value = parseContentLength(*length).value_or(0);
            if (main && allowCompressedResponse_ && value == 20 && showAccurateProgress_ &&
                shouldResetDownloadProgress_) {
                // A compressed answer to a HEAD request announces the compressed length.
                main->setShowAccurateProgress(false);
                main->incrementDownloadSizeBy(1);
            } else {
                target.contentLength_ = value;
                if (showAccurateProgress_ && shouldResetDownloadProgress_) {
                    // The announced size includes the partial download, just as
                    // updateDownloadProgress counts it: 600 announced and 400 partial bytes give
                    // 1000.
                    target.incrementDownloadSizeBy(
                        static_cast<std::int64_t>(target.contentLength_ + target.partialDownloadSize_));
                }
            }
        } else if (showAccurateProgress_ && shouldResetDownloadProgress_) {
            // Without a length there is nothing to measure against, so progress falls back to one
            // step of 1 at completion, and the size announced is 1 to match.
            target.setShowAccurateProgress(false);
            target.incrementDownloadSizeBy(1);
        }
    }

    if (shouldAttemptPersistentConnection_) {
        connectionCanBeReused_ = false;
        const std::string connection =
            DNLowercaseASCII(NXResponseHeaderValue(headers, "Connection").value_or(""));
        if ((head->version() != platform::net::HTTPVersion::HTTP1_0 || connection == "keep-alive") &&
            connection != "close") {
            if (auto keepAlive = NXResponseHeaderValue(headers, "Keep-Alive")) {
                std::string_view text(*keepAlive);
                std::size_t pos = 0;
                while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
                std::uint64_t timeout = 0, maximum = 0;
                // For "timeout=15, max=100" timeout becomes 15, the search for max= goes on behind
                // it and maximum becomes 100, so the connection is kept with a limit of 15
                // seconds. A maximum of 5 or less, or none, leaves connectionCanBeReused_ false.
                // Without a Keep-Alive header the connection is reusable and the limit stays as it
                // was.
                if (text.substr(pos, 8) == "timeout=") {
                    std::size_t used = 0;
                    timeout = leadingNumber(text.substr(pos + 8), &used);
                    pos += 8 + used;
                }
                if (const auto max = text.find("max=", pos); max != std::string_view::npos)
                    maximum = leadingNumber(text.substr(max + 4));
                if (maximum > 5) {
                    connectionCanBeReused_ = true;
                    persistentConnectionTimeoutSeconds_ = static_cast<double>(timeout);
                }
            } else {
                connectionCanBeReused_ = true;
            }
        }
    }

    // Reported last, so that receivers find the encoding, cookies, length and redirect state
    // already set.
    requestReceivedResponseHeaders(headers);
}

void NXHTTPRequest::parseStringEncodingFromHeaders() {
    std::string mimeType;
    std::optional<NXStringEncoding> encoding;
    parseMimeType_andResponseEncoding_fromContentType(
        &mimeType, &encoding, NXResponseHeaderValue(responseHeaders_.get(), "Content-Type"));
    responseEncoding_ = encoding.value_or(defaultResponseEncoding_);
}

// From text/html; charset="utf-8" it takes text/html as the type and utf-8, without quotes, as the
// name to look up. Either output may be null. A missing or unknown charset leaves the encoding
// untouched, which is how parseStringEncodingFromHeaders knows to use the default.
void NXHTTPRequest::parseMimeType_andResponseEncoding_fromContentType(
    std::string* mimeType, std::optional<NXStringEncoding>* encoding,
    const std::optional<std::string>& contentType) {
    if (!contentType) return;
    const std::string& value = *contentType;
    const auto semicolon = value.find(';');
    if (semicolon == 0 || semicolon == std::string::npos) {
        if (mimeType) *mimeType = trimmed(value);
        return;
    }
    if (mimeType) *mimeType = trimmed(std::string_view(value).substr(0, semicolon));
    const auto charset = value.find("charset=", semicolon);
    if (charset == std::string::npos) return;
    const auto start = charset + 8;
    const auto end = value.find(';', start);
    std::string name = trimmed(
        std::string_view(value).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) return;
    if (auto known = NXStringEncodingFromIANACharsetName(name); known && encoding) *encoding = known;
}

// ---- Redirects ----

bool NXHTTPRequest::willRedirect() {
    // More than a question: when the answer is true, the method, body, headers and target address
    // have already been changed for the next attempt.
    const auto headers = responseHeaders_.get();
    const auto location = NXResponseHeaderValue(headers, "Location");
    if (!shouldRedirect_ || !location) return false;
    const int status = responseStatusCode_;
    if (status != 301 && status != 302 && status != 303 && status != 307) return false;

    requestRedirected();

    // 307 repeats the request with its method and body, and 303 turns it into a GET. For 301 and
    // 302 the flag decides; without it they become a GET too.
    const bool keepsRequest = status == 307 || (shouldUseRFC2616RedirectBehaviour_ && status != 303);
    if (keepsRequest) {
        applyCookieHeader();
    } else {
        requestMethod_ = "GET";
        setPostBody(std::nullopt);
        shouldStreamPostDataFromDisk_ = false;  // a GET carries no body, from memory or from a file
        postLength_ = 0;
        const auto old = requestHeaders();
        std::map<std::string, std::string> kept;
        if (auto it = old.find("User-Agent"); it != old.end()) kept.insert(*it);
        if (auto it = old.find("Accept"); it != old.end()) kept.insert(*it);
        setRequestHeaders(std::move(kept));
        haveBuiltRequestHeaders_ = false;
    }

    // Location may be relative, so it is resolved against the current address. One that cannot be
    // resolved becomes an empty address, which performRedirect passes on to the next attempt.
    redirectURL_ = url_.resolve(*location).value_or(platform::net::URL());
    needsRedirect_ = true;
    setRequestCookies({});
    return true;
}

bool NXHTTPRequest::willAskDelegateToConfirmRedirect() {
    std::lock_guard lock(cancelledLock_);
    const auto receiver = delegate();
    const auto queueObject = queue();
    const bool asks = (receiver && receiver->respondsToSelector(willRedirectSelector())) ||
                      (queueObject && queueObject->respondsToSelector("request:willRedirectToURL:"));
    if (!asks) return false;
    const platform::net::URL target = redirectURL_;
    // The address is cleared before the receiver is told. If the receiver answers at once through
    // redirectToURL, clearing it afterwards would wipe out the address it chose. On true the
    // caller must wait for that answer.
    redirectURL_ = platform::net::URL();
    requestWillRedirectToURL(target);
    return true;
}

void NXHTTPRequest::forgetCredentialsOfThisOrigin() {
    // The new server's own cookies and credentials are looked up when the headers are built again.
    auto headers = requestHeaders();
    std::erase_if(headers, [](const auto& field) {
        const std::string name = DNLowercaseASCII(field.first);
        return name == "cookie" || name == "authorization";
    });
    setRequestHeaders(std::move(headers));
    haveBuiltRequestHeaders_ = false;
    setUsername("");
    setPassword("");
    setDomain("");
    setRequestCredentials(nullptr);
}

void NXHTTPRequest::redirectToURL(const platform::net::URL& newURL) {
    {
        std::lock_guard lock(cancelledLock_);
        redirectURL_ = newURL;
    }
    performOnNetworkThread([](NXHTTPRequest& self) { self.performRedirect(); });
}

void NXHTTPRequest::performRedirect() {
    {
        std::lock_guard lock(cancelledLock_);
        // The redirect reaches this thread some time after it was decided, so the request may have
        // been cancelled or have failed meanwhile.
        if (isCancelled() || error()) return;
        // An unusable Location leaves no address, and the next attempt fails as such.
        const platform::net::URL target = redirectURL_;
        const std::string scheme = DNLowercaseASCII(target.scheme());
        // The server chooses the target, so a scheme such as file: must not be followed out of
        // HTTP.
        if (target.isValid() && scheme != "http" && scheme != "https") {
            failWithCode(NXUnableToCreateRequestErrorType,
                         fmt::format("The server redirected to '{}', which is not an http or https address",
                                     target.absoluteString()));
            return;
        }
        // The comparison needs the old address and so must come before setURL replaces it.
        if (target.isValid() && !isSameOrigin(target, url_)) forgetCredentialsOfThisOrigin();
        setURL(target);
        redirectURL_ = platform::net::URL();
        complete_ = true;
        needsRedirect_ = false;
        ++redirectCount_;
        // Five redirects are followed and the sixth fails, which ends a loop between addresses.
        if (redirectCount_ > 5) {
            failWithError(NXHTTPRequestClassState().tooMuchRedirectionError);
            complete_ = true;
            return;
        }
    }
    // The lock is released before the next attempt starts, so it is not held here for the length
    // of it.
    main();
}

// ---- Session cookies ----

std::vector<HTTPCookie> NXHTTPRequest::sessionCookies() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCookiesLock);
    if (!state.sessionCookies) state.sessionCookies.emplace();
    return *state.sessionCookies;
}

void NXHTTPRequest::setSessionCookies(std::optional<std::vector<HTTPCookie>> cookies) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCookiesLock);
    // The old cookies also leave the shared storage, or they would still be sent after the session
    // was cleared. The new list is only remembered, not added to that storage.
    if (state.sessionCookies) {
        for (const auto& cookie : *state.sessionCookies)
            platform::net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
    }
    state.sessionCookies = std::move(cookies);
}

void NXHTTPRequest::addSessionCookie(const HTTPCookie& cookie) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCookiesLock);
    // Called for its effect: it creates the list if there is none, so the dereference below is
    // valid. It takes the same lock again, so that lock must allow its holder to re-enter.
    sessionCookies();
    auto& list = *state.sessionCookies;
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Domain, path and name identify a cookie. Each addition removes its match first, so at
        // most one can exist and the loop may stop there.
        if (it->domain == cookie.domain && it->path == cookie.path && it->name == cookie.name) {
            list.erase(it);
            break;
        }
    }
    list.push_back(cookie);
}

void NXHTTPRequest::clearSession() {
    auto& state = NXHTTPRequestClassState();
    {
        std::lock_guard lock(state.sessionCredentialsLock);
        state.sessionCredentialsStore.clear();
    }
    setSessionCookies(std::nullopt);
    if (auto cache = defaultCache()) cache->clearCachedResponsesForStoragePolicy(0);
}

// ---- Dates ----

std::optional<platform::Date> NXHTTPRequest::dateFromRFC1123String(const std::string& text) {
    // The pattern follows the text: a comma adds the weekday and two colons add the seconds,
    // giving "EEE, dd MMM yyyy HH:mm:ss z". The fixed locale keeps English month and day names
    // readable under any user setting.
    const std::string weekday = text.find(',') != std::string::npos ? "EEE, " : "";
    std::size_t parts = 1;
    for (char c : text) parts += c == ':';
    const std::string seconds = parts == 3 ? ":ss" : "";
    platform::DateFormatter formatter(fmt::format("{}dd MMM yyyy HH:mm{} z", weekday, seconds),
                                      "en_US_POSIX");
    return formatter.dateFromString(text);
}

std::optional<platform::Date> NXHTTPRequest::expiryDateForRequest_maxAge(const NXHTTPRequestPtr& request,
                                                                         double maxAge) {
    const auto headers = request->responseHeaders();
    if (maxAge == 0) {
        const std::string control =
            DNLowercaseASCII(NXResponseHeaderValue(headers, "Cache-Control").value_or(""));
        const auto found = control.find("max-age");
        if (found != std::string::npos) {
            std::size_t pos = found + 7;
            while (pos < control.size() && control[pos] == ' ') ++pos;
            if (pos < control.size() && control[pos] == '=') ++pos;
            // For "public, max-age=60" the digits behind the equals sign give 60, and the result
            // is a minute from now. A maxAge other than 0 from the caller skips the headers
            // altogether.
            maxAge = static_cast<double>(leadingNumber(std::string_view(control).substr(pos)));
        }
    }
    if (maxAge != 0) return platform::Date{platform::Date::now().secondsSince1970 + maxAge};
    if (auto expires = NXResponseHeaderValue(headers, "Expires")) return dateFromRFC1123String(*expires);
    return std::nullopt;
}
