/*
 * Reduces an answer's headers to a record, stores that record as up to three labelled lines, reads
 * it back and compares it with a later answer. An empty string or an absent length means unknown
 * throughout: such a field is not written, not offered for If-Range and not compared.
 */
#include "youtube/DNYoutubeKeptPart.h"

#include <charconv>
#include <string_view>

#include "http/NXHTTPRequest.h"
#include "platform/foundation/FileManager.h"

namespace {

constexpr std::string_view kETag = "ETag: ", kLastModified = "Last-Modified: ", kLength = "Length: ";

std::optional<std::string> field(const platform::net::HTTPHeaderDictionary& headers, const char* name) {
    const auto found = headers.find(name);
    if (found == headers.end()) return std::nullopt;
    return found->second;
}

// A header value goes into one line of the record: a value that would break the line is dropped.
std::string oneLine(const std::optional<std::string>& value) {
    // The limit of 512 bytes on both texts keeps a record made from an answer to little more than
    // 1 KiB, well under the 4096 that read asks for.
    if (!value || value->find_first_of("\r\n") != std::string::npos || value->size() > 512) return {};
    return *value;
}

}  // namespace

DNYoutubeKeptPart DNYoutubeKeptPart::fromResponse(int status,
                                                  const platform::net::HTTPHeaderDictionary& headers) {
    DNYoutubeKeptPart part;
    const std::string etag = oneLine(field(headers, "ETag"));
    // A tag such as W/"abc" is left out, so ifRangeValue falls back to the date.
    if (!etag.empty() && etag.rfind("W/", 0) != 0) part.etag = etag;
    part.lastModified = oneLine(field(headers, "Last-Modified"));
    // For these the body's own length is no use: with "bytes 100-199/1000" the body has 100 bytes,
    // but the content has 1000.
    if (status == 206 || status == 416) {
        if (const auto range = NXHTTPRequest::parseContentRange(field(headers, "Content-Range").value_or("")))
            part.length = range->total;
    } else if (status == 200 && !field(headers, "Content-Encoding") && !field(headers, "Transfer-Encoding")) {
        if (const auto text = field(headers, "Content-Length"))
            part.length = NXHTTPRequest::parseContentLength(*text);
    }
    return part;
}

std::optional<DNYoutubeKeptPart> DNYoutubeKeptPart::read(const std::string& path) {
    const auto data = platform::FileManager::readFile(path, nullptr, 4096);
    if (!data) return std::nullopt;
    DNYoutubeKeptPart part;
    std::string_view rest(reinterpret_cast<const char*>(data->data()), data->size());
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        // A last line without a line break is still read. Lines with an unknown label are skipped,
        // and a repeated label overwrites the earlier value.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.substr(0, kETag.size()) == kETag) {
            part.etag = line.substr(kETag.size());
        } else if (line.substr(0, kLastModified.size()) == kLastModified) {
            part.lastModified = line.substr(kLastModified.size());
        } else if (line.substr(0, kLength.size()) == kLength) {
            const std::string_view digits = line.substr(kLength.size());
            std::uint64_t value = 0;
            const auto [stop, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            // The whole rest of the line must be a number that fits 64 bits. "12x", an empty value
            // or an overflow leaves the length unknown, and the other fields still count.
            if (ec == std::errc() && stop == digits.data() + digits.size() && !digits.empty())
                part.length = value;
        }
    }
    return part;
}

bool DNYoutubeKeptPart::write(const std::string& path) const {
    std::string text;
    if (!etag.empty()) text += std::string(kETag) + etag + "\n";
    if (!lastModified.empty()) text += std::string(kLastModified) + lastModified + "\n";
    if (length) text += std::string(kLength) + std::to_string(*length) + "\n";
    return platform::FileManager::writeAtomically(path, text.data(), text.size());
}

// The tag goes before the date, since a Last-Modified date counts in whole seconds and can miss a
// quick second change.
std::optional<std::string> DNYoutubeKeptPart::ifRangeValue() const {
    if (!etag.empty()) return etag;
    if (!lastModified.empty()) return lastModified;
    return std::nullopt;
}

bool DNYoutubeKeptPart::describesSameContentAs(const DNYoutubeKeptPart& answer) const {
    // A server that honours If-Range has already compared; these catch one that ignores it.
    if (!etag.empty() && !answer.etag.empty() && etag != answer.etag) return false;
    if (!lastModified.empty() && !answer.lastModified.empty() && lastModified != answer.lastModified)
        return false;
    // A kept length of 1000 against an answer of 1200 means other content, even when tag and date
    // are missing.
    if (length && answer.length && *length != *answer.length) return false;
    return true;
}
