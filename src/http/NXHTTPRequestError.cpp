/*
 * Fills a new error on each call and returns it as a pointer to const; a null cause leaves no
 * underlying error recorded.
 */
#include "http/NXHTTPRequestError.h"

#include "platform/net/NetError.h"

NXErrorPtr NXHTTPRequestMakeError(long code, std::string description, const platform::Error* underlying) {
    auto error = std::make_shared<platform::Error>();
    error->domain = NXHTTPRequestErrorDomain;
    error->code = code;
    error->userInfo[std::string(platform::LocalizedDescriptionKey)] = std::move(description);
    if (underlying) platform::net::setUnderlyingError(*error, *underlying);
    return error;
}
