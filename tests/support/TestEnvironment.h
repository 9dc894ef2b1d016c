// Test isolation: each test process runs with HOME, the XDG folders and TMPDIR inside a private
// temporary folder that is removed when the process ends.
#pragma once

#include <string>

namespace vantrel::testing {

// Called by a test program's main before anything else, and at its end.
void isolateEnvironment();
void removeEnvironment();

// The private folder of this test process (made by the shared test main).
const std::string& testRoot();

// A fresh, empty folder under the test root.
std::string makeTempFolder(const std::string& prefix = "case");

// Writes text to a file, creating parent folders; returns the path.
std::string writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

}  // namespace vantrel::testing
