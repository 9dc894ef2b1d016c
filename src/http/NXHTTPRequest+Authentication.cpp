// Answering authentication challenges of servers (401) and proxies (407), presenting known
// credentials before a challenge, and the credential stores: two session lists for the life of
// the process and the saved credentials of the user.
#include <fmt/format.h>

#include "Utilities/Utilities.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"
#include "platform/foundation/FileManager.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/NetError.h"
#include "platform/net/ProxySettings.h"

using platform::net::CredentialStorage;
using platform::net::HTTPAuthentication;
using platform::net::HTTPCredentials;
using platform::net::ProtectionSpace;
using platform::net::URLCredential;

namespace {

// Challenges answered over and over (a server that keeps asking with a fresh number) end here.
constexpr int kMaximumAuthenticationAttempts = 5;

// All access to the saved credentials goes through here, so the file is set before the first
// lookup or save. The once flag keeps two threads from setting it twice.
CredentialStorage& storage() {
    static std::once_flag once;
    std::call_once(once, [] {
        CredentialStorage::sharedCredentialStorage().setStorageFile(
            platform::FileManager::appendingPathComponent(DNAppSupportFolder(), "Credentials.plist"));
    });
    return CredentialStorage::sharedCredentialStorage();
}

// The key under which server credentials are saved, found and removed. All three must fill it
// alike, or a saved credential is not found again.
ProtectionSpace serverSpace(const std::string& host, int port, const std::string& protocol,
                            const std::string& realm) {
    ProtectionSpace space;
    space.host = host;
    space.port = port;
    space.protocol = protocol;
    space.realm = realm;
    return space;
}

// The protocol is fixed to the HTTP proxy type, so a key built for saving equals one built for
// looking up. The isProxy mark keeps a proxy apart from a server on the same host and port.
ProtectionSpace proxySpace(const std::string& host, int port, const std::string& realm) {
    ProtectionSpace space;
    space.host = host;
    space.port = port;
    space.protocol = platform::net::ProxyTypeHTTP;
    space.realm = realm;
    space.isProxy = true;
    return space;
}

// True only for a rejected name or password. answerChallenge looks for other credentials after
// these two, while any other invalid state ends the request.
bool isBadCredentialsError(const platform::Error& error) {
    return error.domain == platform::net::HTTPStreamErrorDomain &&
           (error.code == platform::net::HTTPAuthenticationBadUserName ||
            error.code == platform::net::HTTPAuthenticationBadPassword);
}

}  // namespace

// ---- Before a challenge ----

void NXHTTPRequest::applyAuthorizationHeader() {
    if (!shouldPresentCredentialsBeforeChallenge_) return;
    // An Authorization header that is already there wins and skips the whole server part. The
    // proxy part further down still runs.
    if (!requestHeaders().count("Authorization")) {
        const std::string user = username(), secret = password();
        // The request's own name and password go out unasked only when its scheme is already
        // Basic. In every other case only an entry in the session list can help before the
        // challenge.
        if (!user.empty() && !secret.empty() &&
            authenticationScheme() == platform::net::AuthenticationSchemeBasic) {
            addBasicAuthenticationHeaderWithUsername_andPassword(user, secret);
        } else if (useSessionPersistence_) {
            if (auto entry = findSessionAuthenticationCredentials()) {
                if (entry->authentication) {
                    if (request_ && entry->authentication->applyCredentials(*request_, *entry->credentials)) {
                        setAuthenticationScheme(entry->authenticationScheme);
                    } else {
                        // Credentials that could not be applied leave the shared list, so later
                        // requests do not pick them up again.
                        removeAuthenticationCredentialsFromSessionStore(entry->credentials);
                    }
                } else {
                    // An entry without an authentication object holds just a name and a password,
                    // which are enough for Basic.
                    addBasicAuthenticationHeaderWithUsername_andPassword(entry->credentials->username,
                                                                         entry->credentials->password);
                }
            }
        }
    }
    if (useSessionPersistence_) {
        // There is no Basic fallback for proxies: an entry without its authentication object is
        // removed from the list.
        if (auto entry = findSessionProxyAuthenticationCredentials()) {
            if (!request_ || !entry->authentication ||
                !entry->authentication->applyCredentials(*request_, *entry->credentials))
                removeProxyAuthenticationCredentialsFromSessionStore(entry->credentials);
        }
    }
}

