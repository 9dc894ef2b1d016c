// Unique temporary files and folders. The name is chosen and the item created in one step, so no
// other process can slip in between. Safe on any thread.
#pragma once

#include <string>

namespace platform {

// Creates an empty file "<folder>/<prefix>XXXXXX<suffix>" with mode 0600 and answers its path.
// The folder defaults to StandardFolders::userTemporaryFolder(). Empty on failure, or when the
// prefix or suffix contain a '/'.
std::string makeUniqueTemporaryFile(const std::string& prefix, const std::string& suffix = "",
                                    const std::string& folder = "");

// Creates an empty folder "<folder>/<prefix>XXXXXX" with mode 0700; the same rules as above.
std::string makeUniqueTemporaryFolder(const std::string& prefix, const std::string& folder = "");

}  // namespace platform
