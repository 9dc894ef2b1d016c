/*
 * Sets a fuzz process up before its first input and gives targets their file helpers and their way
 * to report failure. LLVMFuzzerInitialize isolates the environment first, so seeds and inputs are
 * written under a root that already exists. A seed run then leaves through std::exit, which runs
 * the registered cleanup, while fail aborts and skips it.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/TestEnvironment.h"

namespace vantrel::fuzz {

const std::string& scratchFolder() {
    return vantrel::testing::testRoot();
}

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void addSeed(const std::string& folder, const std::string& name, std::string_view bytes) {
    writeBytes(folder + "/" + name, bytes);
}

void makeFixtures(const std::string& script, const std::string& folder) {
    vantrel::testing::runFixtureScript(script, "'" + folder + "'");
}

void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantrel::testing::isolateEnvironment();
    std::atexit(vantrel::testing::removeEnvironment);
    // An empty value counts as unset, so the process goes on to fuzz instead of writing seeds.
    if (const char* seeds = std::getenv("VANTREL_FUZZ_WRITE_SEEDS"); seeds != nullptr && *seeds != '\0') {
        std::filesystem::create_directories(seeds);
        vantrel::fuzz::writeSeeds(seeds);
        std::exit(0);
    }
    return 0;
}
