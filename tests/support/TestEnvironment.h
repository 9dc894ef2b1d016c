// Test isolation: each test process runs with HOME, the XDG folders and TMPDIR inside a private
// temporary folder that is removed when the process ends. The benchmarks use the same helpers, so
// this code stays free of the test framework.
#pragma once

#include <string>

namespace vantrel::testing {

// Makes a fresh folder named PREFIX-XXXXXX in `parent`, points HOME, the XDG folders and TMPDIR
// into it and returns its path.
std::string redirectUserFolders(const std::string& parent, const std::string& prefix);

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

// Makes `path` a link to a file that no user may read, root included: one of the kernel's
// settings that may only be written, whose mode binds root too. So a case of an unreadable file
// runs as root the same as for anyone else. Empty when made, else why there is none here.
std::string makeUnreadableFile(const std::string& path);

// Runs a script of tests/fixtures with its arguments (already quoted for the shell); throws when
// it fails.
void runFixtureScript(const std::string& script, const std::string& arguments);

// Seconds since 1970 of a wall-clock time in the local time zone (month and day from 1).
double localSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace vantrel::testing
