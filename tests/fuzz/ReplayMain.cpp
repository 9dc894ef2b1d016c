// Replays a fuzz target's inputs under the ordinary test build's sanitizers: the seeds the target
// writes itself, then every file of the folder named on the command line (inputs that once found
// a fault), each through the target once. A replay that finds no input fails.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "support/TestEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<std::filesystem::path> filesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REGRESSION-FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path regressions = argv[1];
    LLVMFuzzerInitialize(&argc, &argv);
    const std::string seeds = vantrel::testing::makeTempFolder("seeds");
    vantrel::fuzz::writeSeeds(seeds);
    std::vector<std::filesystem::path> inputs = filesOf(seeds);
    const std::size_t seedCount = inputs.size();
    for (auto& regression : filesOf(regressions)) inputs.push_back(std::move(regression));
    if (inputs.empty()) {
        std::fprintf(stderr, "no seed and no input under %s: nothing was replayed\n", regressions.c_str());
        return 1;
    }
    for (std::size_t n = 0; n < inputs.size(); ++n) {
        std::printf("replaying %s %s\n", n < seedCount ? "seed" : "regression", inputs[n].filename().c_str());
        std::fflush(stdout);
        const std::string bytes = vantrel::fuzz::readBytes(inputs[n]);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu passed, 0 failed\n", inputs.size());
    return 0;
}
