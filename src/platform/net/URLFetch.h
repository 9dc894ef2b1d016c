// platform::net::fetchURLContents: fetches an address into memory in one blocking call, for the
// small lookups (an update list, a cover picture) that need no progress or resume.
// It follows up to five redirects, inflates compressed bodies, checks certificates, and goes
// through the system proxy settings. Safe on any thread; it blocks the calling thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>

#include "platform/foundation/Exception.h"
#include "platform/foundation/Value.h"
#include "platform/net/Forward.h"

namespace platform::net {

struct URLFetchOptions {
    double timeoutSeconds = 30;
    // A longer body fails (NetworkResponseTooLarge) instead of filling the memory.
    std::size_t maximumBytes = 64u << 20;
    // When given, setting it from another thread ends the fetch (NetworkCancelled) at the transfer's
    // next progress report, about a second at most.
    const std::atomic<bool>* cancelled = nullptr;
};

// Sets up the transfer library, once per process. A program that fetches on threads it may leave
// running at exit calls it first, so that the library's own clean-up at exit is registered before
// anything that waits for those threads.
void prepareURLFetching();

// The body of a 2xx response; otherwise nullopt with the reason in `error` (a status other than
// 2xx gives NetworkErrorDomain/NetworkHTTPStatus with the status under "statusCode").
std::optional<platform::Data> fetchURLContents(const URL& url, const URLFetchOptions& options = {},
                                               platform::Error* error = nullptr);

}  // namespace platform::net
