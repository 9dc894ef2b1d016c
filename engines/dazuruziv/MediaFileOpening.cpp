#include "MediaFileOpening.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" {
#include <libavutil/dict.h>
}

namespace dazuruziv {

namespace {

// A live playlist (one without an end tag) makes the demuxer wait for segments that never come; a
// few seconds is ample for a whole local file and bounds the wait of the loader that asked.
constexpr std::chrono::milliseconds kDefaultTimeLimit{8000};

// Every file the demuxer opens (the one asked for and those a playlist names) must be a plain
// file: open() on a FIFO blocks in the kernel, beyond the reach of the interrupt callback, and a
// device may never end.
int openRegularFilesOnly(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                         AVDictionary** options) {
    std::string_view name(url);
    if (name.substr(0, 5) == "file:") name.remove_prefix(5);
    if (!isRegularFile(std::string(name).c_str())) return AVERROR(EACCES);
    return static_cast<const ReadingLimits*>(context->opaque)->openDefault(context, io, url, flags, options);
}

std::chrono::milliseconds timeLimit() {
    const char* configured = std::getenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS");
    if (configured == nullptr) return kDefaultTimeLimit;
    std::string_view text(configured);
    long milliseconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    if (error != std::errc() || end != text.data() + text.size() || milliseconds <= 0)
        return kDefaultTimeLimit;
    return std::chrono::milliseconds(milliseconds);
}

}  // namespace

int pastDeadline(void* limits) {
    return std::chrono::steady_clock::now() >= static_cast<const ReadingLimits*>(limits)->deadline ? 1 : 0;
}

bool isRegularFile(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int firstVideoStream(const AVFormatContext* context) {
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(i);
    }
    return -1;
}

int openMediaFile(const char* path, ReadingLimits& limits, AVFormatContext** opened) {
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) return AVERROR(ENOMEM);
    limits.deadline = std::chrono::steady_clock::now() + timeLimit();
    limits.openDefault = context->io_open;
    context->opaque = &limits;
    context->io_open = openRegularFilesOnly;
    context->interrupt_callback = AVIOInterruptCB{pastDeadline, &limits};

    // The "file:" prefix keeps a name such as "a:b.mp4" from being read as a protocol, and the
    // white list keeps playlists inside the file from reaching the network or other protocols.
    std::string url = std::string("file:") + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&context, url.c_str(), nullptr, &options);  // frees context on failure
    av_dict_free(&options);
    if (result >= 0) {
        result = avformat_find_stream_info(context, nullptr);
        if (result >= 0 && pastDeadline(&limits)) result = AVERROR_EXIT;
        if (result < 0) avformat_close_input(&context);
    }
    if (result >= 0) *opened = context;
    return result;
}

}  // namespace dazuruziv
