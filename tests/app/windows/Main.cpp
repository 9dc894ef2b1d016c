// Main of the layout check: like the graphical test main, but the program's bundle is seen
// through one that also holds the made-up language, made before anything reads the bundle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PseudoLanguage.h"
#include "platform/graphics/GuiApplication.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    const char* real = std::getenv("VANTREL_BUNDLE");
    const auto folder = std::filesystem::temp_directory_path() / "bundle-with-pseudo-language";
    setenv(
        "VANTREL_BUNDLE",
        pseudo_language::makeBundleWithPseudoLanguage(real ? real : VANTREL_TEST_BUNDLE_DIR, folder.string())
            .c_str(),
        1);
    int result = 0;
    {
        platform::GuiApplication app(argc, argv);
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
