/*
 * Makes a DVD-Video image of a folder by running genisoimage twice: once to ask for the image's
 * size, then to write it. The size serves as the total against which the second run's percentages
 * become sector counts for the progress lines. Both runs share their basic arguments, so that the
 * size asked for belongs to the image written. A stop is looked for after each run and takes
 * precedence over that run's own result.
 */
#include "FolderImage.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "BackupProgress.h"
#include "QVDVDISOBackup.h"
#include "platform/foundation/ASCIICase.h"
#include "platform/foundation/Task.h"

namespace {

// A variable that is set but empty counts as unset.
std::string imageMaker() {
    const char* configured = std::getenv("VANTREL_GENISOIMAGE");
    return configured != nullptr && *configured != '\0' ? configured : "genisoimage";
}

std::vector<std::string> imageArguments(const std::string& folder) {
    return {"-dvd-video", "-V", volumeNameOf(folder), folder};
}

// The sectors the image will take, as genisoimage works them out without writing it.
std::optional<long long> imageSectors(const std::string& folder) {
    std::vector<std::string> arguments = {"-quiet", "-print-size"};
    for (const std::string& argument : imageArguments(folder)) arguments.push_back(argument);
    std::string output;
    platform::Task task;
    task.setLaunchPath(imageMaker());
    task.setSearchesPath(true);
    task.setArguments(arguments);
    task.setStandardInput(platform::Task::Stream::nullDevice());
    // Each line replaces the one before, so the last line of standard output is the one parsed;
    // error output is dropped.
    task.setOutputLineHandler([&output](const std::string& line, bool isError) {
        if (!isError) output = line;
    });
    if (!task.launch()) return std::nullopt;
    task.waitUntilExit();
    long long sectors = 0;
    // Empty or non-numeric output fails the parse, and a size of zero or less is refused because
    // the percentages need a positive total.
    if (task.terminationStatus() != 0 ||
        std::from_chars(output.data(), output.data() + output.size(), sectors).ec != std::errc() ||
        sectors <= 0)
        return std::nullopt;
    return sectors;
}

// genisoimage's " 45.12% done, estimate finish ..." lines.
std::optional<double> percentDone(std::string_view line) {
    const std::size_t mark = line.find("% done");
    if (mark == std::string_view::npos) return std::nullopt;
    // std::from_chars does not skip leading blanks, so they are passed over first. For " 45.12%
    // done" the number runs from index 1 up to the mark at 6; with only blanks before the mark,
    // start equals mark and the line is refused.
    std::size_t start = line.find_first_not_of(' ');
    double percent = 0;
    if (start >= mark || std::from_chars(line.data() + start, line.data() + mark, percent).ec != std::errc())
        return std::nullopt;
    return percent;
}

}  // namespace

std::string volumeNameOf(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. "/films/My Disc/" gives
    // "MY_DISC"; "/" leaves an empty name and so the fallback.
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string volume;
    for (char c : name) {
        // ISO 9660 gives the volume identifier 32 bytes.
        if (volume.size() == 32) break;
        const auto byte = static_cast<unsigned char>(c);
        // Works byte by byte, so a UTF-8 letter of two bytes becomes two underscores. The unsigned
        // value matters, as std::isalnum is undefined for negative ones.
        volume += std::isalnum(byte) && byte < 0x80 ? platform::uppercaseASCII(c) : '_';
    }
    return volume.empty() ? "DVD_VIDEO" : volume;
}

CopyOutcome makeFolderImage(const std::string& folder, const std::string& output, StopSwitch& stop) {
    const auto total = imageSectors(folder);
    // Comes before the test of the size, so that a stop during the query is not reported as a
    // failed image.
    if (stop.stopped()) return {QVISOBackupStopped, "The backup was stopped."};
    if (!total)
        return {QVISOBackupImageFailed, "genisoimage cannot make an image of the folder " + folder + "."};
    BackupProgress progress(*total);
    progress.update(0);
    // Without -quiet genisoimage tells how far it is; its last other line says why it failed.
    std::vector<std::string> arguments = {"-o", output};
    for (const std::string& argument : imageArguments(folder)) arguments.push_back(argument);
    std::string lastLine;
    engine_process::ConverterProcess maker(
        [&](std::string_view line) {
            if (const auto percent = percentDone(line))
                progress.update(static_cast<long long>(*percent * static_cast<double>(*total) / 100));
            else
                lastLine = line;
        },
        [](std::string_view) {});
    // The switch holds a pointer to a local object, so it must be detached before this function
    // returns.
    stop.attach(&maker);
    const engine_process::ProcessOutcome outcome = maker.run(imageMaker(), arguments);
    stop.attach(nullptr);
    if (stop.stopped() || outcome.stopped) return {QVISOBackupStopped, "The backup was stopped."};
    if (outcome.kind == engine_process::ProcessOutcome::Kind::CannotStart)
        return {QVISOBackupImageFailed, "genisoimage cannot be started."};
    if (outcome.kind != engine_process::ProcessOutcome::Kind::Exited || outcome.code != 0)
        return {QVISOBackupImageFailed,
                "genisoimage could not make the image" + (lastLine.empty() ? "." : ": " + lastLine)};
    // Reached only on success; it brings the progress to 100% even if genisoimage's last
    // percentage fell short.
    progress.update(*total);
    return {};
}
