// Folders of the build tree and of the checkout, for the tests that name a fixture script, a media
// cache or a program of this build. Only TestPaths.cpp, which CMake writes for each build tree,
// holds the two roots, so that no other compile depends on where the checkout lies. Safe on any
// thread; the texts live until the process ends.
#pragma once

namespace vantrel::testing {

const char* buildPath(const char* relative);
const char* sourcePath(const char* relative);

}  // namespace vantrel::testing
