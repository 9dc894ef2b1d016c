/*
 * Keeps three replaceable service functions behind one lock, and one flag for each thread. A
 * caller copies the installed function under the lock and runs the copy after releasing it, so a
 * slow service holds up neither an installation nor another thread, and a function replaced during
 * its call lives until that call ends.
 */
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"

#include <mutex>

namespace {

std::mutex gServicesLock;
DNSubtitleExtractor gSubtitleExtractor;
DNWatermarkPictureMaker gWatermarkPictureMaker;
DNKeyframeFinder gKeyframeFinder;
// Builds run one at a time on the conversion thread; a test may build on its own.
thread_local bool tSubtitleNotExtracted = false;

}  // namespace

void DNSetSubtitleExtractor(DNSubtitleExtractor extractor) {
    std::lock_guard lock(gServicesLock);
    gSubtitleExtractor = std::move(extractor);
}

void DNSetWatermarkPictureMaker(DNWatermarkPictureMaker maker) {
    std::lock_guard lock(gServicesLock);
    gWatermarkPictureMaker = std::move(maker);
}

void DNSetKeyframeFinder(DNKeyframeFinder finder) {
    std::lock_guard lock(gServicesLock);
    gKeyframeFinder = std::move(finder);
}

int DNExtractSubtitleFile(const std::string& inputPath, const std::string& stream,
                          const std::string& outputPath) {
    // Stays empty when nothing is installed; the -1 then returned reads as a failure, since
    // success is 0.
    DNSubtitleExtractor extractor;
    {
        std::lock_guard lock(gServicesLock);
        extractor = gSubtitleExtractor;
    }
    // Called outside the lock: an extraction runs the engine for a while.
    return extractor ? extractor(inputPath, stream, outputPath) : -1;
}

std::string DNMakeWatermarkPicture(const DNFileNode& node, DNSize size, float alpha) {
    DNWatermarkPictureMaker maker;
    {
        std::lock_guard lock(gServicesLock);
        maker = gWatermarkPictureMaker;
    }
    return maker ? maker(node, size, alpha) : std::string();
}

std::optional<double> DNFindKeyframeBefore(const std::string& path, double seconds) {
    DNKeyframeFinder finder;
    {
        std::lock_guard lock(gServicesLock);
        finder = gKeyframeFinder;
    }
    return finder ? finder(path, seconds) : std::nullopt;
}

// The flag belongs to the calling thread, so it must be read on the thread that ran the build. It
// keeps its value until the next call here; passing false clears it.
void DNNoteSubtitleNotExtracted(bool lost) {
    tSubtitleNotExtracted = lost;
}

bool DNSubtitleNotExtracted() {
    return tSubtitleNotExtracted;
}
