// What an answer's head promises about its body (its length, the part it holds), whether the
// body kept those promises, and whether the transfer still moves fast enough to be alive.
#include <charconv>

#include <fmt/format.h>

#include "http/NXDataDecompressor.h"
#include "http/NXHTTPRequest.h"
#include "http/NXHTTPRequestState.h"

namespace {

// Strips only spaces and tabs. The result is a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole text as a decimal number; nullopt for anything else, or when it overflows.
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value, 10);
    // from_chars stops quietly at the first character that is no digit, so "12abc" would give 12;
    // comparing stop with end rejects it. Signs and leading spaces are refused as well, which is
    // why callers trim first where blanks are allowed.
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    return value;
}

NXErrorPtr refusal(std::string description) {
    return NXHTTPRequestMakeError(NXConnectionFailureErrorType, std::move(description));
}

}  // namespace

// "500, 500" gives 500, while "500, 501", "500," and an empty text give nullopt, as every item
// between commas has to be a number.
std::optional<std::uint64_t> NXHTTPRequest::parseContentLength(const std::string& text) {
    // Repeated fields arrive joined with ", "; they must agree.
    std::optional<std::uint64_t> length;
    std::string_view rest(text);
    for (;;) {
        const auto comma = rest.find(',');
        const auto value = decimal(trimmed(rest.substr(0, comma)));
        if (!value || (length && *length != *value)) return std::nullopt;
        length = value;
        if (comma == std::string_view::npos) return length;
        rest.remove_prefix(comma + 1);
    }
}

std::optional<NXContentRange> NXHTTPRequest::parseContentRange(const std::string& text) {
    std::string_view rest = trimmed(text);
    if (rest.substr(0, 6) != "bytes ") return std::nullopt;
    rest = trimmed(rest.substr(6));
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view span = rest.substr(0, slash);
    const std::string_view total = rest.substr(slash + 1);
    NXContentRange range;
    if (total != "*") {
        range.total = decimal(total);
        if (!range.total) return std::nullopt;
    }
    if (span == "*") return range;
    const auto dash = span.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    range.first = decimal(span.substr(0, dash));
    range.last = decimal(span.substr(dash + 1));
    // first and last are set together or not at all, so callers that have checked first may read
    // last.
    if (!range.first || !range.last) return std::nullopt;
    return range;
}

// Runs on the head of an answer, before its body is judged. It stores the lengths
// checkReceivedBody compares with later and returns an error for a head that contradicts itself.
NXErrorPtr NXHTTPRequest::readAnnouncedBodyLength(const platform::net::HTTPHeaderDictionary& headers) {
    // Cleared first, so that lengths from an earlier answer to the same request, such as a
    // redirect, are not applied to this one.
    announcedBodyLength_.reset();
    announcedRangeLength_.reset();
    const int status = responseStatusCode_;
    // These answers carry no body even when they name a length: for HEAD it is the length a GET
    // would have had. Storing it would make checkReceivedBody report a missing body.
    const bool hasBody = requestMethod_ != "HEAD" && status >= 200 && status != 204 && status != 304;
    if (const auto text = NXResponseHeaderValue(headers, "Content-Length")) {
        const auto length = parseContentLength(*text);
        if (!length)
            return refusal(
                fmt::format("The server announced a body length that is not a usable number ('{}')", *text));
        // A chunked body carries its own framing, which wins over the length.
        if (hasBody && !NXResponseHeaderValue(headers, "Transfer-Encoding")) announcedBodyLength_ = length;
    }
    if (status != 206) return nullptr;

    const std::string text = NXResponseHeaderValue(headers, "Content-Range").value_or("");
    const auto range = parseContentRange(text);
    if (!range || !range->first)
        return refusal(fmt::format("The server sent a part without saying which ('{}')", text));
    // Positions count from zero and last is included, so with a total of 1000 the highest valid
    // last is 999. "bytes 0-1000/1000" and "bytes 500-499/1000" are both refused.
    if (*range->last < *range->first || (range->total && *range->last >= *range->total))
        return refusal(fmt::format("The server sent a part whose range is impossible ('{}')", text));
    // Both ends belong to the part: 200-999 is 999 - 200 + 1 = 800 bytes.
    const std::uint64_t partLength = *range->last - *range->first + 1;
    if (announcedBodyLength_ && *announcedBodyLength_ != partLength)
        return refusal(fmt::format("The server sent a part of {} bytes that says it holds {} ('{}')",
                                   *announcedBodyLength_, partLength, text));
    // Asked for the rest of a file, a part that stops short of its end would leave a file that
    // looks complete and is not.
    const auto asked = request_ ? request_->headerFieldValue("Range") : std::nullopt;
    // A request ending in "-", such as "bytes=200-", asks for everything up to the end, so last +
    // 1 must equal the total. With the total given as "*" this cannot be checked, and the part is
    // accepted.
    if (asked && !asked->empty() && asked->back() == '-' && range->total && *range->last + 1 != *range->total)
        return refusal(
            fmt::format("The server sent a part that ends before the end of the file ('{}')", text));
    // Kept apart from announcedBodyLength_ because it is also known for a chunked part, whose
    // length then still gets checked.
    announcedRangeLength_ = partLength;
    return nullptr;
}

