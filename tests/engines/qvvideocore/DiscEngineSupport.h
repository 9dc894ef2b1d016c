// Helpers of the disc engine tests: the engine loaded from the built bundle as the program loads
// it, the fixture DVD, ffprobe's view of an output, and what the engine reports while it runs.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "qvvideocore.h"

namespace qvvideocore::testing {

struct Engine {
    QVEncoderCallbackProc setEventFunction;
    QVEncoderSetLogProc setLogFunction;
    QVEncoderConfigProc config;
    QVEncoderEntryProc entry;
    QVEncoderClearProc clear;
    QVEncoderProgressProc progress;
    QVEncoderStopProc stop;
    QVEncoderVideoLengthProc videoLength;
    QVEncoderLastErrorProc lastError;
};

// The entry points of the library in the bundle's fws folder, loaded once.
const Engine& engine();

// The fixture disc as a folder holding VIDEO_TS, and as an ISO image (made on first use).
std::string fixtureFolder();
std::string fixtureImage();

// Splits at blanks, for vectors written as one line.
std::vector<std::string> words(const std::string& text);

struct RunReport {
    int result = 0;
    std::string error;      // QV_Encoder_Last_Error after the entry returned
    int startedEvents = 0;  // QV_ENCODER_EVENT_STARTED received
    std::vector<std::string> log;
};

// Runs the vector (with "encoder" put first) as the program's adapter does, then clears.
RunReport runVector(const std::vector<std::string>& vector, int runLength = 0, bool safeMode = false);

struct Probe {
    std::string format;  // ffprobe's format_name
    double duration = 0;
    std::map<std::string, std::string> tags;                  // of the container
    std::vector<std::map<std::string, std::string>> streams;  // fields and "tag:NAME"
    const std::map<std::string, std::string>* stream(const std::string& type) const;
};

Probe probe(const std::string& path);
// The mean volume (dB) of the file's sound, by ffmpeg's volumedetect.
double meanVolume(const std::string& path);
// The grey levels of a band of the picture at `second`: rows from `top` to `top + height`, all
// columns.
std::string grayBand(const std::string& path, double second, int top, int height);
// Their mean (0 to 255).
double bandBrightness(const std::string& path, double second, int top, int height);

// Files in `folder`, hidden ones too.
std::vector<std::string> filesIn(const std::string& folder);
// Processes whose parent is this process.
std::vector<pid_t> childProcesses();

}  // namespace qvvideocore::testing
