// Holds the calling thread to a number of processors, as a cpuset or taskset holds a whole program,
// until the end of the scope. A test run reserves one processor for each test program
// (TestEnvironment.cpp), so a case that needs more widens its own thread's set with this, within
// the processors the run was given.
#pragma once

#include <sched.h>

namespace vantrel::testing {

// The variable that carries the processors the run was given ("0,1,6") past the narrowing to the
// one a test program reserved, to the program and its children.
inline constexpr const char* kRunProcessorsVariable = "VANTREL_TEST_RUN_PROCESSORS";

// Notes the processors this process may use now as the run's, unless a parent noted them already.
void noteRunProcessors();

// The processors the run was given: those noted, else those this process may use now.
cpu_set_t runProcessors();

class HeldProcessors {
public:
    // The first `count` of the run's processors; fewer when it has fewer.
    explicit HeldProcessors(int count);
    ~HeldProcessors();
    HeldProcessors(const HeldProcessors&) = delete;
    HeldProcessors& operator=(const HeldProcessors&) = delete;

    // How many processors the thread is held to; 0 when its set could not be changed.
    int count() const { return count_; }

private:
    cpu_set_t before_;
    bool changed_ = false;
    int count_ = 0;
};

}  // namespace vantrel::testing
