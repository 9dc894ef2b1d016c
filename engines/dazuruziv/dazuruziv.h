/* The general converter engine: records and entry-point table shared by the engine library
 * (Contents/fws/dazuruziv.so) and the program that loads it with dlopen.
 *
 * Plain C so that both sides agree on the layout whatever compiles them. Every entry point may be
 * called from any thread; `run` blocks its caller until the conversion has ended. */
#ifndef DAZURUZIV_H
#define DAZURUZIV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Progress of the conversion that is running (or that ran last). */
typedef struct DNDAZuruzivStatus {
    int32_t framesDone;  /* frames of output written so far */
    float rate;          /* frames encoded per second */
    int32_t secondsDone; /* seconds of output written so far */
} DNDAZuruzivStatus;

/* Facts about a media file; the caller owns the 1048 bytes. */
typedef struct DNAVMediaInfo {
    char formatName[64]; /* short name of the container, zero-terminated */
    /* How sure the demuxer is of the container, 1 to 100: a raw bitstream demuxer takes almost
     * any bytes at 25 or below. */
    int32_t probeScore;
    /* 1 when a reading of every packet (measuredMediaInfo, or a raw stream's, below) ran out of the
     * reader's time limit before the file's end: the streams are known, their lengths and starts
     * are not, and durationMicroseconds is the length the container records where it records one
     * of its own (not one guessed from timestamps or the bitrate). 0 otherwise. */
    int32_t readingTimedOut;
    /* 1 when the lengths and starts below were measured from every packet, to the end
     * (measuredMediaInfo, or a file whose container records no length, below), rather than told
     * by the container. */
    int32_t lengthsMeasured;
    /* 1 when the file's clock jumps, back (two recordings joined end to end) or forward by more
     * than 10 s (a recording that lost its signal), as the converter follows it: a transport or
     * program stream. The lengths below are then what the file plays, its streams' continuous runs
     * of packets together, not from their first timestamps to their last; mediaInfo finds the
     * jumps by sampling the times at byte positions and reading the packets around each. A time of
     * the file's own may lie on either side of a jump; the converter's timestamps run on through
     * each. 0 otherwise. */
    int32_t clockJumps;
    /* The identifiers of the video streams (counted as videoStreams below), of the audio streams
     * and of the subtitle streams, in the converter's order: the n-th is the stream it selects as
     * "0:v:n", "0:a:n" or "0:s:n". An identifier is the one the file gives the stream: a transport
     * stream's PID, a program stream's start code (0x1c0) or private sub-stream number (0x80, a
     * DVD subpicture's 0x20), an MPEG-4 or Matroska track number, an Ogg stream's serial number;
     * -1 where the file gives none or the converter does not know it, and for the streams past the
     * eighth video, the 24th audio or the 16th subtitle stream. */
    int64_t videoStreamIdentifiers[8];
    int64_t audioStreamIdentifiers[24];
    int64_t subtitleStreamIdentifiers[16];
    uint8_t reservedAfterIdentifiers[544];
    /* The first video stream's frames a second, its mean rate where the demuxer reads one; 0 when
     * unknown. */
    float videoFramesPerSecond;
    /* How long after the file's start the first audio stream starts, in microseconds, as
     * videoStartMicroseconds below for the picture. */
    int32_t audioStartMicroseconds;
    /* How long after the file's start (the first timestamp of its earliest stream, which the
     * converter counts from) the first video stream starts, in microseconds: the time the sound
     * plays before the picture's first frame shows. 0 when they start together or it is unknown. */
    int32_t videoStartMicroseconds;
    /* The own lengths of the first video stream and of the first audio stream; 0 when unknown
     * (a length guessed from timestamps or the bitrate is not known, but for the picture of a
     * transport stream, whose timestamps run to its last frame's end, and for the streams of a
     * file whose clock jumps, above). Where the container tells only its own length, that is the
     * length of both. A file whose container tells no length (a raw stream but DV, a WebM or
     * Matroska file written as it goes) is measured by reading its packets to the end within the
     * reader's time limit: the lengths are unknown when that does not finish. */
    int32_t videoDurationMilliseconds;
    int32_t audioDurationMilliseconds;
    int32_t videoStreams; /* without attached pictures such as cover art */
    int32_t audioStreams;
    int32_t subtitleStreams;
    /* 0 when unknown: the container does not tell it, or a file measured as above could not be
     * read to its end in time (readingTimedOut); a raw stream lasts its longest stream. */
    int64_t durationMicroseconds;
} DNAVMediaInfo;

typedef void (*DNDAZuruzivLogCallback)(const char* line);

