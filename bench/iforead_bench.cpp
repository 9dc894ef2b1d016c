// The DVD structure reader through its entry point, which reads in a child process, against the
// bare reading in this process, on the tiny fixture DVD (folder and image), in one run. The ratio
// is the price of keeping a damaged disc from taking the program down: the child's start and the
// answer's trip over a pipe. Goal: the child read under 50 ms, well below the progress sheet a
// user sees for any disc read.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "IfoReader.h"
#include "IfoRecords.h"
#include "iforead.h"

namespace {

using bench::Clock;
using bench::median;
using bench::secondsSince;

const std::string kMedia = IFOREAD_BENCH_MEDIA_DIR;

struct ReaderLibrary {
    IFOGetDVDInfoProc getInfo = nullptr;
    IFOFreeDVDInfoProc freeInfo = nullptr;
};

const ReaderLibrary& readerLibrary() {
    static const ReaderLibrary library = [] {
        void* handle = dlopen(IFOREAD_LIBRARY, RTLD_NOW);
        if (!handle) throw std::runtime_error(dlerror());
        return ReaderLibrary{reinterpret_cast<IFOGetDVDInfoProc>(dlsym(handle, "get_dvd_info")),
                             reinterpret_cast<IFOFreeDVDInfoProc>(dlsym(handle, "free_dvd_info"))};
    }();
    return library;
}

void makeMedia() {
    static bool made = false;
    if (made) return;
    bench::runFixtureScript(IFOREAD_FIXTURE_SCRIPT, "'" + kMedia + "'");
    made = true;
}

void ChildReadVersusBareRead(benchmark::State& state) {
    makeMedia();
    const std::string path = kMedia + (state.range(0) == 0 ? "/TINYDVD" : "/TINYDVD.iso");
    const ReaderLibrary& library = readerLibrary();
    std::vector<double> childTimes, bareTimes, ratios;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        IFODVDInfo* child = library.getInfo(path.c_str());
        const double childSeconds = secondsSince(start);
        start = Clock::now();
        IFODVDInfo* bare = iforead::readDVDStructure(path.c_str(), nullptr);
        const double bareSeconds = secondsSince(start);
        if (!child || !bare) state.SkipWithError("the fixture DVD could not be read");
        library.freeInfo(child);
        iforead::releaseDVDInfo(bare);
        state.SetIterationTime(childSeconds);
        childTimes.push_back(childSeconds);
        bareTimes.push_back(bareSeconds);
        ratios.push_back(childSeconds / bareSeconds);
    }
    state.SetLabel(state.range(0) == 0 ? "folder" : "image");
    state.counters["child_ms"] = median(childTimes) * 1000;
    state.counters["bare_ms"] = median(bareTimes) * 1000;
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(ChildReadVersusBareRead)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(21)
    ->Unit(benchmark::kMillisecond);

}  // namespace