// Joins name and password with a colon and encodes the result: ann and x become ann:x, sent as
// "Basic YW5uOng=". The scheme is recorded too, so the request knows what it presented.
void NXHTTPRequest::addBasicAuthenticationHeaderWithUsername_andPassword(const std::string& user,
                                                                         const std::string& secret) {
    const std::string joined = fmt::format("{}:{}", user, secret);
    addRequestHeader("Authorization",
                     fmt::format("Basic {}", base64forData(platform::Data(joined.begin(), joined.end()))));
    setAuthenticationScheme(platform::net::AuthenticationSchemeBasic);
}

std::string NXHTTPRequest::base64forData(const platform::Data& data) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Adding 2 before the division rounds up to whole groups: 4 bytes make 2 groups and so 8
    // characters.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The test adds to i because size - 2 would wrap round for inputs shorter than 2 bytes. Each
    // pass packs 3 bytes into 24 bits and cuts them into four 6-bit indexes: "Man" is 0x4D616E and
    // becomes "TWFu".
    for (; i + 2 < data.size(); i += 3) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    // One byte left over gives two characters and two pads, so "M" becomes "TQ==". Two bytes, in
    // the next branch, give three and one pad, so "Ma" becomes "TWE=". Nothing left over adds no
    // padding, and empty input gives an empty string.
    if (data.size() - i == 1) {
        const unsigned v = data[i] << 16;
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
    } else if (data.size() - i == 2) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
    }
    return out;
}

// ---- Answering a challenge ----

struct NXHTTPRequest::AuthenticationSide {
    // The challenge object of this side, null until answerChallenge makes one from a response and
    // again after it turned out invalid.
    std::shared_ptr<HTTPAuthentication> NXHTTPRequest::*authentication;
    // Counts the attempts of applyCredentialsFor, failed ones included.
    int NXHTTPRequest::*retryCount;
    std::string (NXHTTPRequest::*scheme)() const;
    void (NXHTTPRequest::*setScheme)(std::string);
    void (NXHTTPRequest::*setRealm)(std::string);
    NXCredentialsPtr (NXHTTPRequest::*credentials)() const;
    void (NXHTTPRequest::*setCredentials)(NXCredentialsPtr);
    // Gathers credentials from the sources this side knows, and returns null when no source has
    // both a name and a password.
    NXCredentialsPtr (NXHTTPRequest::*find)();
    std::optional<NXSessionCredentials> (NXHTTPRequest::*findInSession)();
    // Plain function pointers, unlike the members around them, because the session lists belong to
    // the process and not to one request.
    void (*storeInSession)(const NXSessionCredentials&);
    void (*removeFromSession)(const NXCredentialsPtr&);
    void (NXHTTPRequest::*saveToKeychain)(const NXCredentialsPtr&);
    bool (NXHTTPRequest::*showDialog)();
    // A receiver must respond to this selector to be asked at all, and it is the one it is then
    // sent.
    const char* delegateSelector;
    const char* applyFailure;
    // Decides whether a session entry is keyed by proxy host and port or by URL and realm.
    bool isProxy;
};

