// Steps the benchmarks share: a settings folder of their own, the media they read, and plain
// programs run beside the code they measure.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Points the program at the bundle in the build tree and moves its settings, log and temporary
// files into a fresh folder named after `prefix`, away from the user's; the folder's path.
std::string isolate(const std::string& prefix);

// Puts a do-nothing xdg-open in FOLDER/bin first on PATH, so that no page or folder the program
// opens reaches the desktop (it opens its home page at first start).
void silenceDesktopOpener(const std::string& folder);

// The application object that run loops and notifications need, made on first call and kept for
// the whole process: taking it down in an exit handler, after Qt's own statics, crashes.
void keepApplication(const char* programName);

using vantrel::testing::runFixtureScript;

// `count` copies in MEDIA/many of the model fixture's four kinds of file, in turn; their paths.
std::vector<std::string> manyModelFiles(const std::string& media, int count);

// Runs a program with its output thrown away; its exit status, -1 when it cannot be started.
int runQuietly(const std::vector<std::string>& command);

double secondsSince(Clock::time_point start);

double median(std::vector<double> values);

// Times the program's pipeline against the plain tool doing the same work, once each per
// iteration in alternating order (so a warm or cold cache favours neither), and reports the
// medians and their ratio. Each side answers its exit status (0 for success); `afterPipeline` and
// `beforeEach` tidy the outputs between runs.
void comparePipelineWithPlainTool(
    benchmark::State& state, const std::function<int()>& runPipeline,
    const std::vector<std::string>& plainCommand, const std::function<void()>& afterPipeline,
    const std::function<void()>& beforeEach = [] {});

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b);

}  // namespace bench
