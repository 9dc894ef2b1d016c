/* The DVD to MKV engine (Contents/fws/zerada2vuz.so): one title of a DVD into a Matroska file with
 * MPEG-4 video and every listed sound and subtitle track, with their languages and the title's
 * chapters. Loaded and closed again by the program for each run; all entry points are C.
 *
 * The vector (argv[0] is "encoder"):
 *   -i SOURCE      the DVD: a folder holding VIDEO_TS, an ISO image or a disc's device
 *   -t N           the title, from 1
 *   -m             the title's chapters go into the file
 *   -f mkv         the container (Matroska is the only one)
 *   -e ffmpeg4     MPEG-4 video ...
 *   -b KBPS        ... at this bitrate
 *   -E copy:aac    each sound track copied; AAC where Matroska cannot hold it as it is
 *   -a 1,2         the sound tracks of the title to keep, from 1, in this order
 *   -s 1           the subtitle tracks to keep, as VobSub with the title's palette
 *   --start S      begin S seconds into the title (a trimmed backup)
 *   -info TAGS     the file's tags as the disc engine takes them: name="...":artist="...":...
 *   -o OUTPUT      written under a hidden name beside it, and put there only when complete; an
 *                  existing file is never replaced
 * The run length given to appMain (seconds, 0 for all) ends the backup that long after its start,
 * with its output like a backup that reached the title's end.
 *
 * appMain answers 0, or a QVEncoderResult of the disc engine (qvvideocore.h), or ffmpeg's exit
 * status; HBLastError then says why in words for the user. While appMain runs, the info callback is
 * called about once a second from a thread of the engine, and HBStopJob ends the job soon. */
#ifndef ZERADA2VUZ_H
#define ZERADA2VUZ_H

#include <stdint.h>

#include "qvvideocore.h"

#ifdef __cplusplus
extern "C" {
#endif

/* progress of the backup from 0 to 1; rate in frames a second; the frames written; the backup's
 * length: the run length when given, else the title from the start on. */
typedef void (*DVD2MKVInfoFunction)(float progress, float rate, int32_t frames, int32_t hours, int32_t minutes,
                                    int32_t seconds);

typedef void (*HBSetInfoCallbackFuncProc)(DVD2MKVInfoFunction function);
typedef int (*appMainProc)(int argc, char** argv, int runLength);
typedef void (*HBStopJobProc)(int zero);
typedef const char* (*HBLastErrorProc)(void);

void HBSetInfoCallbackFunc(DVD2MKVInfoFunction function);
int appMain(int argc, char** argv, int runLength);
void HBStopJob(int zero);
/* The reason the last appMain failed; empty after a success. Valid until the next appMain. */
const char* HBLastError(void);

#ifdef __cplusplus
}
#endif

#endif
