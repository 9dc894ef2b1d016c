// The utility functions that reach the desktop or the system: links, the file manager, power
// requests, the interface language and the application facts. Nothing is really opened: the
// shared workspace gets a recording launcher.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <mutex>
#include <regex>

#include "Utilities/Utilities.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/Workspace.h"
#include "support/TestEnvironment.h"

namespace {

// The program's bundle in the build tree, also when the test program runs outside CTest.
const bool kBundleChosen = (setenv("VANTREL_BUNDLE", VANTREL_TEST_BUNDLE_DIR, 0), true);

// Replaces the shared workspace's launcher with one that records each command line and returns
// launcherWorks_. A test acts, then calls launched() to take what was recorded since the last
// call.
class UtilitiesDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Workspace::shared().setLauncher(
            [this](const std::vector<std::string>& argv, platform::ExitHandler) {
                std::lock_guard guard(lock_);
                launched_.push_back(argv);
                return launcherWorks_;
            });
    }
    void TearDown() override {
        // The recording launcher holds this fixture's address and the shared workspace outlives
        // the fixture, so it has to be replaced before the fixture goes. The replacement fails any
        // later test that starts a program without expecting it.
        platform::Workspace::shared().setLauncher([](const std::vector<std::string>&, platform::ExitHandler) {
            ADD_FAILURE() << "a program was started outside a test that expected it";
            return false;
        });
    }
    std::vector<std::vector<std::string>> launched() {
        std::lock_guard guard(lock_);
        // Copies and clears under one lock, so no launch is lost or reported twice; each
        // expectation sees only what its own step started.
        auto result = launched_;
        launched_.clear();
        return result;
    }

    bool launcherWorks_ = true;

private:
    std::mutex lock_;
    std::vector<std::vector<std::string>> launched_;
};

using Argv = std::vector<std::string>;

}  // namespace

TEST_F(UtilitiesDesktop, OpenURLTrimsAndAddsAWebSchemeOnlyWhereNoneIsNamed) {
    // A colon alone does not make a scheme: "localhost:8080" has a port after it and gets the http
    // scheme, while "javascript:alert(1)" is refused. A blank inside the address or an angle
    // bracket refuses it; blanks at the ends are trimmed first.
    struct Case {
        const char* address;
        const char* opened;  // nullptr: nothing is opened
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"  https://example.com/a?b=c  ", "https://example.com/a?b=c"},
        {" \t\nhttps://example.com", "https://example.com"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
        {"ftp://files.example.com/x", "ftp://files.example.com/x"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"example.com:8080/page", "http://example.com:8080/page"},
        {"localhost:8080", "http://localhost:8080"},
        {"example.com/a%20b", "http://example.com/a%20b"},
        {"", nullptr},
        {"   \t ", nullptr},
        {"http://exa mple.com", nullptr},
        {"example.com/<script>", nullptr},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"-x", "http://-x"},
    };
    for (const auto& c : cases) {
        DNOpenURL(c.address);
        auto starts = launched();
        if (c.opened) {
            EXPECT_EQ(starts, (std::vector<Argv>{{"xdg-open", c.opened}})) << "'" << c.address << "'";
        } else {
            // The message is evaluated only when the expectation fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(starts.empty()) << "'" << c.address << "' opened " << starts.front().back();
        }
    }
    DNOpenOnlineGuide();
    auto guide = launched();
    ASSERT_EQ(guide.size(), 1u);
    // rfind with start 0 can match only at the beginning, which makes it a prefix test on the
    // address argument.
    EXPECT_EQ(guide[0][1].rfind("https://", 0), 0u);
}

TEST_F(UtilitiesDesktop, OpenInFinderOpensFoldersAndSelectsFiles) {
    std::string root = vantrel::testing::makeTempFolder("finder");
    vantrel::testing::writeFile(root + "/out put/movie.mp4", "");

    DNOpenInFinder(root + "/out put");
    EXPECT_EQ(launched(), (std::vector<Argv>{{"xdg-open", platform::fileURLForPath(root + "/out put")}}));

    DNOpenInFinder(root + "/out put/movie.mp4");
    auto starts = launched();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].front(), "dbus-send");
    // A file is selected through dbus-send, whose second to last argument carries the file URL; a
    // folder goes to xdg-open instead.
    EXPECT_EQ(starts[0].at(starts[0].size() - 2),
              "array:string:" + platform::fileURLForPath(root + "/out put/movie.mp4"));

    DNOpenInFinder(root + "/missing");
    EXPECT_TRUE(launched().empty());
}

