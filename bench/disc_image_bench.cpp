// The disc image tool against cp doing the same copy, measured in one run: an image of a few
// hundred megabytes backed up (goal: at least 0.9 of cp's rate, a ratio of the times of at most
// 1.11), and a DVD folder made into an image against cp -r of the folder. The ratios of the wall
// times are printed ("ratio", the tool's time over cp's, and "rate_of_plain_copy", its inverse).
// Pin it to the processors a small machine has: taskset -c 0,1 disc_image_bench.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kMedia = DISC_IMAGE_BENCH_MEDIA_DIR;
const std::string kTool = std::string(VANTREL_BUNDLE_DIR) + "/Contents/fws/QVDVDISOBackup";
constexpr std::uintmax_t kImageBytes = 300ull << 20;

// The test disc's image with the rest of 300 MB after its volume (the tool copies an image whole),
// and the disc whose first title lasts a minute, as a folder.
std::string prepare() {
    static const std::string root = [] {
        std::string folder = bench::isolate("vantrel-disc-image-bench");
        bench::runFixtureScript(DVD_FIXTURE_SCRIPT, "'" + kMedia + "'");
        bench::runFixtureScript(DVD_FIXTURE_SCRIPT, "'" + kMedia + "' --long-title 60");
        const std::string big = kMedia + "/BIG.iso";
        if (!fs::exists(big) || fs::file_size(big) < kImageBytes) {
            std::ifstream image(kMedia + "/TINYDVD.iso", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(image)), std::istreambuf_iterator<char>());
            std::ofstream out(big, std::ios::binary | std::ios::trunc);
            for (std::uintmax_t written = 0; written < kImageBytes; written += bytes.size()) out << bytes;
        }
        return folder;
    }();
    return root;
}

void compare(benchmark::State& state, const std::string& source, const std::vector<std::string>& plainCopy) {
    const std::string output = prepare() + "/out";
    const std::string image = output + "/image.iso";
    const auto clear = [&] {
        fs::remove_all(output);
        fs::create_directories(output);
    };
    bench::comparePipelineWithPlainTool(
        state, [&] { return bench::runQuietly({kTool, source, image, "iso"}); }, plainCopy, clear, clear);
    // The tool's rate as a share of the plain copy's (the goal for an image: at least 0.9).
    if (state.counters.count("ratio") != 0 && state.counters["ratio"] > 0)
        state.counters["rate_of_plain_copy"] = 1.0 / state.counters["ratio"];
}

void ImageBackupVersusCp(benchmark::State& state) {
    prepare();
    compare(state, kMedia + "/BIG.iso", {"cp", kMedia + "/BIG.iso", prepare() + "/out/copy.iso"});
}

void FolderImageVersusCpR(benchmark::State& state) {
    prepare();
    compare(state, kMedia + "/LONGDVD60", {"cp", "-r", kMedia + "/LONGDVD60", prepare() + "/out/copy"});
}

}  // namespace

BENCHMARK(ImageBackupVersusCp)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(FolderImageVersusCpR)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
