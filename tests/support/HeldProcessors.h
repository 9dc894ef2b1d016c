// Holds the calling thread to a number of processors, as a cpuset or taskset holds a whole program,
// until the end of the scope. A test run reserves one processor for each test program
// (TestEnvironment.cpp), so a case that needs more widens its own thread's set with this.
#pragma once

#include <sched.h>

namespace vantrel::testing {

class HeldProcessors {
public:
    // The first `count` of the processors this process may be given; fewer when it may have fewer.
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
