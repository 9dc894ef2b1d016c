// The entry points. Records are kept per calling thread and freed by that thread's uninstall, so
// that analyses running at the same time never free each other's records.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Analysis.h"
#include "onlinevideo.h"

// extern "C" keeps the names unmangled for lookup by name, and default visibility exports them
// even when the build hides other symbols.
#define ONLINEVIDEO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Owns the memory behind the records handed to callers. The records link to each other by raw
// pointers, which stay valid while these vectors grow, because growth moves the owners and not the
// blocks they own.
struct RecordStore {
    std::vector<std::unique_ptr<DNOnlineVideoInfo>> infos;
    std::vector<std::unique_ptr<DNOnlineVideoStream>> streams;
    std::vector<std::unique_ptr<DNOnlineVideoStream*[]>> streamArrays;
    std::vector<std::unique_ptr<char*[]>> urlArrays;
    std::vector<std::unique_ptr<char[]>> texts;
};

thread_local RecordStore tStore;
thread_local std::string tLastError;

// Copies text into a fixed field, cut at a UTF-8 character boundary, always NUL-terminated.
void copyField(char* field, std::size_t capacity, const std::string& text) {
    // One byte is kept for the NUL, so capacity has to be at least 1. With capacity 3, "a"
    // followed by a two-byte character first gets length 2; the next byte is a continuation byte,
    // so the length drops to 1 and the character is left out whole.
    std::size_t length = std::min(text.size(), capacity - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// Copies an analysis into C records and links them. Finished pieces move into tStore as they are
// made, so a throw halfway leaves them there until uninstall.
DNOnlineVideoInfo* layOut(const onlinevideo::Analysis& analysis) {
    auto info = std::make_unique<DNOnlineVideoInfo>();
    std::memset(info.get(), 0, sizeof(DNOnlineVideoInfo));
    // A cover address too long for its field is left empty, because a shortened address would no
    // longer lead to the picture.
    copyField(info->cover1, sizeof info->cover1,
              analysis.cover1.size() < sizeof info->cover1 ? analysis.cover1 : "");
    copyField(info->cover2, sizeof info->cover2,
              analysis.cover2.size() < sizeof info->cover2 ? analysis.cover2 : "");
    copyField(info->title, sizeof info->title, analysis.title);
    info->duration = analysis.duration;
    info->status = DNOnlineVideoStatusValid;
    const std::size_t count = std::min<std::size_t>(analysis.streams.size(), DNOnlineVideoMaxStreams);
    // make_unique zeroes the array, so the extra entry leaves a null pointer after the last
    // stream; the address arrays below end the same way.
    auto array = std::make_unique<DNOnlineVideoStream*[]>(count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& found = analysis.streams[i];
        auto stream = std::make_unique<DNOnlineVideoStream>();
        std::memset(stream.get(), 0, sizeof(DNOnlineVideoStream));
        stream->size = found.size;
        copyField(stream->codec, sizeof stream->codec, found.codec);
        copyField(stream->container, sizeof stream->container, found.container);
        copyField(stream->quality, sizeof stream->quality, found.quality);
        // A stream cut short would download short: the analysers refuse such a stream first.
        if (found.urls.size() > std::size_t(DNOnlineVideoMaxURLs))
            throw onlinevideo::AnalysisError("A stream has more parts than can be downloaded.");
        const std::size_t urlCount = found.urls.size();
        auto urls = std::make_unique<char*[]>(urlCount + 1);
        for (std::size_t k = 0; k < urlCount; ++k) {
            auto text = std::make_unique<char[]>(found.urls[k].size() + 1);
            std::memcpy(text.get(), found.urls[k].c_str(), found.urls[k].size() + 1);
            urls[k] = text.get();
            tStore.texts.push_back(std::move(text));
        }
        stream->urlCount = static_cast<int32_t>(urlCount);
        stream->urls = urls.get();
        tStore.urlArrays.push_back(std::move(urls));
        // The raw pointer has to be taken before the next line moves the owner away.
        array[i] = stream.get();
        tStore.streams.push_back(std::move(stream));
    }
    info->streamCount = static_cast<int32_t>(count);
    info->streams = array.get();
    tStore.streamArrays.push_back(std::move(array));
    DNOnlineVideoInfo* result = info.get();
    tStore.infos.push_back(std::move(info));
    return result;
}

}  // namespace

ONLINEVIDEO_EXPORT const char* GetVersion(void) {
    return "onlinevideo 1.0 (pages with video tags, HLS, DASH, media files)";
}

ONLINEVIDEO_EXPORT unsigned char initialize(void) {
    return 1;
}

// Runs the analysis with pages allowed and returns a record, or null with the reason left for
// GetLastError. Standard exceptions are caught here so that they do not cross the C interface. The
// record belongs to the calling thread's store and must not be freed by the caller.
ONLINEVIDEO_EXPORT DNOnlineVideoInfo* get_online_video_info_20120922(const char* url) {
    tLastError.clear();
    if (url == nullptr || *url == '\0') {
        tLastError = "No address was given.";
        return nullptr;
    }
    try {
        return layOut(onlinevideo::analyseAddress(url, true));
    } catch (const onlinevideo::AnalysisError& error) {
        tLastError = error.what();
    } catch (const std::exception& error) {
        tLastError = std::string("The analysis failed: ") + error.what();
    }
    return nullptr;
}

ONLINEVIDEO_EXPORT void free_online_video_info_20120922(DNOnlineVideoInfo*) {
    // Records live until the thread's uninstall.
}

ONLINEVIDEO_EXPORT void uninstall(void) {
    // Frees the records of every earlier call on this thread at once, so pointers obtained from
    // them must no longer be used. The last error text stays.
    tStore = RecordStore();
}

ONLINEVIDEO_EXPORT void SetProxy(const char* hostColonPort) {
    // Null and an empty string both clear the proxy; the fetch function then receives an empty
    // string.
    onlinevideo::setProxy(hostColonPort != nullptr ? hostColonPort : "");
}

ONLINEVIDEO_EXPORT int GetStructVersion(void) {
    return DNOnlineVideoStructVersion;
}

ONLINEVIDEO_EXPORT void SetFetchFunction(DNOnlineVideoFetchFunction fetch, void* context) {
    onlinevideo::setFetchFunction(fetch, context);
}

ONLINEVIDEO_EXPORT const char* GetLastError(void) {
    // The pointer leads into this thread's error text, which the next analysis on the thread
    // clears, so callers that need it longer have to copy it.
    return tLastError.c_str();
}