const NXHTTPRequest::AuthenticationSide& NXHTTPRequest::serverSide() {
    // Values are matched to fields by position, so a new field needs its value at the same place
    // here and in proxySide. The object is static because willAskDelegate passes a reference to it
    // into a call that runs later on the main loop.
    static const AuthenticationSide side{&NXHTTPRequest::requestAuthentication_,
                                         &NXHTTPRequest::authenticationRetryCount_,
                                         &NXHTTPRequest::authenticationScheme,
                                         &NXHTTPRequest::setAuthenticationScheme,
                                         &NXHTTPRequest::setAuthenticationRealm,
                                         &NXHTTPRequest::requestCredentials,
                                         &NXHTTPRequest::setRequestCredentials,
                                         &NXHTTPRequest::findCredentials,
                                         &NXHTTPRequest::findSessionAuthenticationCredentials,
                                         &NXHTTPRequest::storeAuthenticationCredentialsInSessionStore,
                                         &NXHTTPRequest::removeAuthenticationCredentialsFromSessionStore,
                                         &NXHTTPRequest::saveCredentialsToKeychain,
                                         &NXHTTPRequest::showAuthenticationDialog,
                                         "authenticationNeededForRequest:",
                                         "Failed to apply credentials to request",
                                         false};
    return side;
}

const NXHTTPRequest::AuthenticationSide& NXHTTPRequest::proxySide() {
    static const AuthenticationSide side{&NXHTTPRequest::proxyAuthentication_,
                                         &NXHTTPRequest::proxyAuthenticationRetryCount_,
                                         &NXHTTPRequest::proxyAuthenticationScheme,
                                         &NXHTTPRequest::setProxyAuthenticationScheme,
                                         &NXHTTPRequest::setProxyAuthenticationRealm,
                                         &NXHTTPRequest::proxyCredentials,
                                         &NXHTTPRequest::setProxyCredentials,
                                         &NXHTTPRequest::findProxyCredentials,
                                         &NXHTTPRequest::findSessionProxyAuthenticationCredentials,
                                         &NXHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore,
                                         &NXHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore,
                                         &NXHTTPRequest::saveProxyCredentialsToKeychain,
                                         &NXHTTPRequest::showProxyAuthenticationDialog,
                                         "proxyAuthenticationNeededForRequest:",
                                         "Failed to apply proxy credentials to request",
                                         true};
    return side;
}

void NXHTTPRequest::attemptToApplyCredentialsAndResume() {
    // A value of 2 means the proxy asked; any other value is handled as a challenge from the
    // server.
    if (authenticationNeeded_ == 2) {
        answerChallenge(proxySide());
    } else {
        answerChallenge(serverSide());
    }
}

// Takes the proxy side whatever authenticationNeeded_ holds.
void NXHTTPRequest::attemptToApplyProxyCredentialsAndResume() {
    answerChallenge(proxySide());
}

