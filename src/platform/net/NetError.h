// Error domains and codes of the network layer. Failures are platform::Error values whose domain
// says which layer failed, so callers test symbols rather than the numbers of one system:
//   POSIXErrorDomain       the socket's errno (ENOTCONN, EPIPE, ECONNREFUSED ...)
//   NetworkErrorDomain     the transfer as a whole (host not found, connection lost ...)
//   TLSErrorDomain         the secure connection: codes from TLSErrorFirst to TLSErrorLast
//   HTTPStreamErrorDomain  authentication objects (bad user name, bad password)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Exception.h"

namespace platform::net {

inline constexpr std::string_view POSIXErrorDomain = "POSIXErrorDomain";
inline constexpr std::string_view NetworkErrorDomain = "NetworkErrorDomain";
inline constexpr std::string_view TLSErrorDomain = "TLSErrorDomain";
inline constexpr std::string_view HTTPStreamErrorDomain = "HTTPStreamErrorDomain";

// The user-information key under which an error keeps the error that caused it.
inline constexpr std::string_view UnderlyingErrorKey = "NSUnderlyingError";

// NetworkErrorDomain
enum NetworkErrorCode : long {
    NetworkUnknown = -1,
    NetworkCancelled = -999,
    NetworkBadURL = -1000,
    NetworkTimedOut = -1001,
    NetworkUnsupportedURL = -1002,
    NetworkCannotFindHost = -1003,
    NetworkCannotConnectToHost = -1004,
    NetworkConnectionLost = -1005,
    NetworkBadServerResponse = -1011,
    NetworkBodyStreamFailed = -1021,
    NetworkResponseTooLarge = -1103,
    NetworkHTTPStatus = -1200,  // a one-call fetch got a status other than 2xx
};

// TLSErrorDomain
enum TLSErrorCode : long {
    TLSProtocolError = -9800,
    TLSHandshakeFailed = -9801,
    TLSCertificateChainInvalid = -9807,
    TLSBadCertificate = -9808,
    TLSUnknownRootCertificate = -9812,
    TLSNoRootCertificate = -9813,
    TLSCertificateExpired = -9814,
    TLSCertificateNotYetValid = -9815,
    TLSBadCipherSuite = -9818,
};
inline constexpr long TLSErrorFirst = -9818;
inline constexpr long TLSErrorLast = -9800;

// HTTPStreamErrorDomain
enum HTTPStreamErrorCode : long {
    HTTPAuthenticationTypeUnsupported = -1000,
    HTTPAuthenticationBadUserName = -1001,
    HTTPAuthenticationBadPassword = -1002,
};

inline platform::Error makeError(std::string_view domain, long code, std::string description) {
    platform::Error error;
    error.domain = std::string(domain);
    error.code = code;
    error.userInfo[std::string(LocalizedDescriptionKey)] = std::move(description);
    return error;
}

// Errors nest inside one another's user information as a dictionary of domain, code and user
// information, so that they stay plain values.
inline void setUnderlyingError(platform::Error& error, const platform::Error& cause) {
    platform::Value nested = platform::Value::dictionary();
    nested.set("domain", cause.domain);
    nested.set("code", static_cast<long long>(cause.code));
    nested.set("userInfo", platform::Value(cause.userInfo));
    error.userInfo[std::string(UnderlyingErrorKey)] = std::move(nested);
}

inline std::optional<platform::Error> underlyingError(const platform::Error& error) {
    auto it = error.userInfo.find(UnderlyingErrorKey);
    if (it == error.userInfo.end() || !it->second.isDictionary()) return std::nullopt;
    platform::Error cause;
    cause.domain = it->second["domain"].toString();
    cause.code = static_cast<long>(it->second["code"].toInteger());
    cause.userInfo = it->second["userInfo"].dictionaryValue();
    return cause;
}

}  // namespace platform::net
