/*
 * Checks media file types, finds free file names, creates and reveals folders, reads the bundle's
 * name and version, and fits one size into another. The type checks lower-case an extension and
 * look it up in a fixed list, so they judge a file by its name and not by its content. Most disk
 * access goes through FileManager, but the search for a free name calls lstat itself so that links
 * count as entries. Answers about the disk describe the moment of the call, and no name is
 * reserved.
 */
#include "Utilities/Utilities.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <fmt/core.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/system/Workspace.h"

using platform::FileManager;

namespace {

// Entries must be lower case and without a dot, because the lookup lower-cases the path's
// extension first. Keep the array size in step with the list: a size that is too large would leave
// empty entries at the end.
constexpr std::array<std::string_view, 61> kSupportedVideoExtensions = {
    "asf", "avc", "avi", "h264", "wmv",  "wmp", "wm",  "rm",    "rmvb", "ram",   "ra",   "rpm",  "rt",
    "dat", "m1v", "m2v", "m2t",  "m2ts", "m2p", "tpr", "tp",    "pss",  "pva",   "mpg",  "mpeg", "m4k",
    "mod", "mpe", "ts",  "m4b",  "m4p",  "m4v", "mp4", "mpeg2", "mpg4", "mpeg4", "3gp",  "3gpp", "3gp2",
    "3g2", "mov", "qt",  "flv",  "f4v",  "hlv", "vob", "amv",   "evo",  "bik",   "divx", "div",  "mkv",
    "mts", "ogm", "pmp", "webm", "vp6",  "vp8", "swf", "vpx",   "xvid",
};

// A dangling link or any other entry counts as taken: a new file must never land on it.
bool somethingExistsAt(const std::string& path) {
    // lstat examines a link itself, whereas stat would follow it and report a dangling one as
    // missing.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<std::string> DNSupportedVideoExtensions() {
    return {kSupportedVideoExtensions.begin(), kSupportedVideoExtensions.end()};
}

std::map<std::string, std::string> DNSupportedVideoExtensionDictionary() {
    std::map<std::string, std::string> dictionary;
    for (std::string_view extension : kSupportedVideoExtensions) dictionary.emplace(extension, extension);
    return dictionary;
}

bool DNIsSupportedVideoFile(const std::string& path) {
    std::string extension = DNLowercaseASCII(FileManager::pathExtension(path));
    if (extension.empty()) return false;
    return std::find(kSupportedVideoExtensions.begin(), kSupportedVideoExtensions.end(), extension) !=
           kSupportedVideoExtensions.end();
}

std::vector<std::string> DNImageFileTypes() {
    return {"jpg", "jpeg", "png", "tiff", "tif", "bmp"};
}

// Takes a bare extension, not a path or a name. The list is wider than DNImageFileTypes, adding
// "jpe" and "bmpf", so an image can pass here without being of a type listed there.
bool DNIsSupportedImageExtension(const std::string& extension) {
    static constexpr std::string_view kImageExtensions[] = {"png",  "jpg", "jpeg", "jpe",
                                                            "tiff", "tif", "bmp",  "bmpf"};
    std::string lower = DNLowercaseASCII(extension);
    return std::find(std::begin(kImageExtensions), std::end(kImageExtensions), lower) !=
           std::end(kImageExtensions);
}

bool DNIsDVDFolder(const std::string& path) {
    return FileManager::isDirectory(path) && FileManager::isDirectory(path + "/VIDEO_TS");
}

bool DNCreateDirectory(const std::string& path) {
    // An existing folder also gives false, so a caller cannot read false as "the folder is
    // missing".
    if (path.empty() || FileManager::fileExists(path)) return false;
    return FileManager::createDirectory(path, true);
}

std::string DNUniqueFilePath(const std::string& folder, const std::string& name, int depth) {
    const std::string stem = FileManager::deletingPathExtension(name);
    const std::string extension = FileManager::pathExtension(name);
    // With "clip.mov" and "clip (1).mov" taken, depth 0 yields "clip (2).mov"; depth 3 skips the
    // plain name and begins at "clip (3).mov". A negative depth counts as 0. The counter is wider
    // than int so that counting up from the largest depth cannot overflow.
    for (long long d = std::max(depth, 0);; ++d) {
        std::string candidate = name;
        if (d > 0) {
            candidate = fmt::format("{} ({})", stem, d);
            if (!extension.empty()) candidate += "." + extension;
        }
        candidate = FileManager::appendingPathComponent(folder, candidate);
        if (!somethingExistsAt(candidate)) return candidate;
    }
}

void DNOpenInFinder(const std::string& path) {
    if (!FileManager::fileExists(path)) return;
    if (FileManager::isDirectory(path)) {
        platform::Workspace::shared().openFile(path);
    } else {
        platform::Workspace::shared().selectFile(path);
    }
}

std::string DNAppName() {
    return platform::Bundle::main().objectForInfoDictionaryKey("CFBundleName").toString();
}

std::string DNAppVersion() {
    return platform::Bundle::main()
        .objectForInfoDictionaryKey("CFBundleShortVersionString")
        .toString("0.0.0");
}

std::string DNUserApplicationSupportFolder() {
    return platform::StandardFolders::dataHome();
}

std::string DNAppSupportFolder() {
    return FileManager::appendingPathComponent(DNUserApplicationSupportFolder(), "Quillora/Vantrel");
}

DNSize DNAspectFitSize(DNSize source, DNSize box) {
    const double sw = source.width, sh = source.height, bw = box.width, bh = box.height;
    // No area, or no finite size, leaves nothing to fit (and would give NaN below).
    for (double side : {sw, sh, bw, bh}) {
        if (!(side > 0) || !std::isfinite(side)) return {};
    }
    double width = bw, height = bh;
    // Positive when the source is wider in proportion than the box: the width then stays and the
    // height shrinks. 1920x1080 in 400x400 gives 400x225. Differences within 0.0001 count as equal
    // proportions and keep the whole box.
    const double d = sw / sh - bw / bh;
    // Multiplying before dividing keeps exact results exact, so truncation cannot lose a unit.
    if (d > 0.0001) {
        height = bw * sh / sw;
    } else if (d < -0.0001) {
        width = bh * sw / sh;
    }
    // Cutting can bring a side down to 0: 1000x1 in 100x100 has a height of 0.1 and returns 100x0.
    return {static_cast<float>(std::trunc(width)), static_cast<float>(std::trunc(height))};
}
