// Main of the test programs that draw text or make windows: like the shared test main, but the
// event-loop host is the graphical one (on the offscreen platform that the isolated environment
// selects), made before anything else can make a core-only host.
#include <gtest/gtest.h>

#include "platform/graphics/GuiApplication.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    int result = 0;
    {
        platform::GuiApplication app(argc, argv);
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
