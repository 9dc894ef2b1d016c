// Helpers of the converter engine tests: the engine loaded from the built bundle, media made by
// the fixture script, ffprobe's view of an output (read in the test process), and the lines the
// engine logs.
#pragma once

#include <sys/types.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dazuruziv.h"

namespace dazuruziv::testing {

// The table of the engine library in the bundle's fws folder, loaded once.
const DNDAZuruzivInterface& engine();

// Path of a file made by tests/fixtures/make-converter-media.sh (run on first use).
std::string media(const std::string& name);

// Splits a text at blanks: the options of a vector written as one line.
std::vector<std::string> words(const std::string& text);

// The parts one after another.
std::vector<std::string> vectorOf(std::initializer_list<std::vector<std::string>> parts);

// Runs a vector the way the loading program does: begin, run, end; the slot after the last
// argument holds an empty text.
int runVector(const std::vector<std::string>& vector);

struct ProbedStream {
    std::map<std::string, std::string> fields;  // codec_name, codec_type, width, sample_rate, tag:language...
    std::string operator[](const std::string& key) const;
};

struct Probe {
    bool readable = false;  // the container opens and its picture and sound decode
    std::string format;     // ffprobe's name of the container
    double duration = 0;
    std::vector<ProbedStream> streams;
};

Probe probe(const std::string& path);
// The first stream of the kind ("video", "audio") in the probe; null when there is none.
const ProbedStream* streamOf(const Probe& probe, const std::string& type);

// Output of a program run without a shell; empty when it cannot be started.
std::string captureOutput(const std::vector<std::string>& command);

// How long a file plays, measured by decoding it: FFmpeg decodes every stream to its end, and
// this is where the last frame ends, in seconds from the file's start; 0 when nothing decodes.
double decodedSeconds(const std::string& path);
// The same from what FFmpeg wrote with "-progress" while it decoded a file to its end.
double decodedSecondsInProgress(const std::string& progress);

// Processes whose parent is this process, zombies included.
std::vector<pid_t> childProcesses();

// Records what the engine logs while it lives.
class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
};

}  // namespace dazuruziv::testing
