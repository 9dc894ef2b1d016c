// Shared main of the test programs: isolates the environment, then hosts an event loop so that
// run-loop, timer and notification code works without a display.
#include <gtest/gtest.h>

#include "platform/foundation/CoreApplication.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    int result = 0;
    {
        platform::CoreApplication app(argc, argv);
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
