// Main of the interface kit's tests: the isolated environment (offscreen platform), then the
// application object, which makes the graphical host before anything can make a core-only one.
#include <gtest/gtest.h>

#include "platform/kit/Application.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    int result = 0;
    {
        platform::Application app(argc, argv);
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
