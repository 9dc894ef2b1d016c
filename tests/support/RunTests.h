// Runs the registered test cases for a test program's main. CTest cannot tell a skipped case from
// a passed one by the exit status alone: a run whose cases passed, with at least one skipped and
// none failed, exits with kSkippedExitCode, which the tests' SKIP_RETURN_CODE names, so that CTest
// reports the test as skipped. Each skipped case is printed with its reason, and appended to the
// file that VANTREL_SKIPPED_LOG names, where scripts/test collects them.
#pragma once

namespace vantrel::testing {

inline constexpr int kSkippedExitCode = 77;

int runTests();

}  // namespace vantrel::testing
