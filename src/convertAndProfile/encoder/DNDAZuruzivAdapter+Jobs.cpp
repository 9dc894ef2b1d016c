// The one-shot jobs of the general converter engine adapter. They reach the engine without a
// conversion context, so they may run beside a conversion.
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/encoder/DNDAZuruzivLibrary.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFiles.h"

namespace {

// The jobs run one at a time.
std::mutex gJobLock;

// Runs the vector on the engine; -1 when it cannot be loaded. A job leaves out the engine's begin
// and end: begin forgets a stop that is waiting for a conversion about to start, and a job may run
// at just that moment.
int runJob(std::vector<std::string> arguments) {
    const DNDAZuruzivInterface* engine = DNDAZuruzivEngine();
    if (engine == nullptr) return -1;
    arguments.emplace_back();  // the slot after the last argument holds an empty text
    std::vector<char*> argv;
    argv.reserve(arguments.size());
    for (std::string& argument : arguments) argv.push_back(argument.data());
    return engine->run(static_cast<int>(argv.size() - 1), argv.data());
}

}  // namespace

int DAZuruzivExtractSubFile(const char* inputPath, const char* stream, const char* outputPath) {
    if (inputPath == nullptr || outputPath == nullptr || stream == nullptr || *stream == '\0') return -1;
    std::lock_guard lock(gJobLock);
    return runJob(
        {"AVED", "-d", "-y", "-i", inputPath, "-vn", "-an", "-map", stream, "-c", "srt", outputPath});
}

std::optional<platform::Data> DAZuruzivExtractImage(const std::string& path, DNSize size, int second) {
    if (path.empty()) return std::nullopt;
    std::lock_guard lock(gJobLock);
    const std::string output = platform::makeUniqueTemporaryFile("koimg", ".jpg");
    if (output.empty()) return std::nullopt;
    // The encoder turns the frame upright by its display matrix as it decodes; the height follows
    // the shown aspect and the pixels are made square, since a picture viewer ignores their aspect.
    const std::string scale =
        "scale=" + std::to_string(static_cast<int>(size.width)) + ":round(ow/dar/2)*2,setsar=1";
    const std::string filter = second < 11 ? scale : "thumbnail," + scale;
    runJob({"AVED", "-d", "-y", "-ss", std::to_string(second), "-i", path, "-vf", filter, "-frames:v", "1",
            "-f", "mjpeg", output});
    // The file was made empty to reserve its name; a failed grab leaves it so.
    std::optional<platform::Data> picture = platform::FileManager::readFile(output);
    ::unlink(output.c_str());
    if (!picture || picture->empty()) return std::nullopt;
    return picture;
}

void DAZuruzivInstallBuilderServices() {
    DNSetSubtitleExtractor(
        [](const std::string& inputPath, const std::string& stream, const std::string& outputPath) {
            return DAZuruzivExtractSubFile(inputPath.c_str(), stream.c_str(), outputPath.c_str());
        });
    DNSetKeyframeFinder([](const std::string& path, double seconds) -> std::optional<double> {
        const DNDAZuruzivInterface* engine = DNDAZuruzivEngine();
        double readFrom = 0;
        if (engine == nullptr || engine->keyframeBefore == nullptr ||
            engine->keyframeBefore(path.c_str(), seconds, &readFrom) != 0)
            return std::nullopt;
        return readFrom;
    });
}
