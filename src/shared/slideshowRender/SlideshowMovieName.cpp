/*
 * Builds the numbered alternatives to a movie's target name and recognises them again. Both
 * functions must agree on the format, or a name that one makes would be refused by the other.
 */
#include "shared/slideshowRender/SlideshowMovieName.h"

#include <charconv>

#include "platform/foundation/FileManager.h"

using platform::FileManager;

namespace slideshow_names {

std::string movieNameTry(const std::string& target, int number) {
    // Try 2 of "a.mp4" is "a 2.mp4".
    if (number <= 1) return target;
    const std::string extension = FileManager::pathExtension(target);
    return FileManager::deletingPathExtension(target) + " " + std::to_string(number) +
           (extension.empty() ? "" : "." + extension);
}

bool isMovieNameOf(const std::string& path, const std::string& target) {
    if (target.empty()) return false;
    if (path == target) return true;
    const std::string extension = FileManager::pathExtension(target);
    const std::string stem = FileManager::deletingPathExtension(target) + " ";
    const std::string ending = extension.empty() ? "" : "." + extension;
    // The strict length test leaves at least one character for the number, so reading *first below
    // is valid.
    if (path.size() <= stem.size() + ending.size() || path.compare(0, stem.size(), stem) != 0 ||
        path.compare(path.size() - ending.size(), ending.size(), ending) != 0)
        return false;
    const char* first = path.data() + stem.size();
    const char* last = path.data() + path.size() - ending.size();
    // movieNameTry writes no leading zeros, so "a 02.mp4" is not a try.
    if (*first == '0') return false;
    int number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // Overflow sets the error, trailing characters leave end before last, and the lower bound
    // refuses negative numbers and 1.
    return error == std::errc() && end == last && number >= 2 && number <= kMostNameTries;
}

}  // namespace slideshow_names
