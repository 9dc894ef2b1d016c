// The class-level state shared by every NXHTTPRequest of the process (and its subclasses):
// the pool of kept-alive connections and its serial numbers, the bandwidth measurement, the
// session cookies and credential stores, the fixed errors, the shared queue and the network
// thread. Made once on first use and never destroyed, because the network thread may use it
// until the process ends. Each group has its own lock, as noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http/NXHTTPRequest.h"

struct NXHTTPRequestState {
    NXHTTPRequestState();

    // Connections lock: pool, serial numbers, running-stream count, activity flag, queue width.
    std::recursive_mutex connectionsLock;
    std::vector<std::shared_ptr<NXConnectionRecord>> persistentConnectionsPool;
    long nextConnectionNumberToCreate = 0;
    long nextRequestID = 0;
    long runningRequestCount = 0;
    bool shouldUpdateNetworkActivityIndicator = true;

    // Progress lock: one request at a time reports its progress, so the fractions a receiver is
    // sent follow one another in order.
    std::recursive_mutex progressLock;

    // Bandwidth lock (not recursive).
    std::mutex bandwidthLock;
    std::uint32_t maxBandwidthPerSecond = 0;
    std::uint32_t bandwidthUsedInLastSecond = 0;
    std::optional<platform::Date> bandwidthMeasurementDate;
    std::vector<std::uint32_t> bandwidthUsageTracker;
    std::uint32_t averageBandwidthUsedPerSecond = 0;
    std::optional<platform::Date> throttleWakeUpTime;

    std::recursive_mutex sessionCookiesLock;
    std::optional<std::vector<platform::net::HTTPCookie>> sessionCookies;  // guarded by sessionCookiesLock

    // Session credentials lock: both stores.
    std::recursive_mutex sessionCredentialsLock;
    std::vector<NXSessionCredentials> sessionCredentialsStore;
    std::vector<NXSessionCredentials> sessionProxyCredentialsStore;

    // Held while a challenged request looks up credentials and decides whether to ask its delegate:
    // one request at a time.
    std::recursive_mutex delegateAuthenticationLock;

    // Made by the constructor and never changed: any thread.
    NXErrorPtr requestTimedOutError;
    NXErrorPtr authenticationError;
    NXErrorPtr requestCancelledError;
    NXErrorPtr unableToCreateRequestError;
    NXErrorPtr tooMuchRedirectionError;

    platform::OperationQueue sharedQueue{4};  // locks itself

    std::atomic<double> defaultTimeOutSeconds{10.0};  // any thread

    // Guards what the class itself synchronises on: user agent, default cache.
    std::mutex classLock;
    std::optional<std::string> defaultUserAgent;
    std::shared_ptr<NXHTTPCacheDelegate> defaultCache;
};

NXHTTPRequestState& NXHTTPRequestClassState();

// The value of a response header field; nullopt when the answer has none (or no head yet).
std::optional<std::string> NXResponseHeaderValue(const platform::net::HTTPHeaderDictionary& headers,
                                                 const char* name);
std::optional<std::string> NXResponseHeaderValue(
    const std::optional<platform::net::HTTPHeaderDictionary>& headers, const char* name);
