// DNYoutubeKeptPart: what the server said about the content of one downloaded part (its strong
// ETag, its Last-Modified date and its length), kept in a small file beside the part's bytes. A
// later try, even one of a later run, continues or reuses those bytes only when it can ask the
// server for the same content (If-Range) and the answer still names that content; a part that the
// server described by nothing is fetched again. Any thread; the file is the only shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/net/HTTPMessage.h"

class DNYoutubeKeptPart {
public:
    std::string etag;  // strong only: a weak one cannot vouch for bytes
    std::string lastModified;
    std::optional<std::uint64_t> length;

    // What an answer's head says about the whole content: for 200 its body, for 206 and 416 the
    // total of Content-Range. A compressed body's length is not the content's.
    static DNYoutubeKeptPart fromResponse(int status, const platform::net::HTTPHeaderDictionary& headers);
    // Nothing when the file is missing or unreadable.
    static std::optional<DNYoutubeKeptPart> read(const std::string& path);
    bool write(const std::string& path) const;

    // The If-Range value to send with a request for the rest; nothing when the content cannot be named.
    std::optional<std::string> ifRangeValue() const;
    // Whether an answer about the content may be the content kept: what both name must agree.
    bool describesSameContentAs(const DNYoutubeKeptPart& answer) const;
};