// One flow for both sides. Credentials already set on the request are tried first; without them
// come the session list, the side's own sources, the delegate and at last the dialog. Unless the
// request has already failed or been cancelled, it is started again, left waiting for an answer,
// or failed.
void NXHTTPRequest::answerChallenge(const AuthenticationSide& side) {
    if (error() || isCancelled()) return;
    auto& state = NXHTTPRequestClassState();
    // Null when there is no read stream. A challenge object made earlier is then used as it
    // stands, but without one the request fails.
    auto head = readStream_ ? readStream_->responseHeader() : nullptr;
    // A reference to the request's own member, so the assignment and the reset below change the
    // request itself.
    auto& authentication = this->*side.authentication;
    if (!authentication) {
        if (head) authentication = HTTPAuthentication::createFromResponse(*head);
        if (!authentication) {
            // No challenge in a scheme we answer: no credentials can get through.
            cancelLoad();
            failWithError(state.authenticationError);
            return;
        }
        (this->*side.setScheme)(authentication->method());
    } else if (head) {
        // Further answers are fed to the existing object, because a scheme with several steps has
        // to carry its state from one response to the next.
        authentication->updateWithResponse(*head);
    }
    (this->*side.setRealm)("");
    // A scheme that needs an account domain leaves the realm empty, as cleared just above, so no
    // realm of an earlier challenge lingers.
    if (!authentication->requiresAccountDomain()) (this->*side.setRealm)(authentication->realm());

    // Returns true once the request is on its way again. The lock is released before startRequest
    // so that requests waiting for it can go on; after false it is still held for the steps that
    // follow.
    auto resumeWithSessionCredentials = [&](std::unique_lock<std::recursive_mutex>& lock) {
        if (!useSessionPersistence_) return false;
        auto entry = (this->*side.findInSession)();
        if (!entry || !applyCredentialsFor(side, entry->credentials)) return false;
        lock.unlock();
        startRequest();
        return true;
    };

    platform::Error why;
    if (!authentication->isValid(&why)) {
        // Dropped so that the next challenge builds a new object from its own response.
        authentication.reset();
        // Credentials that keep being rejected (a delegate that keeps guessing) end here too.
        if (isBadCredentialsError(why) && this->*side.retryCount < kMaximumAuthenticationAttempts) {
            // Held while looking for replacements, so requests that were refused together take
            // turns. It is released by each return in this block and does not span the wait for
            // the delegate's answer.
            std::unique_lock lock(state.delegateAuthenticationLock);
            // Must come before the credentials are cleared, since the list finds its entry by this
            // very pointer. A null pointer removes nothing.
            side.removeFromSession((this->*side.credentials)());
            (this->*side.setCredentials)(nullptr);
            // The request may have failed or been cancelled while it waited for the lock.
            if (error() || isCancelled()) return;
            if (resumeWithSessionCredentials(lock)) return;
            lastActivityTime_.reset();
            // The question is asked once; the answer (or a cancel) brings the request back.
            if (willAskDelegate(side)) return;
            if ((this->*side.showDialog)()) return;
        }
        // Reached when the credentials were not the cause, when the attempts are used up, or when
        // neither delegate nor dialog took the question.
        cancelLoad();
        failWithError(state.authenticationError);
        return;
    }

    // The challenged load ends only now, after its response header was used above. Whatever
    // follows starts a new load, waits or fails.
    cancelLoad();

    const std::string scheme = (this->*side.scheme)();
    // Read again after each attempt: applying credentials counts one more.
    const int& retries = this->*side.retryCount;
    // Set by an earlier successful applyCredentialsFor or supplied from outside before the retry.
    // Once they are set, no other source is consulted on this path.
    if (auto credentials = (this->*side.credentials)()) {
        // Other schemes may try while the count is 0 to 4. NTLM may try only at 0 and 1: at 2 it
        // fails with the authentication error, and so does an attempt at 1 that could not be
        // applied, because that attempt raised the count to 2.
        if (retries >= kMaximumAuthenticationAttempts) {
            failWithError(state.authenticationError);
        } else if ((scheme != platform::net::AuthenticationSchemeNTLM || retries < 2) &&
                   applyCredentialsFor(side, credentials)) {
            startRequest();
        } else if (scheme == platform::net::AuthenticationSchemeNTLM && retries == 2) {
            failWithError(state.authenticationError);
        } else {
            failWithCode(NXInternalErrorWhileApplyingCredentialsType, side.applyFailure);
        }
        return;
    }

    if (!authentication->requiresUserNameAndPassword()) {
        // Nothing can answer this challenge; the request must still end.
        failWithError(state.authenticationError);
        return;
    }
    std::unique_lock lock(state.delegateAuthenticationLock);
    // Checked again because taking the lock may have meant a long wait.
    if (error() || isCancelled()) return;
    if (resumeWithSessionCredentials(lock)) return;
    // If these credentials cannot be applied the request fails here; the delegate and the dialog
    // are not tried after them.
    if (auto credentials = (this->*side.find)()) {
        const bool applied = applyCredentialsFor(side, credentials);
        // Released before the request is started or failed, so neither runs while other requests
        // wait.
        lock.unlock();
        if (applied) {
            startRequest();
        } else {
            failWithCode(NXInternalErrorWhileApplyingCredentialsType, side.applyFailure);
        }
        return;
    }
    // Once the delegate is to be asked, the request stays open with no load running until
    // retryUsingSuppliedCredentials or cancelAuthentication brings the answer.
    if (willAskDelegate(side) || (this->*side.showDialog)()) return;
    lock.unlock();
    failWithError(state.authenticationError);
}

