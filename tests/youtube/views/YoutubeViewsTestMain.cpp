// Main of the downloader windows' tests: the isolated environment (offscreen platform), the bundle
// of this build tree unless the caller named one, then the application object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/kit/Application.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    setenv("VANTREL_BUNDLE", VANTREL_TEST_BUNDLE_DIR, 0);
    int result = 0;
    {
        platform::Application app(argc, argv);
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
