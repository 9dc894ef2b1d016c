/*
 * Reads the job's property list into a SlideshowJob and refuses it with a reason at the first
 * entry that breaks a rule. readSlideshowJob judges only the text of the job: paths, lengths, rate
 * and frame size. checkJobFiles then looks at the file system for the photos, the music and the
 * target's folder, so it needs a job that has already been read.
 */
#include "SlideshowJob.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace slideshow_renderer {

namespace {

// Items that are no strings, or are empty, are dropped without an error. The path check relies on
// this, since it takes the first character of each entry.
std::vector<std::string> stringsOf(const platform::Value& array) {
    std::vector<std::string> strings;
    for (const platform::Value& item : array.arrayValue())
        if (item.isString() && !item.string().empty()) strings.push_back(item.string());
    return strings;
}

// Entries are absolute paths: anything else (a web address, "concat:...") would be taken by the
// encoder as an address to fetch or a protocol to run.
std::optional<std::string> nonLocalEntry(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (path.front() != '/') return path;
    return std::nullopt;
}

// The movie's name must be a file in the target's folder, not the folder itself or one above.
bool namesAFileInItsFolder(const std::string& target) {
    // front() and back() need a non-empty target, so the caller tests for that first.
    if (target.front() != '/' || target.back() == '/') return false;
    const std::string name = platform::FileManager::lastPathComponent(target);
    return name != "." && name != "..";
}

// Special is whatever exists but is no regular file, so folders count as well as devices and
// FIFOs.
enum class FileKind { Missing, Regular, Special };

// Looked at without opening: a FIFO would block the reader and a device never end.
FileKind kindOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is Regular. A failed stat for
    // another reason, such as a folder that may not be searched, also gives Missing.
    if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Special;
}

}  // namespace

bool parseSizeText(const std::string& text, int& width, int& height) {
    double w = 0, h = 0;
    char close = 0;
    // A space in the pattern matches any run of white space, even none, so "{720,480}" and "{ 720
    // , 480 }" both read. The closing brace is read as a character because sscanf's count would
    // not show that a literal one was absent.
    if (std::sscanf(text.c_str(), " {%lf ,%lf %c", &w, &h, &close) != 3 || close != '}') return false;
    // Written as a negated test so that a NaN, which %lf accepts, is refused too. The bounds come
    // before the rounding, so lround gets only values that fit an int.
    if (!(w >= 1 && h >= 1 && w <= kMaxFrameSide && h <= kMaxFrameSide)) return false;
    width = static_cast<int>(std::lround(w));
    height = static_cast<int>(std::lround(h));
    return true;
}

std::optional<SlideshowJob> readSlideshowJob(const std::string& path, std::string& error) {
    std::string readError;
    const std::optional<platform::Value> plist = platform::PropertyList::readFile(path, &readError);
    if (!plist || !plist->isDictionary()) {
        error =
            "the job file cannot be read: " + (readError.empty() ? path + " is no dictionary" : readError);
        return std::nullopt;
    }
    const platform::Value& job = *plist;
    SlideshowJob result;
    result.photos = stringsOf(job["imageSquenes"]);
    if (result.photos.empty()) {
        error = "the job names no photos";
        return std::nullopt;
    }
    result.targetPath = job["targetPath"].toString();
    if (result.targetPath.empty()) {
        error = "the job names no movie to make";
        return std::nullopt;
    }
    if (!namesAFileInItsFolder(result.targetPath)) {
        error = "the job's movie \"" + result.targetPath + "\" is no file path in a folder";
        return std::nullopt;
    }
    result.audio = stringsOf(job["audioList"]);
    // Photos and music get the same test, and the first entry that does not start with a slash
    // refuses the whole job.
    for (const auto* list : {&result.photos, &result.audio}) {
        if (auto entry = nonLocalEntry(*list)) {
            error = "the job's entry \"" + *entry + "\" is no local file";
            return std::nullopt;
        }
    }
    for (const platform::Value& code : job["effectList"].arrayValue())
        if (code.isNumber()) result.effects.push_back(static_cast<std::int32_t>(code.toInteger()));
    // A duration that is not above zero leaves the default of 3 s in place.
    if (const double seconds = job["showDuration"].toReal(); seconds > 0) result.showDuration = seconds;
    // Must follow the duration, which secondsPerPhoto() uses. At the default 4 s a photo, 21600
    // photos make exactly 86400 s and pass; one more is refused.
    const double movieSeconds = result.secondsPerPhoto() * static_cast<double>(result.photos.size());
    if (!(movieSeconds <= kMaxMovieSeconds)) {
        error = fmt::format("the job's {:g} s for each of {} photos make a movie longer than {:g} hours",
                            result.secondsPerPhoto(), result.photos.size(), kMaxMovieSeconds / 3600);
        return std::nullopt;
    }
    // A rate outside the range is ignored and 24 stays, whereas a bad frame size below refuses the
    // job.
    if (const double rate = job["videoFPS"].toReal(); rate > 0 && rate <= kMaxFramesPerSecond)
        result.framesPerSecond = rate;
    if (job.contains("videoSize") &&
        !parseSizeText(job["videoSize"].toString(), result.width, result.height)) {
        error = fmt::format("the job's frame size \"{}\" is no size from 1 x 1 to {} x {}",
                            job["videoSize"].toString(), kMaxFrameSide, kMaxFrameSide);
        return std::nullopt;
    }
    return result;
}

bool checkJobFiles(const SlideshowJob& job, std::string& error) {
    for (const std::string& photo : job.photos) {
        if (kindOf(photo) == FileKind::Special) {
            error = "the photo " + photo + " is no regular file";
            return false;
        }
    }
    for (const std::string& music : job.audio) {
        const FileKind kind = kindOf(music);
        if (kind != FileKind::Regular) {
            error = "the music " + music +
                    (kind == FileKind::Missing ? " cannot be found" : " is no regular file");
            return false;
        }
    }
    const std::string folder = platform::FileManager::deletingLastPathComponent(job.targetPath);
    if (!platform::FileManager::isDirectory(folder)) {
        error = "the movie's folder " + folder + " is no folder";
        return false;
    }
    return true;
}

}  // namespace slideshow_renderer
