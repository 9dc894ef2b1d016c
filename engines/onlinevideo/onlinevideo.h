/* The online-video analysis library: records and entry points shared by the library
 * (Contents/fws/onlinevideo.so) and the program that loads it.
 *
 * The library opens no socket of its own: every page, manifest and media byte it reads comes
 * through the fetch function the program hands it with SetFetchFunction. Results belong to the
 * calling thread: a record stays valid until that thread calls uninstall, and analyses running on
 * other threads at the same time neither see nor free it. Plain C, 64-bit layout. */
#ifndef ONLINEVIDEO_H
#define ONLINEVIDEO_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One downloadable stream. */
typedef struct DNOnlineVideoStream {
    double size;        /* bytes (an estimate for segmented streams) */
    char codec[32];     /* "h264", "aac" ... */
    char container[32]; /* "mp4", "ts", "webm" ... */
    char quality[32];   /* "audio" for sound alone, else the picture height as decimal text */
    int32_t urlCount;
    char** urls; /* the addresses in order; for segmented streams the init segment first */
} DNOnlineVideoStream;

/* The result of one analysis. */
typedef struct DNOnlineVideoInfo {
    char cover1[256];
    char cover2[256];
    int32_t duration; /* whole seconds */
    char title[256];
    int32_t streamCount;
    DNOnlineVideoStream** streams;
    int32_t status; /* DNOnlineVideoStatusTryAgain asks the caller to try later; else valid */
} DNOnlineVideoInfo;

enum { DNOnlineVideoStatusValid = 0, DNOnlineVideoStatusTryAgain = 3 };
/* The layout version GetStructVersion answers; a reader of this header reads up to it. */
enum { DNOnlineVideoStructVersion = 101 };
/* Bounds a reader holds a record to, whoever made it. */
enum { DNOnlineVideoMaxStreams = 256, DNOnlineVideoMaxURLs = 100000 };

/* What one fetch brought back. The body is allocated with malloc by the fetch function and freed
 * with free by the library. */
typedef struct DNOnlineVideoFetchResult {
    int32_t status;    /* the HTTP status; 0 when no answer came (the reason in error) */
    int64_t totalSize; /* size of the whole resource; -1 when the server did not tell */
    char contentType[128];
    char error[256];
    char* body;
    size_t bodySize;
} DNOnlineVideoFetchResult;

/* Fetches the bytes of url from offset on, at most length of them (length -1: to the end),
 * through the proxy "host:port" (NULL or empty: none). Answers 0 when a response came (any
 * status), non-zero when none did. Called on the analysing thread; it must be safe to call from
 * several threads at once. */
typedef int (*DNOnlineVideoFetchFunction)(void* context, const char* url, const char* proxy, int64_t offset,
                                          int64_t length, DNOnlineVideoFetchResult* result);

typedef const char* (*DNOnlineVideoGetVersionFunction)(void);
typedef unsigned char (*DNOnlineVideoInitializeFunction)(void);
typedef DNOnlineVideoInfo* (*DNOnlineVideoGetInfoFunction)(const char* url);
typedef void (*DNOnlineVideoFreeInfoFunction)(DNOnlineVideoInfo* info);
typedef void (*DNOnlineVideoUninstallFunction)(void);
typedef void (*DNOnlineVideoSetProxyFunction)(const char* hostColonPort);
typedef int (*DNOnlineVideoGetStructVersionFunction)(void);
typedef void (*DNOnlineVideoSetFetchFunction)(DNOnlineVideoFetchFunction fetch, void* context);
typedef const char* (*DNOnlineVideoGetLastErrorFunction)(void);

const char* GetVersion(void);
unsigned char initialize(void);
/* NULL when the address holds no video; GetLastError then tells why. */
DNOnlineVideoInfo* get_online_video_info_20120922(const char* url);
void free_online_video_info_20120922(DNOnlineVideoInfo* info);
/* Frees the records this thread was given. */
void uninstall(void);
/* The proxy for the analyses that follow on any thread. */
void SetProxy(const char* hostColonPort);
int GetStructVersion(void);
/* Ours, optional to callers: where bytes come from, and why this thread's last analysis failed. */
void SetFetchFunction(DNOnlineVideoFetchFunction fetch, void* context);
const char* GetLastError(void);

#ifdef __cplusplus
}
static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
static_assert(sizeof(DNOnlineVideoStream) == 120 && offsetof(DNOnlineVideoStream, codec) == 8 &&
              offsetof(DNOnlineVideoStream, container) == 40 &&
              offsetof(DNOnlineVideoStream, quality) == 72 &&
              offsetof(DNOnlineVideoStream, urlCount) == 104 && offsetof(DNOnlineVideoStream, urls) == 112);
static_assert(sizeof(DNOnlineVideoInfo) == 792 && offsetof(DNOnlineVideoInfo, cover2) == 256 &&
              offsetof(DNOnlineVideoInfo, duration) == 512 && offsetof(DNOnlineVideoInfo, title) == 516 &&
              offsetof(DNOnlineVideoInfo, streamCount) == 772 &&
              offsetof(DNOnlineVideoInfo, streams) == 776 && offsetof(DNOnlineVideoInfo, status) == 784);
#else
_Static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit pointers");
_Static_assert(sizeof(DNOnlineVideoStream) == 120 && offsetof(DNOnlineVideoStream, urls) == 112,
               "stream layout");
_Static_assert(sizeof(DNOnlineVideoInfo) == 792 && offsetof(DNOnlineVideoInfo, status) == 784, "info layout");
#endif

#endif
