/*
 * Builds a name template from prefix, suffix and folder, then lets the C library fill in the X's
 * and create the item. Both public functions share that template step and answer an empty string
 * on failure. What they create stays on disk, so removing it is up to the caller.
 */
#include "platform/foundation/TemporaryFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>

#include "platform/foundation/StandardFolders.h"

namespace platform {

namespace {

// The pattern, or empty when the parts would put the name outside the folder.
std::string pattern(const std::string& prefix, const std::string& suffix, const std::string& folder) {
    if (prefix.find('/') != std::string::npos || suffix.find('/') != std::string::npos) return {};
    std::string base = folder.empty() ? StandardFolders::userTemporaryFolder() : folder;
    if (base.empty()) return {};
    if (base.back() != '/') base += '/';
    return base + prefix + "XXXXXX" + suffix;
}

}  // namespace

std::string makeUniqueTemporaryFile(const std::string& prefix, const std::string& suffix,
                                    const std::string& folder) {
    std::string path = pattern(prefix, suffix, folder);
    if (path.empty() || suffix.size() > INT_MAX) return {};
    // The call overwrites the six X's inside path itself; the suffix length tells it where they
    // end.
    int descriptor = ::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (descriptor < 0) return {};
    ::close(descriptor);
    return path;
}

std::string makeUniqueTemporaryFolder(const std::string& prefix, const std::string& folder) {
    std::string path = pattern(prefix, "", folder);
    // mkdtemp() needs the X's at the very end, hence the empty suffix.
    if (path.empty() || !::mkdtemp(path.data())) return {};
    return path;
}

}  // namespace platform
