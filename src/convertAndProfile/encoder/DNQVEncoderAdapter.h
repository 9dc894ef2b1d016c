// The disc engine adapter: runs one argument vector of the disc builders on the disc engine
// library (Contents/fws/qvvideocore.so) for the conversion manager, relays the engine's events and
// log lines, stops it and reports its progress and video length.
//
// The library is opened by the first DNQVEncoderLoad and stays open for the later runs; a run is
// the span from DNQVEncoderLoad to DNQVEncoderUnload. A library that cannot be opened, or lacks an
// entry point, fails that load with the loader's reason logged; the program goes on.
//
// Threads: DNQVEncoderLoad, DNQVEncoderSetLogCallback, DNQVEncoderConfig, Encoder_Start and
// DNQVEncoderUnload are called in that order by the conversion thread, one run at a time.
// DNQVEncoderProgress, DNQVEncoderStop and DNQVEncoderVideoLength may come from any thread while it
// runs; they take the adapter lock, which is only ever held for a call into the engine that
// returns at once (never while the engine converts), and always after the manager's locks.
#pragma once

#include <cstdint>
#include <string>

#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/encoder/DNEncodeProgress.h"
#include "qvvideocore.h"

// The library the next load opens: the bundle's until another is named. Naming another while the
// adapter is idle closes the one that is open.
std::string DNQVEncoderLibraryPath();
void DNQVEncoderSetLibraryPath(const std::string& path);

// Opens the library when it is not open, keeps the callback and its user data for the engine's
// events, and clears the progress cache. 0, or -1 with the reason logged and written to standard
// error.
int DNQVEncoderLoad(DNEngineEventCallback callback, void* userData);
// The engine's log lines go to the callback until the run ends. Nothing for a null callback or
// outside a run.
void DNQVEncoderSetLogCallback(QVEncoderLogFunction callback);
// The engine safe-mode flag (1 or 0) for the coming run. Nothing outside a run.
void DNQVEncoderConfig(int option);
// Runs the vector to its end on a thread of its own and answers the engine's result (0 success,
// a positive converter status, or a negative QVEncoderResult); -1 outside a run.
int Encoder_Start(int argc, char** argv, int runLength);
// Ends the run: the engine's callbacks are taken back and the progress cache is cleared.
void DNQVEncoderUnload();
// Fills the record. During a run the engine's values, each checked against the last valid one of
// its field (time and frames not below 0, a rate from 1 to 9999, a percent from 0 to 100) and
// replaced by it when out of range; outside a run the last valid values, without asking the
// engine.
void DNQVEncoderProgress(DNEncodeProgress* record);
// Asks the running engine to end early; returns at once. Nothing outside a run.
void DNQVEncoderStop();
// The length in seconds of the video the engine converts; 0 outside a run.
int DNQVEncoderVideoLength();
// The engine's own words on why the last Encoder_Start failed; empty after a success.
std::string DNQVEncoderLastError();
// What the engine calls with each event: passes it to the kept callback with its user data.
int DNQVEncoderEventRelay(int code);
