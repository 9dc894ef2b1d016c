// What the HTTP client tests share: a receiver that records every report it answers, a way to
// run a request to its end on the main loop, and the servers' deterministic body.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocalServer.h"
#include "http/NXHTTPRequest.h"

namespace vantrel::testing {

// Byte i of every body the test server makes is i % 251.
std::string pattern(std::size_t start, std::size_t end);
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
platform::net::URL urlOf(const std::string& text);

class Recorder : public NXHTTPRequestDelegate, public NXHTTPProgressDelegate {
public:
    // Answers the usual start, finish and failure reports and the byte counts; more can be added.
    Recorder();
    explicit Recorder(std::initializer_list<NXSelector> answered);
    bool respondsToSelector(const NXSelector& selector) const override;
    void answer(const NXSelector& selector) { answered_.push_back(selector); }

    void requestSelector(const NXSelector& selector, const NXHTTPRequestPtr& request) override;
    void requestDidReceiveResponseHeaders(const NXSelector& selector, const NXHTTPRequestPtr& request,
                                          const platform::net::HTTPHeaderDictionary& headers) override;
    void requestWillRedirectToURL(const NXSelector& selector, const NXHTTPRequestPtr& request,
                                  const platform::net::URL& url) override;
    void requestDidReceiveData(const NXSelector& selector, const NXHTTPRequestPtr& request,
                               const platform::Data& data) override;
    void requestDidReceiveBytes(const NXHTTPRequestPtr& request, std::int64_t bytes) override;
    void requestDidSendBytes(const NXHTTPRequestPtr& request, std::int64_t bytes) override;
    void requestIncrementDownloadSizeBy(const NXHTTPRequestPtr& request, std::int64_t bytes) override;
    void requestIncrementUploadSizeBy(const NXHTTPRequestPtr& request, std::int64_t bytes) override;
    void setMaxValue(double value) override;
    void setDoubleValue(double value) override;

    // Reports in order of arrival, by selector name.
    std::vector<std::string> events;
    std::vector<std::int64_t> received, sent, downloadSizes, uploadSizes;
    std::vector<double> fractions;
    std::string data;
    std::optional<double> maxValue;
    std::function<void(const NXSelector&, const NXHTTPRequestPtr&)> onRequest;

    int count(const std::string& selector) const;
    bool ended() const;
    std::int64_t sum(const std::vector<std::int64_t>& values) const;

private:
    std::vector<NXSelector> answered_;
};

// Makes a request reporting to the recorder as its delegate.
NXHTTPRequestPtr makeRequest(const std::string& url, const std::shared_ptr<Recorder>& recorder);
// Starts the request on the shared queue and runs the main loop until its end was reported.
bool runToEnd(const NXHTTPRequestPtr& request, const std::shared_ptr<Recorder>& recorder,
              double seconds = 30);
// Runs the main loop until the request's end was reported (it was started elsewhere).
bool waitForEnd(const std::shared_ptr<Recorder>& recorder, double seconds = 30);
// The value of a header as the echo route reports it; nullopt when it was not sent.
std::optional<std::string> echoedHeader(const std::string& echo, const std::string& name);
long errorCode(const NXHTTPRequestPtr& request);

}  // namespace vantrel::testing
