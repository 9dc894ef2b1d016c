// The roles of the objects a request reports to. A receiver answers only the operations it says
// it answers (respondsToSelector); a request sends nothing else to it. Operations are named as
// selectors, so a request can be told to report its start, end or failure under other names
// ("requestDidStart:" in place of "requestStarted:").
//   NXHTTPRequestDelegate  the delegate and the queue object: start, headers, redirects, end,
//                          failure, body data and the two credential questions.
//   NXHTTPProgressDelegate the queue object and the progress receivers: byte counts and sizes,
//                          and, for progress indicators, a fraction from 0 to 1.
//   NXHTTPCacheDelegate    a response cache (nothing in the program sets one).
// Every report arrives on the main thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URL.h"

class NXHTTPRequest;

// The name of an operation, as "requestFinished:" or "request:didReceiveBytes:".
using NXSelector = std::string;

class NXHTTPReceiver {
public:
    NXHTTPReceiver() = default;
    explicit NXHTTPReceiver(std::initializer_list<NXSelector> answered) : answered_(answered) {}
    virtual ~NXHTTPReceiver() = default;

    // Whether this receiver answers the operation; by default, the names given at construction.
    virtual bool respondsToSelector(const NXSelector& selector) const {
        return answered_.count(selector) > 0;
    }

private:
    std::set<NXSelector> answered_;
};

class NXHTTPRequestDelegate : public virtual NXHTTPReceiver {
public:
    // The operations whose one argument is the request: the start, finish and failure reports
    // (under the names the request was given), "requestRedirected:",
    // "authenticationNeededForRequest:" and "proxyAuthenticationNeededForRequest:".
    virtual void requestSelector(const NXSelector& selector, const std::shared_ptr<NXHTTPRequest>& request) {
        (void)selector, (void)request;
    }
    // "request:didReceiveResponseHeaders:" or the name the request was given for it.
    virtual void requestDidReceiveResponseHeaders(const NXSelector& selector,
                                                  const std::shared_ptr<NXHTTPRequest>& request,
                                                  const platform::net::HTTPHeaderDictionary& headers) {
        (void)selector, (void)request, (void)headers;
    }
    // "request:willRedirectToURL:" or the name the request was given. A receiver that answers it
    // decides: it calls the request's redirectToURL (or cancels the request).
    virtual void requestWillRedirectToURL(const NXSelector& selector,
                                          const std::shared_ptr<NXHTTPRequest>& request,
                                          const platform::net::URL& url) {
        (void)selector, (void)request, (void)url;
    }
    // "request:didReceiveData:" or the name the request was given. A delegate that answers it takes
    // the body piece by piece; the request then keeps none of it.
    virtual void requestDidReceiveData(const NXSelector& selector,
                                       const std::shared_ptr<NXHTTPRequest>& request,
                                       const platform::Data& data) {
        (void)selector, (void)request, (void)data;
    }
};

class NXHTTPProgressDelegate : public virtual NXHTTPReceiver {
public:
    // "request:didReceiveBytes:", "request:didSendBytes:": bytes since the last report (may be negative).
    virtual void requestDidReceiveBytes(const std::shared_ptr<NXHTTPRequest>& request, std::int64_t bytes) {
        (void)request, (void)bytes;
    }
    virtual void requestDidSendBytes(const std::shared_ptr<NXHTTPRequest>& request, std::int64_t bytes) {
        (void)request, (void)bytes;
    }
    // "request:incrementDownloadSizeBy:", "request:incrementUploadSizeBy:": the expected total grows.
    virtual void requestIncrementDownloadSizeBy(const std::shared_ptr<NXHTTPRequest>& request,
                                                std::int64_t bytes) {
        (void)request, (void)bytes;
    }
    virtual void requestIncrementUploadSizeBy(const std::shared_ptr<NXHTTPRequest>& request,
                                              std::int64_t bytes) {
        (void)request, (void)bytes;
    }
    // "setMaxValue:", "setDoubleValue:": for progress indicators.
    virtual void setMaxValue(double value) { (void)value; }
    virtual void setDoubleValue(double value) { (void)value; }
};

// Operations are sent whether or not the cache says it answers them.
class NXHTTPCacheDelegate {
public:
    virtual ~NXHTTPCacheDelegate() = default;
    virtual int defaultCachePolicy() = 0;
    virtual bool canUseCachedDataForRequest(const std::shared_ptr<NXHTTPRequest>& request) = 0;
    virtual std::optional<platform::net::HTTPHeaderDictionary> cachedResponseHeadersForURL(
        const platform::net::URL& url) = 0;
    virtual std::optional<platform::Data> cachedResponseDataForURL(const platform::net::URL& url) = 0;
    virtual std::string pathToCachedResponseDataForURL(const platform::net::URL& url) = 0;
    virtual void updateExpiryForRequest(const std::shared_ptr<NXHTTPRequest>& request, double maxAge) = 0;
    virtual void storeResponseForRequest(const std::shared_ptr<NXHTTPRequest>& request, double maxAge) = 0;
    virtual void clearCachedResponsesForStoragePolicy(int storagePolicy) = 0;
};
