// The fetch function the program hands the online-video analysis library: one synchronous request
// of the HTTP client on the calling thread, through the proxy the library was told, asking for a
// byte range when the library wants part of a resource. A cancelled online-video job (see
// DNYoutubeJobThreads) gets no more answers.
#pragma once

#include "onlinevideo.h"

extern "C" int DNYoutubeFetch(void* context, const char* url, const char* proxy, int64_t offset,
                              int64_t length, DNOnlineVideoFetchResult* result);
