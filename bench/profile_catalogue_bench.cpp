// Loading the whole profile catalogue, as start-up and the profile chooser do: the integrity test of
// the video category files, the category files of both types and every profile of every category,
// through a fresh profile manager; and the DVD half alone, what the chooser reads when a DVD is
// added. Each is measured against the plain property-list reading of the same files in the same
// run; the ratio is catalogue time / plain reading time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

namespace {

using Clock = std::chrono::steady_clock;
using platform::FileManager;

const std::string kResources = std::string(VANTREL_BUNDLE_DIR) + "/Contents/Resources";

// The program keeps its settings and log in a folder of its own, away from the user's.
std::string isolate() {
    static std::string folder;
    if (!folder.empty()) return folder;
    char name[] = "/tmp/vantrel-profile-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("no temporary folder");
    folder = name;
    setenv("VANTREL_BUNDLE", VANTREL_BUNDLE_DIR, 1);
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"}) {
        std::string path = folder + "/" + variable;
        FileManager::createDirectory(path);
        setenv(variable, path.c_str(), 1);
    }
    return folder;
}

const std::vector<std::int32_t> kBothTypes = {DNProfileTypeVideo, DNProfileTypeDVD};
const std::vector<std::int32_t> kDVDType = {DNProfileTypeDVD};

std::size_t loadCatalogue(platform::UserDefaults& defaults, const std::vector<std::int32_t>& types) {
    if (types.size() > 1 && !DNProfileManager::checkVideoPlistMD5InResources(kResources))
        throw std::runtime_error("damaged catalogue");
    DNProfileManager manager(defaults, kResources);
    std::size_t profiles = 0;
    for (std::int32_t type : types) {
        for (std::int32_t group :
             {NXMembershipFrequently, NXMembershipDevice, NXMembershipWeb, NXMembershipGeneral}) {
            for (const auto& major : manager.major_ProfileCategoriesOfType(type, group)) {
                if (major->memberType() == NXMemberTypeProfiles) {
                    profiles += manager.profilesOfSecondary(major, type).size();
                    continue;
                }
                for (const auto& secondary : manager.secondaryProfileCategoriesOfMajor(major, type)) {
                    profiles += manager.profilesOfSecondary(secondary, type).size();
                }
            }
        }
    }
    return profiles;
}

std::vector<std::string> catalogueFiles(const std::vector<std::int32_t>& types) {
    std::vector<std::string> files;
    for (std::int32_t type : types) {
        std::string folder = kResources + "/" + DNProfileManager::profileFolderOfType(type);
        for (const std::string& name :
             FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
            files.push_back(folder + "/" + name);
        }
    }
    return files;
}

void measureLoading(benchmark::State& state, const std::vector<std::int32_t>& types) {
    platform::UserDefaults defaults(isolate() + "/defaults.plist");
    const std::vector<std::string> files = catalogueFiles(types);
    if (files.empty()) {
        state.SkipWithError("no catalogue in the bundle");
        return;
    }
    double catalogueSeconds = 0;
    double plainSeconds = 0;
    std::size_t profiles = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        profiles = loadCatalogue(defaults, types);
        auto middle = Clock::now();
        for (const std::string& file : files)
            benchmark::DoNotOptimize(platform::PropertyList::readFile(file));
        auto end = Clock::now();
        catalogueSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["profiles"] = static_cast<double>(profiles);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["plain_ms"] = 1000.0 * plainSeconds / static_cast<double>(state.iterations());
    state.counters["ratio"] = plainSeconds > 0 ? catalogueSeconds / plainSeconds : 0;
}
void BM_LoadWholeCatalogue(benchmark::State& state) {
    measureLoading(state, kBothTypes);
}
BENCHMARK(BM_LoadWholeCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadDVDCatalogue(benchmark::State& state) {
    measureLoading(state, kDVDType);
}
BENCHMARK(BM_LoadDVDCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
