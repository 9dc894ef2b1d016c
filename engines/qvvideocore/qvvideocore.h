/* The disc engine: entry points and records shared by the engine library
 * (Contents/fws/qvvideocore.so) and the program that loads it with dlopen.
 *
 * It converts one DVD title (or joins converted titles) described by an argument vector in the
 * disc builders' single-dash dialect: argv[0] is "encoder", then "dvd://N" or "dvdnav://N" with
 * "-dvd-device" naming a disc device, a folder holding VIDEO_TS, the VIDEO_TS folder itself or an
 * ISO image; or, for a join, the converted titles' files as bare inputs. The title is read with
 * the DVD library in this process and fed through a pipe to an ffmpeg child that encodes it.
 *
 * Plain C so that both sides agree on the layout. One conversion runs at a time: the entry blocks
 * its caller until the output is closed (written under a temporary name and renamed when
 * complete, so a failed or stopped run leaves nothing). Progress, stop and video length may be
 * called from any thread at any time and never wait for the conversion. */
#ifndef QVVIDEOCORE_H
#define QVVIDEOCORE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The event sent once per run (one pass, one joined file) when it begins producing output. */
#define QV_ENCODER_EVENT_STARTED 3298

/* Progress of the running conversion, or of the last one until QV_Encoder_Clear. */
typedef struct QVEncodeProgress {
    int32_t convertedTime; /* seconds of the title (from the start position) converted so far */
    int32_t fps;           /* frames encoded per second, 0 while unknown */
    int32_t frameNumber;   /* frames encoded so far */
    int32_t percent;       /* 0 to 100 of the run length (or of the title when it is 0) */
} QVEncodeProgress;

/* Receives each event code; called from the engine's threads. The result is ignored. */
typedef int (*QVEncoderEventFunction)(int code);
/* Receives each log line (zero-terminated, no line feed); called from the engine's threads. */
typedef void (*QVEncoderLogFunction)(const char* line);

/* Results of QV_Encoder_Entry. A positive value is the ffmpeg child's own exit status. */
enum QVEncoderResult {
    QVEncoderSucceeded = 0,
    QVEncoderBadArguments = -1,     /* no vector, an unknown or incomplete option, bad values */
    QVEncoderSourceUnreadable = -2, /* no DVD-Video at -dvd-device, damaged IFO, title missing */
    QVEncoderEncrypted = -3,        /* the title's packs are scrambled */
    QVEncoderReadFailed = -4,       /* the disc could not be read to the end (cut short, removed) */
    QVEncoderCannotStart = -5,      /* ffmpeg is missing or could not be started */
    QVEncoderStopped = -6,          /* ended early by QV_Encoder_Stop */
    QVEncoderKilled = -7,           /* ffmpeg died from a signal */
    QVEncoderOutputFailed = -8,     /* the output could not be completed or holds nothing */
    QVEncoderBusy = -9,             /* another entry is running */
};

/* Keeps the function for all later runs; NULL stops the events. */
void QV_Encoder_Callback(QVEncoderEventFunction function);
/* Keeps the function for all later runs; NULL discards the log lines. */
void ZLog_SetCallBackFun(QVEncoderLogFunction function);
/* The engine safe-mode flag for the next run (1 or 0): in safe mode the child encodes on one
 * thread and makes its timestamps anew from the frames, which a damaged title needs. */
void QV_Encoder_Config(int option);
/* Runs the vector to its end on the calling thread. runLength (seconds) is the length of input to
 * convert from the start position, 0 for all of it; an "-endpos" in the vector wins over it.
 * Returns a QVEncoderResult or the child's exit status; the reason of a failure is logged and kept
 * for QV_Encoder_Last_Error. */
int QV_Encoder_Entry(int argc, char** argv, int runLength);
/* Resets the progress, the video length and the last error after a run. */
void QV_Encoder_Clear(void);
/* Fills the record; all 0 before a run. */
void QV_Encoder_Progress(QVEncodeProgress* record);
/* Asks a running entry to end early; it returns QVEncoderStopped within a second, its child ended
 * and its output removed. A stop while no entry runs does nothing. Never blocks. */
void QV_Encoder_Stop(void);
/* The length in seconds of the video the running (or last) entry converts: the run length, or the
 * title's playing time from the start position; 0 before the source is opened. */
int QV_Encoder_Video_Length(void);
/* The reason the last entry failed, in words for the user (for example "encrypted discs are not
 * supported"); an empty text after a success or QV_Encoder_Clear. The text stays valid until the
 * next entry or QV_Encoder_Clear. */
const char* QV_Encoder_Last_Error(void);

typedef void (*QVEncoderCallbackProc)(QVEncoderEventFunction);
typedef void (*QVEncoderSetLogProc)(QVEncoderLogFunction);
typedef void (*QVEncoderConfigProc)(int);
typedef int (*QVEncoderEntryProc)(int, char**, int);
typedef void (*QVEncoderClearProc)(void);
typedef void (*QVEncoderProgressProc)(QVEncodeProgress*);
typedef void (*QVEncoderStopProc)(void);
typedef int (*QVEncoderVideoLengthProc)(void);
typedef const char* (*QVEncoderLastErrorProc)(void);

#ifdef __cplusplus
}
static_assert(sizeof(QVEncodeProgress) == 16 && offsetof(QVEncodeProgress, percent) == 12);
#else
_Static_assert(sizeof(QVEncodeProgress) == 16 && offsetof(QVEncodeProgress, percent) == 12,
               "progress layout");
#endif

#endif
