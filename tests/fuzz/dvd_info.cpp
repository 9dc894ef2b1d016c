// The DVD structure reader on a damaged copy of the test DVD: the input replaces one of the
// information files (the first byte says which), the others stay as they were.
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "iforead.h"

namespace vantrel::fuzz {
namespace {

const char* const kInformationFiles[] = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                         "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_0.BUP"};
constexpr std::size_t kFileCount = std::size(kInformationFiles);

std::string fixtureFolder() {
    static const std::string folder = [] {
        const std::string media = std::string(VANTREL_FUZZ_MEDIA_DIR) + "/dvd";
        makeFixtures(std::string(VANTREL_FUZZ_FIXTURES) + "/make-dvd-fixture.sh", media);
        return media + "/TINYDVD/VIDEO_TS";
    }();
    return folder;
}

// A copy of the fixture's VIDEO_TS folder whose information files are rewritten at every run; the
// title sets' video files are links, as the reader never changes them.
const std::string& damagedCopy() {
    static const std::string copy = [] {
        const std::string folder = scratchFolder() + "/DAMAGED/VIDEO_TS";
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(fixtureFolder()))
            if (entry.path().extension() == ".VOB")
                std::filesystem::create_symlink(entry.path(),
                                                folder + "/" + entry.path().filename().string());
        return folder;
    }();
    return copy;
}

}  // namespace

void writeSeeds(const std::string& folder) {
    for (std::size_t n = 0; n < kFileCount; ++n) {
        std::string seed(1, static_cast<char>(n));
        seed += readBytes(fixtureFolder() + "/" + kInformationFiles[n]);
        addSeed(folder, kInformationFiles[n], seed);
    }
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    if (size == 0) return 0;
    static const std::string originals[kFileCount] = {
        readBytes(fixtureFolder() + "/VIDEO_TS.IFO"), readBytes(fixtureFolder() + "/VIDEO_TS.BUP"),
        readBytes(fixtureFolder() + "/VTS_01_0.IFO"), readBytes(fixtureFolder() + "/VTS_01_0.BUP"),
        readBytes(fixtureFolder() + "/VTS_02_0.IFO"), readBytes(fixtureFolder() + "/VTS_02_0.BUP")};
    const std::size_t damaged = data[0] % kFileCount;
    for (std::size_t n = 0; n < kFileCount; ++n) {
        const std::string path = damagedCopy() + "/" + kInformationFiles[n];
        writeBytes(path, n == damaged ? bytesOf(data + 1, size - 1) : std::string_view(originals[n]));
    }
    SetDebugLogFunction(nullptr);
    // A read that hangs answers "not read" well inside the fuzzer's own limit per input.
    SetReadTimeLimit(10000);
    if (IFODVDInfo* info = get_dvd_info((scratchFolder() + "/DAMAGED").c_str())) {
        for (std::uint32_t t = 0; t < info->titleCount; ++t) {
            const IFOTitle& title = info->titles[t];
            if ((title.videoCount > 0 && title.video == nullptr) ||
                (title.audioCount > 0 && title.audio == nullptr) ||
                (title.subpictureCount > 0 && title.subpictures == nullptr))
                fail("a title counts streams it does not hold");
        }
        free_dvd_info(info);
    }
    return 0;
}