// Called once the body has ended. The byte counts are compared first, then a compressed body must
// prove complete by inflating to its end, which also catches a cut in a body that announced no
// length.
NXErrorPtr NXHTTPRequest::checkReceivedBody() {
    const std::uint64_t received = totalBytesRead_;
    if (announcedBodyLength_ && received != *announcedBodyLength_)
        return refusal(fmt::format("The server sent {} bytes of a body it announced as {} bytes", received,
                                   *announcedBodyLength_));
    if (announcedRangeLength_ && received != *announcedRangeLength_)
        return refusal(fmt::format("The server sent {} bytes of a part it announced as {} bytes", received,
                                   *announcedRangeLength_));
    // An empty body may still be labelled compressed; there is no stream in it to check.
    if (!isResponseCompressed() || received == 0) return nullptr;
    if (!shouldWaitToInflateCompressedResponses_) {
        const auto decompressor = dataDecompressor_.get();
        return decompressor && decompressor->streamEnded() ? nullptr
                                                           : NXDataDecompressor::truncatedStreamError();
    }
    // A file is inflated, and so checked, on its way to the destination.
    if (!downloadDestinationPath().empty()) return nullptr;
    const auto raw = rawResponseData_.get();
    if (!raw || raw->empty()) return nullptr;
    std::uint64_t limit = maximumInflatedResponseBytes_;
    // Zero means no limit for either setting, and the smaller real limit wins: 0 and 50 give 50,
    // 100 and 50 give 50. The memory limit applies here because this result is held in memory,
    // unlike a file download.
    if (maximumResponseBytesInMemory_ > 0 && (limit == 0 || maximumResponseBytesInMemory_ < limit))
        limit = maximumResponseBytesInMemory_;
    NXErrorPtr failure;
    auto inflated = NXDataDecompressor::uncompressData(*raw, &failure, limit);
    if (!inflated) return failure ? failure : NXDataDecompressor::truncatedStreamError();
    // The check has already done the work of inflating, so the result is kept.
    inflatedResponseData_.set(std::move(inflated));
    return nullptr;
}

// Meant to be called repeatedly during a transfer. It compares the bytes moved since the span
// began with the required rate, and judges only once a span has lasted at least timeOutSeconds_.
NXErrorPtr NXHTTPRequest::slowTransferError() {
    // Measured over the body only, and not while the bandwidth cap holds the stream back.
    const bool measured = minimumBytesPerSecond_ > 0 && timeOutSeconds_ > 0 && readStreamIsScheduled_ &&
                          !isBandwidthThrottled() &&
                          responseHeaders_.read([](const auto& headers) { return headers.has_value(); });
    const auto now = platform::Date::now();
    const std::uint64_t moved = totalBytesRead_;
    // Whenever measuring is off, the span is dropped, so throttled time never counts against the
    // server. The first measured call only starts a new span.
    if (!measured || !progressSpanStart_) {
        progressSpanStart_ = measured ? std::optional(now) : std::nullopt;
        progressSpanStartBytes_ = moved;
        return nullptr;
    }
    const double span = now.timeIntervalSince(*progressSpanStart_);
    if (span < timeOutSeconds_) return nullptr;
    const std::uint64_t inSpan = moved - progressSpanStartBytes_;
    // The next span starts here whatever the verdict, so a fast beginning cannot hide a later
    // stall.
    progressSpanStart_ = now;
    progressSpanStartBytes_ = moved;
    // Uses the real length of the span, which can exceed the timeout: at 100 bytes a second over
    // 12 seconds, 1200 bytes pass and 1199 do not.
    if (static_cast<double>(inSpan) >= minimumBytesPerSecond_ * span) return nullptr;
    return NXHTTPRequestMakeError(
        NXRequestTimedOutErrorType,
        fmt::format(
            "The request timed out: the server sent {} bytes in {:.1f} seconds, fewer than {} a second",
            inSpan, span, minimumBytesPerSecond_));
}
