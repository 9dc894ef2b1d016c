// What the analysers find, before it is laid out in the records, and the helpers they share:
// fetching through the program's function and resolving addresses against the page's.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "onlinevideo.h"

namespace onlinevideo {

struct FoundStream {
    double size = 0;
    std::string codec;
    std::string container;
    std::string quality;  // "audio" or the picture height
    std::vector<std::string> urls;
};

struct Analysis {
    std::string title;
    std::string cover1, cover2;
    int duration = 0;
    std::vector<FoundStream> streams;
};

// A failure of the analysis, in words for the user.
struct AnalysisError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Fetched {
    int status = 0;
    std::int64_t totalSize = -1;
    std::string contentType;
    std::string body;
};

// Fetches through the program's function; throws AnalysisError when no answer or an error status
// came. length -1 reads to the end.
Fetched fetch(const std::string& url, std::int64_t offset = 0, std::int64_t length = -1);
// A page, playlist or manifest read whole; throws AnalysisError when it is larger than
// kMostDocumentBytes. head holds its first bytes when they were fetched already.
std::string fetchDocument(const std::string& url, const Fetched* head = nullptr);
void setProxy(const std::string& hostColonPort);
void setFetchFunction(DNOnlineVideoFetchFunction function, void* context);

// The address reference resolved against base (absolute, root-relative or relative).
std::string resolveURL(const std::string& base, const std::string& reference);
// The last path component of the address, without query.
std::string lastPathComponent(const std::string& url);

// The analysers, by kind of document. Each throws AnalysisError.
Analysis analyseMediaFile(const std::string& url, const Fetched& head);
Analysis analyseHLS(const std::string& url, const std::string& playlist);
Analysis analyseDASH(const std::string& url, const std::string& manifest);
Analysis analysePage(const std::string& url, const std::string& html);
// Any address: looks at what it holds and hands it to the right analyser. Pages are followed only
// when allowPage is set (a page's media addresses are not pages again).
Analysis analyseAddress(const std::string& url, bool allowPage);

// Codec name and picture height of media bytes reached at url (the first media address of a
// stream), probed with libavformat.
struct ProbeFacts {
    std::string videoCodec, audioCodec;
    int height = 0;
    double seconds = 0;
    std::string formatName;
};
ProbeFacts probeMedia(const std::string& url, const Fetched& head);

// The codec name of an RFC 6381 tag ("avc1.64001f" gives "h264").
std::string codecFromTag(const std::string& tag);

// The first bytes the analysis reads of any address.
inline constexpr std::int64_t kHeadBytes = 1 << 20;
// The largest page, playlist or manifest read.
inline constexpr std::int64_t kMostDocumentBytes = 16 << 20;

// Adds a part's address to a stream's; throws AnalysisError once the stream has more parts than a
// record can carry (it would download short).
void addPart(std::vector<std::string>& parts, std::string address, const std::string& streamURL);
// Throws AnalysisError when the analysis has as many streams as a record can carry already.
void checkRoomForStream(const Analysis& analysis, const std::string& url);

// A length in whole seconds, held to what the record's field can carry; 0 for none.
int wholeSeconds(double seconds);
// A segmented stream's bytes guessed from the rate its document announces (bits per second;
// fallback where it announces none) over its length, held to a sane size.
double guessedBytes(double bitsPerSecond, double fallback, double seconds);

}  // namespace onlinevideo
