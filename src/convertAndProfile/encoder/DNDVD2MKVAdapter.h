// The DVD to MKV adapter: loads the DVD to MKV engine (Contents/fws/zerada2vuz.so) for each run,
// runs a vector of the MKV backup builder on it, keeps the percent, rate, frames and length the
// engine reports, sends the manager one started event, ends the job on request, and closes the
// library again. The engine itself ends a run at its run length, with its output.
//
// Threads: DNDVD2MKVInit, DNDVD2MKVRun and DNDVD2MKVUnload come from the conversion thread in that
// order; the engine reports on a thread of its own; DNDVD2MKVPercent, DNDVD2MKVRate,
// DNDVD2MKVFrames, DNDVD2MKVElapsed and DNDVD2MKVStop from any thread. The figures are atomic; the library and the
// event callback are guarded by the adapter's lock, which is never held while calling out, and
// DNDVD2MKVUnload waits until a running job has returned before it closes the library, so no
// report of the engine can reach a closed library or a cleared context.
#pragma once

#include <cstdint>
#include <string>

#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "zerada2vuz.h"

// The library the next DNDVD2MKVInit loads: the bundle's until another is named.
std::string DNDVD2MKVLibraryPath();
void DNDVD2MKVSetLibraryPath(const std::string& path);

// Makes a cleared context, keeps the callback and its user data, loads the library and hands it
// DNDVD2MKVInfoCallback. 0, or -1 (with "Error: ..." written and logged) when the library cannot
// be loaded or lacks an entry point.
int DNDVD2MKVInit(DNEngineEventCallback callback, void* userData);
// Runs the vector to its end: the engine's result; -1 without a loaded library.
int DNDVD2MKVRun(int argc, char** argv, int runLength);
// Asks the running job to end: 0, or -1 without a loaded library.
int DNDVD2MKVStop();
// Waits for a running job, closes the library and clears the context: 0, or -1 without one.
int DNDVD2MKVUnload();
// The percent, the rate, the frames written and the seconds done; 0 without a context.
int DNDVD2MKVPercent();
int DNDVD2MKVRate();
int DNDVD2MKVFrames();
int DNDVD2MKVElapsed();
// The engine's words on why the last run failed; empty when it gave none.
std::string DNDVD2MKVLastError();
// What the engine reports to: the started event on the first progress above 0, the length on the
// first report that brings it, then the figures.
void DNDVD2MKVInfoCallback(float progress, float rate, std::int32_t frames, std::int32_t hours,
                           std::int32_t minutes, std::int32_t seconds);
