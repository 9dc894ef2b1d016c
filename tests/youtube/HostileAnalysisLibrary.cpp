// A stand-in analysis library that hands back damaged records, to show that the program reads
// them in bounds. The record's kind comes from the environment variable HOSTILE_RECORD at each
// call; built a second time without "uninstall" for a library that lacks an entry point.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "onlinevideo.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

thread_local DNOnlineVideoInfo tInfo;
thread_local DNOnlineVideoStream tStreams[2];
thread_local DNOnlineVideoStream* tStreamArray[DNOnlineVideoMaxStreams + 8];
thread_local char* tURLs[4];
thread_local char tURLText[2][64];

std::string kind() {
    const char* value = std::getenv("HOSTILE_RECORD");
    return value != nullptr ? value : "";
}

void fill(DNOnlineVideoStream& stream, const char* quality, const char* codec, double size) {
    std::memset(&stream, 0, sizeof stream);
    stream.size = size;
    std::strcpy(stream.codec, codec);
    std::strcpy(stream.container, "mp4");
    std::strcpy(stream.quality, quality);
}

}  // namespace

EXPORT const char* GetVersion(void) {
    return kind() == "noversion" ? nullptr : "hostile 1";
}

EXPORT unsigned char initialize(void) {
    return kind() == "noinit" ? 0 : 1;
}

EXPORT DNOnlineVideoInfo* get_online_video_info_20120922(const char*) {
    const std::string k = kind();
    if (k == "null") return nullptr;
    std::memset(&tInfo, 0, sizeof tInfo);
    std::memset(tStreamArray, 0, sizeof tStreamArray);
    std::strcpy(tURLText[0], "http://127.0.0.1:1/a.mp4");
    std::strcpy(tURLText[1], "http://127.0.0.1:1/b.mp4");
    tURLs[0] = tURLText[0];
    tURLs[1] = nullptr;
    tURLs[2] = tURLText[1];
    tURLs[3] = nullptr;
    fill(tStreams[0], "480", "h264", 1000);
    fill(tStreams[1], "audio", "aac", 500);
    for (auto& stream : tStreams) stream.urlCount = 3, stream.urls = tURLs;
    tStreamArray[0] = &tStreams[0];
    tStreamArray[1] = nullptr;
    tStreamArray[2] = &tStreams[1];
    tInfo.streams = tStreamArray;
    tInfo.streamCount = 3;
    tInfo.duration = 5;
    std::strcpy(tInfo.title, "plain");
    if (k == "tryagain") tInfo.status = DNOnlineVideoStatusTryAgain;
    if (k == "unterminated") {
        // Every text field filled to its end, without a terminating zero.
        std::memset(tInfo.title, 'T', sizeof tInfo.title);
        std::memset(tInfo.cover1, 'c', sizeof tInfo.cover1);
        std::memset(tStreams[0].quality, '7', sizeof tStreams[0].quality);
        std::memset(tStreams[0].codec, 'h', sizeof tStreams[0].codec);
        std::memset(tStreams[0].container, 'm', sizeof tStreams[0].container);
    }
    if (k == "hugecount") tInfo.streamCount = -1;  // read as unsigned: beyond any array
    if (k == "nullstreams") tInfo.streams = nullptr;
    if (k == "nullurls") tStreams[0].urls = nullptr;
    if (k == "manyurls") {
        // More addresses than a record may carry, every one of them there.
        static char address[] = "http://127.0.0.1:1/a.mp4";
        static std::vector<char*> many(DNOnlineVideoMaxURLs + 1, address);
        tStreams[0].urlCount = int32_t(many.size());
        tStreams[0].urls = many.data();
    }
    return &tInfo;
}

EXPORT void free_online_video_info_20120922(DNOnlineVideoInfo*) {}

#ifndef HOSTILE_WITHOUT_UNINSTALL
EXPORT void uninstall(void) {}
#endif

EXPORT int GetStructVersion(void) {
    return kind() == "newer" ? DNOnlineVideoStructVersion + 1 : DNOnlineVideoStructVersion;
}
