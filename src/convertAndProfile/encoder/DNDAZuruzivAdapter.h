// The general converter engine adapter: runs one argument vector on the engine library
// (Contents/fws/dazuruziv.so, loaded once per process by model/DNGeneralEngineLibrary) for the
// conversion manager, stops it and reports its progress, and offers three one-shot jobs that other
// parts use outside a conversion (subtitle extraction, a frame grab as JPEG, the engine's stream
// facts of a file).
//
// Threads: DAZuruzivInit, DAZuruzivSetLogCallback, DAZuruzivEncode and DAZuruzivUnload are called
// in that order by the conversion thread, one conversion at a time. DAZuruzivEncode holds no lock,
// so that DAZuruzivStop and the three queries can reach the engine from the main thread while it
// runs; those take the adapter lock, always after the manager's lock when both are held. The
// one-shot jobs may be called from any thread; they run one at a time among themselves but never
// wait for the adapter lock, so a long job does not hold up a progress query.
//
// A library that cannot be loaded fails the run or the job with the loader's reason in the log;
// the program goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Utilities/Utilities.h"
#include "dazuruziv.h"
#include "platform/foundation/Value.h"

// The code of the event that says a run has begun.
inline constexpr std::int32_t DNConvertEventStarted = 3298;

// Receives the engine's events: the user data given to the adapter, and the event code.
using DNEngineEventCallback = void (*)(void* userData, std::int32_t code);

// Sets up the conversion context, loading the library if it is not loaded yet. 0 on success; -1,
// with the loader's reason logged, when the library cannot be loaded. A second call without
// DAZuruzivUnload in between leaves the first context in use and answers 0.
int DAZuruzivInit(DNEngineEventCallback callback, void* userData);
// Every output line of the engine goes to the callback. Needs a context.
void DAZuruzivSetLogCallback(DNDAZuruzivLogCallback callback);
// Runs the vector to its end and answers the engine's result (0 success, a positive converter
// status, or a negative DNDAZuruzivRunResult). runLength, in seconds, is the base of the percent.
// The started event is sent once per context, from a thread of its own, soon after the run began;
// it has been delivered when this returns. -1 without a context.
int DAZuruzivEncode(int argc, char** argv, int runLength);
// Discards the context (the library stays loaded for the next run); -1 when there was none.
int DAZuruzivUnload();
// Asks the running conversion to end early; a stop that arrives before the run has begun ends
// the run as soon as it starts. Does nothing without a context. Returns 0.
int DAZuruzivStop();
// Percent of the run (runLength seconds = 100; may pass 100), seconds of the input converted
// (a value above one day is replaced by the run length), the engine's frame rate rounded to a
// whole number (0 while the engine reports none), and the frames of output the run has written.
// All 0 without a context or before the run.
int DAZuruzivProgress();
int DAZuruzivElapsed();
int DAZuruzivRate();
int DAZuruzivFrames();

// Writes the input's subtitle stream that the engine's stream selector names ("0:#4", "0:s:1") as
// an SRT file at outputPath. The engine's result; -1 for a null path or an empty selector (nothing
// is loaded then).
int DAZuruzivExtractSubFile(const char* inputPath, const char* stream, const char* outputPath);
// One frame at the second, scaled to the width (the height follows the aspect), as JPEG bytes;
// from second 11 on the most typical frame near it. Nullopt when the path is empty or no picture
// came out. The temporary picture file is removed.
std::optional<platform::Data> DAZuruzivExtractImage(const std::string& path, DNSize size, int second);

// Hands the subtitle extraction and the keyframe lookup to the file builders, which need them to
// burn in an embedded text subtitle and to trim a transport or program stream. Called once at
// start-up.
void DAZuruzivInstallBuilderServices();

// The font configuration that every run uses so that burned-in subtitles find the fonts the
// program ships as well as the system's.
std::string DAZuruzivFontConfigFolder();
std::string DAZuruzivFontConfigFile();
