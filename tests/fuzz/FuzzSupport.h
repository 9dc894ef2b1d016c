// What every fuzz target shares: a private folder for the process (HOME, the XDG folders and
// TMPDIR point into it, so a reader under test never touches the user's files), files written
// from the input, and the seed inputs a target makes with the project's own writers.
//
// Each target defines LLVMFuzzerTestOneInput and writeSeeds. Run with VANTREL_FUZZ_WRITE_SEEDS
// set to a folder, a target writes its seeds there and exits; scripts/fuzz does that before
// fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::fuzz {

// Writes the target's seed inputs into the folder, which exists.
void writeSeeds(const std::string& folder);

// The private folder of this process, made by the shared initialisation.
const std::string& scratchFolder();

// Writes the bytes to the path, replacing the file; aborts when it cannot.
void writeBytes(const std::string& path, std::string_view bytes);
std::string readBytes(const std::string& path);

// Adds one seed file named `name` to the folder.
void addSeed(const std::string& folder, const std::string& name, std::string_view bytes);

// Runs a script of tests/fixtures that makes media into the folder (cached there).
void makeFixtures(const std::string& script, const std::string& folder);

// The fuzzer's verdict on a broken promise of the reader under test: prints and aborts.
[[noreturn]] void fail(const std::string& what);

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vantrel::fuzz
