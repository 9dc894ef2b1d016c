// Runs the registered test cases for a test program's main. CTest cannot tell a skipped case from
// a passed one by the exit status alone: a run whose cases passed, with at least one skipped and
// none failed, exits with kSkippedExitCode, which the tests' SKIP_RETURN_CODE names, so that CTest
// reports the test as skipped. Each skipped case is printed with its reason, and appended to the
// file that VANTREL_SKIPPED_LOG names, where scripts/test collects them. A case that ran in a
// weaker form than it was written for (noteWeakerForm) is listed there too, though it counts as run.
#pragma once

#include <string>

namespace vantrel::testing {

inline constexpr int kSkippedExitCode = 77;

int runTests();

// Notes that the running case stands in something weaker for what it was written to test (how:
// what it used instead, and why); an empty text notes nothing.
void noteWeakerForm(const std::string& how);

}  // namespace vantrel::testing