TEST_F(UtilitiesDesktop, PowerRequestsGoToTheSystemAndReportFailure) {
    EXPECT_EQ(DNSystemShutDown(), DNNoErr);
    EXPECT_EQ(DNSystemRestart(), DNNoErr);
    EXPECT_EQ(launched(), (std::vector<Argv>{{"systemctl", "poweroff"}, {"systemctl", "reboot"}}));

    EXPECT_EQ(DNSendSystemAppleEvent(DNFourCharCode("abcd")), DNRequestFailed);
    EXPECT_TRUE(launched().empty());

    launcherWorks_ = false;
    EXPECT_EQ(DNSystemShutDown(), DNRequestFailed);
    // The failed attempt was recorded as well; taking it here keeps it out of the next
    // expectation.
    launched();

    launcherWorks_ = true;
    vantrel::testing::ScopedEnvironment environment;
    environment.set("XDG_SESSION_ID", "c7");
    EXPECT_EQ(DNSystemLogOut(), DNNoErr);
    EXPECT_EQ(launched(), (std::vector<Argv>{{"loginctl", "terminate-session", "c7"}}));
    // Without a session id there is nothing to name to loginctl, so the call fails and starts
    // nothing.
    environment.set("XDG_SESSION_ID", nullptr);
    EXPECT_EQ(DNSystemLogOut(), DNRequestFailed);
    EXPECT_TRUE(launched().empty());
}

TEST(UtilitiesFacts, UILanguageKeyFromTheChosenOrTheLocaleLanguage) {
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Only the first language counts: "ru" gives "en" although "fr" stands second. The match is
    // exact and case-sensitive, as "zh-hant" shows, and what is not matched falls to "en".
    struct Case {
        const char* chosen;
        const char* key;
    } cases[] = {
        {"en", "en"},    {"zh-Hant", "zh-hant"}, {"zh-Hans", "zh-hans"}, {"ja", "ja"}, {"es", "es"},
        {"de", "de"},    {"it", "it"},           {"pt-PT", "pt-pt"},     {"ko", "ko"}, {"fr", "fr"},
        {"pt-BR", "en"}, {"ru", "en"},           {"zh-hant", "en"},      {"", "en"},
    };
    for (const auto& c : cases) {
        defaults.setObject(platform::Value(platform::Array{c.chosen, "fr"}), "AppleLanguages");
        EXPECT_EQ(DNUILanguageKey(), c.key) << c.chosen;
    }
    defaults.setObject(platform::Value(platform::Array{}), "AppleLanguages");
    EXPECT_EQ(DNUILanguageKey(), "en");
    // The stored choice has to go, or it would decide before the locale in the cases below.
    defaults.removeObjectForKey("AppleLanguages");

    // Without a choice of its own the program follows the user's locale.
    vantrel::testing::ScopedEnvironment environment;
    // LANGUAGE could outrank LC_ALL, so it is unset to leave the decision to the locale.
    environment.set("LANGUAGE", nullptr);
    for (auto [locale, key] : {std::pair{"ja_JP.UTF-8", "ja"},
                               {"zh_TW.UTF-8", "zh-hant"},
                               {"pt_BR.UTF-8", "en"},
                               {"de_AT.UTF-8", "de"},
                               {"C.UTF-8", "en"}}) {
        environment.set("LC_ALL", locale);
        EXPECT_EQ(DNUILanguageKey(), key) << locale;
    }
}

TEST(UtilitiesFacts, ApplicationAndSystemFacts) {
    // The constant is true whatever setenv returns; its initialiser matters for setting the bundle
    // folder before the tests run, and the 0 leaves a folder that is already set in place.
    ASSERT_TRUE(kBundleChosen);
    EXPECT_EQ(DNAppName(), "Vantrel");
    std::string version = DNAppVersion();
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)"))) << version;
    EXPECT_NE(version, "0.0.0");
    // The version's hexadecimal digits are what the subjects below show: 0x1090 appears as 1090.
    EXPECT_EQ(DNSystemVersion(), 0x1090);
    EXPECT_EQ(DNBugReportSubject(), "Vantrel [1090] (" + version + ") log");
    EXPECT_EQ(DNContactSubject(), "Vantrel [1090] (" + version + ")");
    EXPECT_GE(DNCPUCoreCount(), 1);
}
