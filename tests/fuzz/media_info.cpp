// The general engine's media information and keyframe lookup on mutated small media files. The first byte chooses
// the file's suffix, which some demuxers go by; every answer must come within the time limit.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "KeyframeLookup.h"
#include "MediaInfo.h"

namespace vantrel::fuzz {
namespace {

const char* const kSuffixes[] = {".mp4", ".mkv", ".ts", ".avi", ".mp3", ".m3u8", ".mpg", ".wav"};
constexpr std::size_t kSuffixCount = std::size(kSuffixes);
constexpr auto kTimeLimit = std::chrono::milliseconds(1000);

void limitTime() {
    static const bool done = [] {
        return setenv("VANTREL_MEDIA_INFO_TIME_LIMIT_MS", std::to_string(kTimeLimit.count()).c_str(), 1) == 0;
    }();
    (void)done;
}

// The fixture media, made once; a playlist input names "segment.ts", a copy of one of them.
const std::string& fixtureFolder() {
    static const std::string media = [] {
        const std::string folder = std::string(VANTREL_FUZZ_MEDIA_DIR) + "/model";
        makeFixtures(std::string(VANTREL_FUZZ_FIXTURES) + "/make-model-fixtures.sh", folder);
        std::filesystem::copy_file(folder + "/mpegts.ts", scratchFolder() + "/segment.ts",
                                   std::filesystem::copy_options::overwrite_existing);
        return folder;
    }();
    return media;
}

}  // namespace

void writeSeeds(const std::string& folder) {
    const std::string& media = fixtureFolder();
    for (const auto& entry : std::filesystem::directory_iterator(media)) {
        if (!entry.is_regular_file() || entry.file_size() == 0 || entry.file_size() > 96 * 1024) continue;
        const std::string suffix = entry.path().extension().string();
        for (std::size_t n = 0; n < kSuffixCount; ++n) {
            if (suffix != kSuffixes[n]) continue;
            addSeed(folder, entry.path().filename().string(),
                    std::string(1, static_cast<char>(n)) + readBytes(entry.path()));
        }
    }
    addSeed(
        folder, "playlist.m3u8",
        std::string(1, 5) + "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nsegment.ts\n#EXT-X-ENDLIST\n");
}

}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantrel::fuzz;
    if (size == 0) return 0;
    limitTime();
    fixtureFolder();
    dazuruziv::routeLibraryMessages(nullptr);
    const std::string path = scratchFolder() + "/fuzz-media" + kSuffixes[data[0] % kSuffixCount];
    writeBytes(path, bytesOf(data + 1, size - 1));
    // The facts the container tells, and those its packets give read to the end.
    for (auto read : {dazuruziv::readMediaInfo, dazuruziv::measureMediaInfo}) {
        DNAVMediaInfo record;
        const auto started = std::chrono::steady_clock::now();
        const int result = read(path.c_str(), &record);
        if (std::chrono::steady_clock::now() - started > kTimeLimit + std::chrono::seconds(4))
            fail("the media information came long after its time limit");
        if (result == 0 &&
            (record.videoStreams < 0 || record.audioStreams < 0 || record.durationMicroseconds < 0 ||
             record.videoStartMicroseconds < 0 || record.audioStartMicroseconds < 0))
            fail("impossible media facts");
    }
    // Where the picture can be decoded from, for a time inside the file and one far past its end.
    for (double seconds : {1.0, 1e6}) {
        double readFrom = -1;
        const auto started = std::chrono::steady_clock::now();
        const int result = dazuruziv::findKeyframeBefore(path.c_str(), seconds, &readFrom);
        if (std::chrono::steady_clock::now() - started > kTimeLimit + std::chrono::seconds(4))
            fail("the keyframe came long after its time limit");
        if (result == 0 ? !(readFrom >= 0 && readFrom <= seconds) : readFrom != 0)
            fail("a keyframe after the time asked");
    }
    std::filesystem::remove(path);
    return 0;
}