bool NXHTTPRequest::applyCredentials(const NXCredentialsPtr& credentials) {
    return applyCredentialsFor(serverSide(), credentials);
}

bool NXHTTPRequest::applyProxyCredentials(const NXCredentialsPtr& credentials) {
    return applyCredentialsFor(proxySide(), credentials);
}

// Puts the credentials on the outgoing message and, if that worked, remembers them in the stores
// the request allows and on the request itself. False leaves the request's own credentials as they
// were.
bool NXHTTPRequest::applyCredentialsFor(const AuthenticationSide& side, const NXCredentialsPtr& credentials) {
    // Counted before any check, so that an attempt that fails at once still moves the request
    // towards its limit.
    ++(this->*side.retryCount);
    const auto& authentication = this->*side.authentication;
    if (!credentials || !authentication || !request_) return false;
    if (!authentication->applyCredentials(*request_, *credentials)) {
        // Credentials the scheme cannot use must not be offered to other requests.
        side.removeFromSession(credentials);
        return false;
    }
    // Applying only writes to the message; the server or proxy has not accepted anything yet. That
    // is why answerChallenge takes rejected credentials out of the session list again.
    if (useKeychainPersistence_) (this->*side.saveToKeychain)(credentials);
    if (useSessionPersistence_) {
        NXSessionCredentials entry;
        // The challenge object is shared through the entry, which lets applyAuthorizationHeader
        // answer for a later request before it is challenged.
        entry.authentication = authentication;
        entry.credentials = credentials;
        entry.authenticationScheme = (this->*side.scheme)();
        if (side.isProxy) {
            entry.host = proxyHost();
            entry.port = proxyPort_;
        } else {
            entry.url = url_;
            // An empty realm stays unset in the entry, and findSessionAuthenticationCredentials
            // does not compare an unset realm.
            if (const std::string realm = authenticationRealm(); !realm.empty())
                entry.authenticationRealm = realm;
        }
        side.storeInSession(entry);
    }
    (this->*side.setCredentials)(credentials);
    return true;
}

// ---- Finding credentials ----

namespace {

// The account domain of schemes that need one: the given domain, else the part before a single
// backslash of the user name, else nothing.
void splitAccountDomain(std::string& user, std::optional<std::string>& accountDomain,
                        const std::vector<std::string>& domains) {
    // The first domain that is not empty wins, and the user name then stays whole even if it has a
    // backslash.
    for (const auto& candidate : domains) {
        if (!candidate.empty()) {
            accountDomain = candidate;
            return;
        }
    }
    const auto slash = user.find('\\');
    // CORP\ann becomes domain CORP and user ann. A name with two backslashes, such as A\B\ann, is
    // left whole.
    if (slash != std::string::npos && user.find('\\', slash + 1) == std::string::npos) {
        accountDomain = user.substr(0, slash);
        user = user.substr(slash + 1);
        return;
    }
    // Set to an empty string, not left unset, to tell a scheme that needs a domain from one that
    // does not.
    accountDomain = "";
}

}  // namespace

// Tries the URL, the main request, this request's own fields and then the saved credentials. Each
// source is used only if those before it gave no complete pair, and it replaces name and password
// together, so the two never come from different sources.
NXCredentialsPtr NXHTTPRequest::findCredentials() {
    std::string user, secret;
    const auto address = url();
    if (address.hasUserInfo() && !address.user().empty()) {
        user = address.user();
        secret = address.password();
    }
    if (user.empty() || secret.empty()) {
        if (auto main = mainRequest(); main && !main->username().empty() && !main->password().empty()) {
            user = main->username();
            secret = main->password();
        }
    }
    if (user.empty() || secret.empty()) {
        if (!username().empty() && !password().empty()) {
            user = username();
            secret = password();
        }
    }
    // The saved credentials are looked up by the realm of the challenge, so answerChallenge has to
    // set the realm before it calls this.
    if ((user.empty() || secret.empty()) && useKeychainPersistence_) {
        if (auto saved = storage().defaultCredentialForProtectionSpace(serverSpace(
                address.host(), address.effectivePort(), address.scheme(), authenticationRealm()))) {
            user = saved->user;
            secret = saved->password;
        }
    }
    if (user.empty() || secret.empty()) return nullptr;
    std::optional<std::string> accountDomain;
    // The name is split only for a scheme that needs a domain; for the others a backslash remains
    // part of the name.
    if (requestAuthentication_ && requestAuthentication_->requiresAccountDomain())
        splitAccountDomain(user, accountDomain, {domain()});
    return std::make_shared<HTTPCredentials>(HTTPCredentials{user, secret, accountDomain});
}

