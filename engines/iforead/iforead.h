/* The DVD structure reader: records and entry points shared by the reader library
 * (Contents/fws/libiforead.so) and the program that loads it with dlopen.
 *
 * It reads the information files of a DVD-Video (a disc device, a folder holding VIDEO_TS, the
 * VIDEO_TS folder itself, or an ISO image) and describes every title with its playing time and its
 * video, audio and subpicture streams. The codes are those of the DVD information files. Plain C so
 * that both sides agree on the layout; every entry point may be called from any thread.
 * A read runs in a child process (Contents/fws/iforead-worker) with limits on its time and memory,
 * so a damaged disc that breaks the DVD library reads as no DVD and leaves the caller running. */
#ifndef IFOREAD_H
#define IFOREAD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IFOVideoStream {
    int32_t codec;       /* 0 MPEG-1, 1 MPEG-2 */
    int32_t standard;    /* 0 NTSC, 1 PAL */
    int32_t aspect;      /* 0 4:3, 3 16:9 (1 and 2 are reserved codes) */
    int32_t pictureSize; /* 0 full, 1 704 wide, 2 352 wide full height, 3 352 wide half height */
} IFOVideoStream;

typedef struct IFOAudioStream {
    /* The stream's identifier in the title's program stream (0x80+n AC-3, 0x88+n DTS, 0xA0+n LPCM,
     * 0xC0+n MPEG); 0 when the title does not play this stream. */
    int32_t streamID;
    int32_t format;    /* 0 AC-3, 2 MPEG-1, 3 MPEG-2, 4 LPCM, 6 DTS, others reserved */
    char language[12]; /* two-letter code, zero-terminated; empty when the disc gives none */
    int32_t channels;
} IFOAudioStream;

typedef struct IFOSubpictureStream {
    int32_t streamID; /* 0x20+n; 0 when the title does not show this stream */
    char language[8]; /* two-letter code, zero-terminated; empty when the disc gives none */
} IFOSubpictureStream;

typedef struct IFOTitle {
    int32_t titleSet; /* the VTS that holds the title, from 1 */
    int32_t chapters;
    /* Playing time: the sum of the title's program chains. */
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
    uint32_t frames;
    int32_t frameRate; /* 1 for 25 frames per second, 3 for 29.97 */
    uint32_t videoCount;
    IFOVideoStream* video;
    uint32_t audioCount;
    IFOAudioStream* audio;
    uint32_t subpictureCount;
    IFOSubpictureStream* subpictures;
    /* 1 when the reader takes this title for the main feature. The information files say nothing
     * of the kind, so the reader leaves the choice to its caller and answers 0. */
    int32_t isMainTitle;
} IFOTitle;

typedef struct IFODVDInfo {
    uint32_t titleCount;
    IFOTitle* titles;
} IFODVDInfo;

/* Receives each message of the reader (and of the library it reads with), without a line feed. */
typedef void (*IFODebugLogFunction)(const char* message);

/* Installs the message receiver for all later reads; NULL discards the messages. */
void SetDebugLogFunction(IFODebugLogFunction function);

/* The wall-clock time a later read may take before it is stopped and answers NULL; 0 restores the
 * default of a minute. */
void SetReadTimeLimit(uint32_t milliseconds);

/* Reads the DVD at path (UTF-8). Returns a record to release with free_dvd_info, or NULL when the
 * path holds no readable DVD-Video, or when reading it broke down or took too long (the reason
 * goes to the message receiver). */
IFODVDInfo* get_dvd_info(const char* path);

void free_dvd_info(IFODVDInfo* info);

typedef void (*IFOSetDebugLogFunctionProc)(IFODebugLogFunction);
typedef void (*IFOSetReadTimeLimitProc)(uint32_t);
typedef IFODVDInfo* (*IFOGetDVDInfoProc)(const char*);
typedef void (*IFOFreeDVDInfoProc)(IFODVDInfo*);

#ifdef __cplusplus
}
#endif

#endif
