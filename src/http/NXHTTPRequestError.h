// Failures of the HTTP client: errors of the domain "NXHTTPRequestErrorDomain", codes 1 to 12.
// An error is shared by pointer: the five fixed errors (time-out, authentication, cancel, bad
// address, too many redirects) are the same objects for every request.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Exception.h"

inline constexpr const char* NXHTTPRequestErrorDomain = "NXHTTPRequestErrorDomain";

enum NXHTTPRequestErrorType : long {
    NXConnectionFailureErrorType = 1,
    NXRequestTimedOutErrorType = 2,
    NXAuthenticationErrorType = 3,
    NXRequestCancelledErrorType = 4,
    NXUnableToCreateRequestErrorType = 5,
    NXInternalErrorWhileBuildingRequestType = 6,
    NXInternalErrorWhileApplyingCredentialsType = 7,
    NXFileManagementError = 8,
    NXTooMuchRedirectionErrorType = 9,
    NXUnhandledExceptionError = 10,
    NXCompressionError = 11,
    // A body over one of the request's size limits (kept in memory, or inflated).
    NXResponseTooLargeErrorType = 12,
};

using NXErrorPtr = std::shared_ptr<const platform::Error>;

// An error of the domain with the description (and, when given, the error that caused it).
NXErrorPtr NXHTTPRequestMakeError(long code, std::string description,
                                  const platform::Error* underlying = nullptr);