// Tries the main request's proxy fields, then this request's own, and takes each pair whole, as
// findCredentials does.
NXCredentialsPtr NXHTTPRequest::findProxyCredentials() {
    std::string user, secret;
    if (auto main = mainRequest(); main && !main->proxyUsername().empty() && !main->proxyPassword().empty()) {
        user = main->proxyUsername();
        secret = main->proxyPassword();
    }
    if ((user.empty() || secret.empty()) && !proxyUsername().empty() && !proxyPassword().empty()) {
        user = proxyUsername();
        secret = proxyPassword();
    }
    // With NTLM the name and password meant for the server also serve the proxy, if no proxy pair
    // was given.
    if ((user.empty() || secret.empty()) &&
        proxyAuthenticationScheme() == platform::net::AuthenticationSchemeNTLM && !username().empty() &&
        !password().empty()) {
        user = username();
        secret = password();
    }
    if (user.empty() || secret.empty()) {
        // Saved proxy credentials are used whatever useKeychainPersistence says.
        if (auto saved = savedCredentialsForProxy_port_protocol_realm(proxyHost(), proxyPort_, "",
                                                                      proxyAuthenticationRealm())) {
            user = saved->user;
            secret = saved->password;
        }
    }
    if (user.empty() || secret.empty()) return nullptr;
    std::optional<std::string> accountDomain;
    // The proxy's own domain goes before the general one.
    if (proxyAuthentication_ && proxyAuthentication_->requiresAccountDomain())
        splitAccountDomain(user, accountDomain, {proxyDomain(), domain()});
    return std::make_shared<HTTPCredentials>(HTTPCredentials{user, secret, accountDomain});
}

// Looks for an entry with the same URL and falls back on the first that shares host, port and
// scheme. An entry for /a can therefore serve /b on the same server, but an exact match later in
// the list still wins. The result is a copy, usable after the lock is released.
std::optional<NXSessionCredentials> NXHTTPRequest::findSessionAuthenticationCredentials() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    const auto address = url();
    const std::string realm = authenticationRealm();
    const std::string user = username(), secret = password();
    std::optional<NXSessionCredentials> close;
    for (const auto& entry : state.sessionCredentialsStore) {
        const bool exact = entry.url == address;
        // Only the first near match that passes the checks below is kept; once there is one, just
        // exact matches are considered.
        const bool near = !exact && !close && entry.url.host() == address.host() &&
                          entry.url.port() == address.port() && entry.url.scheme() == address.scheme();
        if (!exact && !near) continue;
        // Realms are compared only if both are known. Before the first challenge the request may
        // have none, and then any realm fits.
        if (!realm.empty() && entry.authenticationRealm && *entry.authenticationRealm != realm) continue;
        // A request with its own complete name and password takes no entry that belongs to another
        // user.
        if (!user.empty() && !secret.empty() && entry.credentials &&
            (entry.credentials->username != user || entry.credentials->password != secret))
            continue;
        if (exact) return entry;
        close = entry;
    }
    return close;
}

std::optional<NXSessionCredentials> NXHTTPRequest::findSessionProxyAuthenticationCredentials() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    const std::string host = proxyHost();
    // A proxy is known by host and port alone; realm and user name play no part here.
    for (const auto& entry : state.sessionProxyCredentialsStore) {
        if (entry.host == host && entry.port == proxyPort_) return entry;
    }
    return std::nullopt;
}