typedef struct DNDAZuruzivInterface {
    /* Called before and after every conversion run; begin sets the status back to nothing. */
    void (*begin)(void);
    /* Runs one argument vector to its end; argv[0] is the program-name slot: "encoder" for
     * conversions, "AVED" for one-shot jobs (frame grabs, subtitle extraction, stream merges).
     * Returns 0 on success, else a DNDAZuruzivRunResult below or the converter's exit status. */
    int (*run)(int argc, char** argv);
    void (*end)(void);
    /* Ends the running conversions early, from any thread; the converter is first asked to quit so
     * that it closes its output properly. A stop between begin and run ends that run at once.
     * One-shot jobs are not affected. */
    void (*stop)(void);
    /* Progress of the conversion; the record stays valid while the library is loaded. */
    DNDAZuruzivStatus* (*status)(void);
    /* Every output line of every run goes to the callback, on the thread that called run. */
    void (*setLogCallback)(DNDAZuruzivLogCallback callback);
    /* Fills the record about the file at path; 0 on success. */
    int (*mediaInfo)(const char* path, DNAVMediaInfo* record);
    /* Fills the record as mediaInfo does, but with what the file really holds, read from every
     * packet to its end (no decoding): each stream's span from its first time to its last frame's
     * end, where it starts after the file's start, and the file's length from the start of its
     * earliest stream to the end of its latest. When the reading does not reach the end within the
     * reader's time limit, readingTimedOut says so, and the lengths and starts are 0, unknown, but
     * for the length the container records of its own. For checking a written file; a container's
     * own figures may be guesses or end times. */
    int (*measuredMediaInfo)(const char* path, DNAVMediaInfo* record);
    /* Where the first video stream can be decoded from to show its frame at `seconds`: the time,
     * on the file's clock as the converter's "-ss" counts it (seconds from the start of the file's
     * earliest stream), at which its last keyframe shown at or before then is decoded. A reading
     * sought by timestamps to that time or before gets the keyframe; the frames shown from there
     * on decode whole. Found by reading the packets around the time (no decoding), reaching back
     * as far as it takes; 0 when the picture has no keyframe before then. Returns 0 on success,
     * else a DNDAZuruzivMediaInfoResult or a (negative) demuxer error code, and writes 0. */
    int (*keyframeBefore)(const char* path, double seconds, double* readFromSeconds);
} DNDAZuruzivInterface;

/* Failures of run that are not the converter's own exit status (which is positive). */
enum DNDAZuruzivRunResult {
    DNDAZuruzivRunSucceeded = 0,
    DNDAZuruzivRunBadArguments = -1, /* no vector, or a missing argument in it */
    DNDAZuruzivRunCannotStart = -2,  /* the converter program is missing or cannot be started */
    DNDAZuruzivRunStopped = -3,      /* ended early by stop */
    DNDAZuruzivRunKilled = -4,       /* the converter died from a signal */
    DNDAZuruzivRunOutputFailed = -5, /* the output could not be completed or holds nothing */
};

/* Failures of mediaInfo besides the (negative) demuxer error codes. */
enum DNDAZuruzivMediaInfoResult {
    DNDAZuruzivMediaInfoSucceeded = 0,
    DNDAZuruzivMediaInfoBadArguments = -1,
    DNDAZuruzivMediaInfoNotAFile = -2,
    /* The reader's time limit ran out before the file's streams were known: nothing is known of
     * the file, neither that it is good nor that it is broken. */
    DNDAZuruzivMediaInfoTimedOut = -3,
};

typedef const DNDAZuruzivInterface* (*DNGetDAZuruzivFunction)(void);

/* The one exported symbol. */
const DNDAZuruzivInterface* GetDAZuruziv(void);

#ifdef __cplusplus
}
static_assert(sizeof(DNDAZuruzivStatus) == 12 && offsetof(DNDAZuruzivStatus, rate) == 4 &&
              offsetof(DNDAZuruzivStatus, secondsDone) == 8);
static_assert(sizeof(DNAVMediaInfo) == 1048 && offsetof(DNAVMediaInfo, probeScore) == 64 &&
              offsetof(DNAVMediaInfo, readingTimedOut) == 68 &&
              offsetof(DNAVMediaInfo, lengthsMeasured) == 72 &&
              offsetof(DNAVMediaInfo, clockJumps) == 76 &&
              offsetof(DNAVMediaInfo, videoStreamIdentifiers) == 80 &&
              offsetof(DNAVMediaInfo, audioStreamIdentifiers) == 144 &&
              offsetof(DNAVMediaInfo, subtitleStreamIdentifiers) == 336 &&
              offsetof(DNAVMediaInfo, reservedAfterIdentifiers) == 464 &&
              offsetof(DNAVMediaInfo, videoFramesPerSecond) == 1008 &&
              offsetof(DNAVMediaInfo, audioStartMicroseconds) == 1012 &&
              offsetof(DNAVMediaInfo, videoStartMicroseconds) == 1016 &&
              offsetof(DNAVMediaInfo, videoStreams) == 1028 &&
              offsetof(DNAVMediaInfo, audioStreams) == 1032 &&
              offsetof(DNAVMediaInfo, videoDurationMilliseconds) == 1020);
#else
_Static_assert(sizeof(DNDAZuruzivStatus) == 12 && offsetof(DNDAZuruzivStatus, rate) == 4 &&
                   offsetof(DNDAZuruzivStatus, secondsDone) == 8,
               "status layout");
_Static_assert(sizeof(DNAVMediaInfo) == 1048 && offsetof(DNAVMediaInfo, videoStreams) == 1028 &&
                   offsetof(DNAVMediaInfo, readingTimedOut) == 68 &&
                   offsetof(DNAVMediaInfo, lengthsMeasured) == 72 &&
                   offsetof(DNAVMediaInfo, clockJumps) == 76 &&
                   offsetof(DNAVMediaInfo, videoStreamIdentifiers) == 80 &&
                   offsetof(DNAVMediaInfo, audioStreamIdentifiers) == 144 &&
                   offsetof(DNAVMediaInfo, subtitleStreamIdentifiers) == 336 &&
                   offsetof(DNAVMediaInfo, reservedAfterIdentifiers) == 464 &&
                   offsetof(DNAVMediaInfo, videoFramesPerSecond) == 1008 &&
                   offsetof(DNAVMediaInfo, audioStartMicroseconds) == 1012 &&
                   offsetof(DNAVMediaInfo, videoStartMicroseconds) == 1016 &&
                   offsetof(DNAVMediaInfo, audioStreams) == 1032 &&
                   offsetof(DNAVMediaInfo, videoDurationMilliseconds) == 1020,
               "media info layout");
#endif

#endif
