/*
 * Ties a request under test to the assertions made about it. makeRequest sets a Recorder as the
 * delegate, the callbacks append to its public fields while the main loop turns, and runToEnd
 * keeps that loop turning until an end report is among the events. The remaining helpers make
 * predictable bodies, move whole files to and from disk and pick a header out of the echoed text.
 */
#include "HTTPTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <numeric>
#include <regex>
#include <sstream>

#include "platform/foundation/RunLoop.h"

namespace vantrel::testing {

// The range is half open: pattern(250, 253) gives the bytes 250, 0 and 1. Since 251 is prime, a
// block shifted by a power-of-two buffer size does not match. start must not exceed end, or the
// unsigned difference wraps.
std::string pattern(std::size_t start, std::size_t end) {
    std::string bytes;
    bytes.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) bytes.push_back(static_cast<char>(i % 251));
    return bytes;
}

// A file that cannot be opened reads as an empty string, so a test should compare with the bytes
// it expects.
std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces earlier content. The stream closes on leaving the function, so the file can be read as
// soon as this returns.
void writeFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

platform::net::URL urlOf(const std::string& text) {
    return *platform::net::URL::URLWithString(text);
}

// No authentication question is listed, so respondsToSelector refuses those until a test adds them
// with answer().
Recorder::Recorder()
    : answered_{"requestStarted:",
                "requestFinished:",
                "requestFailed:",
                "request:didReceiveBytes:",
                "request:didSendBytes:",
                "request:incrementDownloadSizeBy:",
                "request:incrementUploadSizeBy:",
                "request:didReceiveResponseHeaders:",
                "requestRedirected:",
                "setMaxValue:",
                "setDoubleValue:"} {}

Recorder::Recorder(std::initializer_list<NXSelector> answered) : answered_(answered) {}

bool Recorder::respondsToSelector(const NXSelector& selector) const {
    return std::find(answered_.begin(), answered_.end(), selector) != answered_.end();
}

// The event is stored before the hook runs, so a hook that calls count() already sees the current
// report.
void Recorder::requestSelector(const NXSelector& selector, const NXHTTPRequestPtr& request) {
    EXPECT_TRUE(platform::RunLoop::isMainThread());
    events.push_back(selector);
    if (onRequest) onRequest(selector, request);
}

void Recorder::requestDidReceiveResponseHeaders(const NXSelector& selector, const NXHTTPRequestPtr&,
                                                const platform::net::HTTPHeaderDictionary&) {
    events.push_back(selector);
}

// The URL is appended to the stored event, so count() with the bare selector does not find it; the
// hook still gets the bare selector.
void Recorder::requestWillRedirectToURL(const NXSelector& selector, const NXHTTPRequestPtr& request,
                                        const platform::net::URL& url) {
    events.push_back(selector + url.absoluteString());
    if (onRequest) onRequest(selector, request);
}

void Recorder::requestDidReceiveData(const NXSelector& selector, const NXHTTPRequestPtr&,
                                     const platform::Data& bytes) {
    events.push_back(selector);
    data.append(bytes.begin(), bytes.end());
}

// Byte reports go into their own lists and not into events, so count() stays 0 for them.
void Recorder::requestDidReceiveBytes(const NXHTTPRequestPtr&, std::int64_t bytes) {
    received.push_back(bytes);
}
void Recorder::requestDidSendBytes(const NXHTTPRequestPtr&, std::int64_t bytes) {
    sent.push_back(bytes);
}
void Recorder::requestIncrementDownloadSizeBy(const NXHTTPRequestPtr&, std::int64_t bytes) {
    downloadSizes.push_back(bytes);
}
void Recorder::requestIncrementUploadSizeBy(const NXHTTPRequestPtr&, std::int64_t bytes) {
    uploadSizes.push_back(bytes);
}
void Recorder::setMaxValue(double value) {
    maxValue = value;
}
void Recorder::setDoubleValue(double value) {
    fractions.push_back(value);
}

int Recorder::count(const std::string& selector) const {
    return static_cast<int>(std::count(events.begin(), events.end(), selector));
}

// Stays true once an end was recorded, so a Recorder used for a second request would end that wait
// at once. Use a new one for each request.
bool Recorder::ended() const {
    return std::any_of(events.begin(), events.end(),
                       [](const std::string& e) { return e == "requestFinished:" || e == "requestFailed:"; });
}

std::int64_t Recorder::sum(const std::vector<std::int64_t>& values) const {
    return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

NXHTTPRequestPtr makeRequest(const std::string& url, const std::shared_ptr<Recorder>& recorder) {
    auto request = NXHTTPRequest::requestWithURL(urlOf(url));
    request->setDelegate(recorder);
    return request;
}

bool waitForEnd(const std::shared_ptr<Recorder>& recorder, double seconds) {
    return platform::RunLoop::main().runUntil([&] { return recorder->ended(); }, seconds);
}

bool runToEnd(const NXHTTPRequestPtr& request, const std::shared_ptr<Recorder>& recorder, double seconds) {
    request->startAsynchronous();
    const bool ended = waitForEnd(recorder, seconds);
    // Reports queued just before the end (progress) arrive with it.
    platform::RunLoop::main().runFor(0.05);
    // The result dates from before the extra turn of the loop, so an end reported only during that
    // turn still returns false.
    return ended;
}

// Finds a pair such as ["X-Test-Proxy", "forward"] and returns forward. The case of the name is
// ignored, backslash escapes in the value are returned as they stand, and the name enters the
// expression unescaped, so it must hold no special characters.
std::optional<std::string> echoedHeader(const std::string& echo, const std::string& name) {
    const std::regex field("\\[\"" + name + "\", \"((?:[^\"\\\\]|\\\\.)*)\"\\]", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(echo, match, field)) return std::nullopt;
    return match[1].str();
}

long errorCode(const NXHTTPRequestPtr& request) {
    return request->error() ? request->error()->code : 0;
}

}  // namespace vantrel::testing