// ---- Asking the delegate ----

namespace {

// The queue is asked only if there is no delegate at all. A delegate that does not respond to the
// selector is not replaced by the queue.
std::shared_ptr<NXHTTPReceiver> receiverAnswering(const NXHTTPRequest& request, const char* selector) {
    std::shared_ptr<NXHTTPReceiver> receiver = request.delegate();
    if (!receiver) receiver = request.queue();
    if (!receiver || !receiver->respondsToSelector(selector)) return nullptr;
    return receiver;
}

}  // namespace

bool NXHTTPRequest::willAskDelegateForCredentials() {
    return willAskDelegate(serverSide());
}

bool NXHTTPRequest::willAskDelegateForProxyCredentials() {
    return willAskDelegate(proxySide());
}

void NXHTTPRequest::askDelegateForCredentials() {
    askDelegate(serverSide());
}

void NXHTTPRequest::askDelegateForProxyCredentials() {
    askDelegate(proxySide());
}

// True means the question has been put on the main loop, not that it was answered. Synchronous
// requests never ask. The posted call holds the request, so it lives at least until the question
// is put.
bool NXHTTPRequest::willAskDelegate(const AuthenticationSide& side) {
    if (isSynchronous_ || !receiverAnswering(*this, side.delegateSelector)) return false;
    platform::RunLoop::main().perform([self = shared_from_this(), &side] { self->askDelegate(side); });
    return true;
}

void NXHTTPRequest::askDelegate(const AuthenticationSide& side) {
    // Looked up again, because the delegate may have changed between posting the call and running
    // it.
    auto receiver = receiverAnswering(*this, side.delegateSelector);
    if (auto* target = dynamic_cast<NXHTTPRequestDelegate*>(receiver.get()))
        target->requestSelector(side.delegateSelector, shared_from_this());
}

// To be called after new credentials were set. If the message still exists the challenge is
// answered with them; otherwise the request starts from the beginning through main.
void NXHTTPRequest::retryUsingSuppliedCredentials() {
    performOnNetworkThread([](NXHTTPRequest& self) {
        // The same lock handleNetworkEvent takes, so no stream event is handled in between.
        std::lock_guard lock(self.cancelledLock_);
        if (self.request_) {
            self.attemptToApplyCredentialsAndResume();
        } else {
            self.main();
        }
    });
}

// Moves the failure to the network thread, where the other steps of the request run.
void NXHTTPRequest::cancelAuthentication() {
    performOnNetworkThread([](NXHTTPRequest& self) { self.failAuthentication(); });
}

void NXHTTPRequest::failAuthentication() {
    failWithError(NXHTTPRequestClassState().authenticationError);
}

// ---- Saved credentials ----

void NXHTTPRequest::saveCredentialsToKeychain(const NXCredentialsPtr& credentials) {
    // Only name and password are saved; the account domain is not part of the record. The key has
    // to match the one findCredentials builds, down to the effective port and the realm.
    const auto address = url();
    saveCredentials_forHost_port_protocol_realm(
        URLCredential{credentials->username, credentials->password, URLCredential::Persistence::Permanent},
        address.host(), address.effectivePort(), address.scheme(), authenticationRealm());
}

void NXHTTPRequest::saveProxyCredentialsToKeychain(const NXCredentialsPtr& credentials) {
    // The key matches the lookup in findProxyCredentials: proxy host, port and realm.
    saveCredentials_forProxy_port_realm(
        URLCredential{credentials->username, credentials->password, URLCredential::Persistence::Permanent},
        proxyHost(), proxyPort_, proxyAuthenticationRealm());
}

void NXHTTPRequest::saveCredentials_forHost_port_protocol_realm(const URLCredential& credential,
                                                                const std::string& host, int port,
                                                                const std::string& protocol,
                                                                const std::string& realm) {
    storage().setDefaultCredential(credential, serverSpace(host, port, protocol, realm));
}

