/*
 * Embeds a picture as artwork in a finished movie by running an external tool on it. The public
 * entry turns exceptions into a false result around a worker that first rules out unsuitable
 * input, so those refusals come before anything on disk is touched. Past them, the picture goes to
 * a temporary file and the movie is renamed, tagged back to its old name, and restored if the tool
 * fails.
 */
#include "convertAndProfile/encoder/DNCoverArt.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Task.h"
#include "platform/foundation/TemporaryFiles.h"

using platform::FileManager;

namespace {

// The tool reads PNG and JPEG pictures only, and tells them by their name.
std::string pictureExtension(const platform::Data& picture) {
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G'};
    // The size test comes first so the signature bytes are read within bounds; a picture of just
    // those four bytes is refused as well.
    if (picture.size() > 4 && std::equal(png, png + 4, picture.begin())) return ".png";
    if (picture.size() > 3 && picture[0] == 0xFF && picture[1] == 0xD8 && picture[2] == 0xFF) return ".jpg";
    return {};
}

bool addCoverArt(const std::string& output, const platform::Data& picture) {
    // Lowercasing lets "Movie.MP4" pass as "mp4".
    const std::string kind = DNLowercaseASCII(FileManager::pathExtension(output));
    if (kind != "mp4" && kind != "m4v" && kind != "3gp") return false;
    if (!FileManager::fileExists(output)) return false;
    const std::string extension = pictureExtension(picture);
    if (extension.empty()) {
        DNLog("The cover picture is neither PNG nor JPEG; %s keeps no artwork.", output.c_str());
        return false;
    }
    const std::string tool = DNCoverArtToolPath();
    if (!FileManager::fileExists(tool)) {
        DNLog("The tagging tool %s is missing; %s keeps no artwork.", tool.c_str(), output.c_str());
        return false;
    }

    // The extension found from the bytes goes into the temporary name, because the tool goes by
    // it.
    const std::string image = platform::makeUniqueTemporaryFile("dt_", extension);
    if (image.empty()) return false;
    bool tagged = false;
    if (FileManager::writeAtomically(image, picture)) {
        // For "movie.mp4" the hidden name starts as ".movie.mp4", in the same folder.
        std::string hiddenName(1, '.');
        hiddenName.append(FileManager::lastPathComponent(output));
        const std::string moved =
            DNUniqueFilePath(FileManager::deletingLastPathComponent(output), hiddenName, 0);
        if (FileManager::moveItem(output, moved)) {
            int status = platform::Task::run(tool, {moved, "--artwork", image, "-o", output});
            // The move vacated the output's name, so a file there now came from the tool; a zero
            // status alone does not prove one was written.
            if (status == 0 && FileManager::fileExists(output)) {
                FileManager::removeItem(moved);
                tagged = true;
            } else {
                DNLog("The tagging tool failed (%d); %s keeps no artwork.", status, output.c_str());
                // A failed run may leave a partial file here, which has to go before the original
                // can take its name back.
                FileManager::removeItem(output);
                FileManager::moveItem(moved, output);
            }
        }
    }
    FileManager::removeItem(image);
    return tagged;
}

}  // namespace

std::string DNCoverArtToolPath() {
    return FileManager::appendingPathComponent(platform::Bundle::main().frameworksPath(), "AtomicParsley");
}

bool DNAddCoverArtToOutput(const std::string& outputPath, const platform::Data& picture) {
    try {
        return addCoverArt(outputPath, picture);
    } catch (const std::exception& exception) {
        DNLog("The cover art could not be written: %s", exception.what());
        return false;
    }
}
