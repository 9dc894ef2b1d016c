#include "MediaInfo.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace dazuruziv {

namespace {

std::atomic<void (*)(std::string_view)> gLibrarySink{nullptr};

void forwardLibraryMessage(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_WARNING) return;
    auto sink = gLibrarySink.load();
    if (sink == nullptr) return;
    char line[1024];
    int printPrefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &printPrefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (!text.empty()) sink(text);
}

}  // namespace

void routeLibraryMessages(void (*sink)(std::string_view line)) {
    gLibrarySink.store(sink);
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(forwardLibraryMessage); });
}

int readMediaInfo(const char* path, DNAVMediaInfo* record) {
    if (path == nullptr || record == nullptr) return DNDAZuruzivMediaInfoBadArguments;
    std::memset(record, 0, sizeof *record);
    // Only plain files: opening a FIFO or a device would block the caller's thread.
    struct stat info;
    if (::stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return DNDAZuruzivMediaInfoNotAFile;

    // The "file:" prefix keeps a name such as "a:b.mp4" from being read as a protocol, and the
    // white list keeps playlists inside the file from reaching the network or other protocols.
    std::string url = std::string("file:") + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    int result = avformat_open_input(&context, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return result;
    result = avformat_find_stream_info(context, nullptr);
    if (result < 0) {
        avformat_close_input(&context);
        return result;
    }

    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        switch (stream->codecpar->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                // Cover art is a picture, not a video stream, for the file's other readers too.
                if (!(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) ++record->videoStreams;
                break;
            case AVMEDIA_TYPE_AUDIO:
                ++record->audioStreams;
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                ++record->subtitleStreams;
                break;
            default:
                break;
        }
    }
    if (context->iformat != nullptr && context->iformat->name != nullptr)
        std::strncpy(record->formatName, context->iformat->name, sizeof record->formatName - 1);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        record->durationMicroseconds = context->duration;  // AV_TIME_BASE is microseconds
    avformat_close_input(&context);
    return DNDAZuruzivMediaInfoSucceeded;
}

}  // namespace dazuruziv