void NXHTTPRequest::saveCredentials_forProxy_port_realm(const URLCredential& credential,
                                                        const std::string& host, int port,
                                                        const std::string& realm) {
    storage().setDefaultCredential(credential, proxySpace(host, port, realm));
}

std::optional<URLCredential> NXHTTPRequest::savedCredentialsForHost_port_protocol_realm(
    const std::string& host, int port, const std::string& protocol, const std::string& realm) {
    return storage().defaultCredentialForProtectionSpace(serverSpace(host, port, protocol, realm));
}

// The protocol argument is ignored, because proxySpace sets its own.
std::optional<URLCredential> NXHTTPRequest::savedCredentialsForProxy_port_protocol_realm(
    const std::string& host, int port, const std::string&, const std::string& realm) {
    return storage().defaultCredentialForProtectionSpace(proxySpace(host, port, realm));
}

void NXHTTPRequest::removeCredentialsForHost_port_protocol_realm(const std::string& host, int port,
                                                                 const std::string& protocol,
                                                                 const std::string& realm) {
    const auto space = serverSpace(host, port, protocol, realm);
    // The store removes a credential by its value and key, so the saved one is fetched first. If
    // there is none, nothing happens.
    if (auto saved = storage().defaultCredentialForProtectionSpace(space))
        storage().removeCredential(*saved, space);
}

void NXHTTPRequest::removeCredentialsForProxy_port_realm(const std::string& host, int port,
                                                         const std::string& realm) {
    const auto space = proxySpace(host, port, realm);
    if (auto saved = storage().defaultCredentialForProtectionSpace(space))
        storage().removeCredential(*saved, space);
}

// ---- Session stores ----

std::vector<NXSessionCredentials> NXHTTPRequest::sessionCredentialsStore() {
    auto& state = NXHTTPRequestClassState();
    // The list is copied under the lock, so the caller can walk it while other requests change the
    // original.
    std::lock_guard lock(state.sessionCredentialsLock);
    return state.sessionCredentialsStore;
}

std::vector<NXSessionCredentials> NXHTTPRequest::sessionProxyCredentialsStore() {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    return state.sessionProxyCredentialsStore;
}

namespace {

// An entry with the same credentials object is replaced and moves to the end. The objects are
// compared by pointer, so equal names and passwords in two objects make two entries. Callers must
// hold the session lock.
void storeEntry(std::vector<NXSessionCredentials>& store, const NXSessionCredentials& entry) {
    for (auto it = store.begin(); it != store.end(); ++it) {
        if (it->credentials == entry.credentials) {
            store.erase(it);
            break;
        }
    }
    store.push_back(entry);
}

// Also compares by pointer: a new object with the same name and password removes nothing. Callers
// must hold the session lock.
void removeEntry(std::vector<NXSessionCredentials>& store, const NXCredentialsPtr& credentials) {
    if (!credentials) return;
    for (auto it = store.begin(); it != store.end(); ++it) {
        if (it->credentials == credentials) {
            store.erase(it);
            return;
        }
    }
}

}  // namespace

void NXHTTPRequest::storeAuthenticationCredentialsInSessionStore(const NXSessionCredentials& entry) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    storeEntry(state.sessionCredentialsStore, entry);
}

void NXHTTPRequest::storeProxyAuthenticationCredentialsInSessionStore(const NXSessionCredentials& entry) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    storeEntry(state.sessionProxyCredentialsStore, entry);
}

void NXHTTPRequest::removeAuthenticationCredentialsFromSessionStore(const NXCredentialsPtr& credentials) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    removeEntry(state.sessionCredentialsStore, credentials);
}

void NXHTTPRequest::removeProxyAuthenticationCredentialsFromSessionStore(
    const NXCredentialsPtr& credentials) {
    auto& state = NXHTTPRequestClassState();
    std::lock_guard lock(state.sessionCredentialsLock);
    removeEntry(state.sessionProxyCredentialsStore, credentials);
}
