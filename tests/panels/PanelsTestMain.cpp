// Main of the panels' tests: the isolated environment (offscreen platform), then a bundle of this
// build's resources plus a small test translation ("xx"), so that the tests can tell translated
// texts from their English keys; then the application object before anything else, and the
// profiles' texts looked up in the interface language as in the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "PanelsTestSupport.h"
#include "convertAndProfile/profiles/NXProfileParser.h"
#include "platform/kit/Application.h"
#include "support/RunTests.h"
#include "support/TestEnvironment.h"

namespace {

std::string makeTestBundle() {
    namespace fs = std::filesystem;
    const std::string root = vantrel::testing::makeTempFolder("bundle");
    const fs::path resources = fs::path(root) / "Contents" / "Resources";
    fs::create_directories(resources);
    const fs::path built = fs::path(VANTREL_TEST_BUNDLE_DIR) / "Contents" / "Resources";
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(built, ignored)) {
        fs::create_symlink(entry.path(), resources / entry.path().filename(), ignored);
    }
    std::string table;
    for (const auto& [english, translated] : panelstest::kTestTranslations) {
        table += "\"" + std::string(english) + "\" = \"" + std::string(translated) + "\";\n";
    }
    vantrel::testing::writeFile((resources / "xx.lproj" / "Localizable.strings").string(), table);
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vantrel::testing::isolateEnvironment();
    setenv("VANTREL_BUNDLE", makeTestBundle().c_str(), 1);
    int result = 0;
    {
        platform::Application app(argc, argv);
        // The profiles' summary lines read from the same tables, as the program installs them.
        DNSetProfileTextTranslator([](const std::string& text) { return platform::localizedString(text); });
        result = vantrel::testing::runTests();
    }
    vantrel::testing::removeEnvironment();
    return result;
}
