// The interface language chosen before launch, from the saved choice, the stored language list
// and the desktop's locale; and the build stamp the launch logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>

#include "app/DNAppLanguage.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/LocalizedStrings.h"
#include "support/TestEnvironment.h"

namespace {

using Strings = std::vector<std::string>;

// The desktop's locale as LANG alone says it, for as long as it lives.
class DesktopLocale {
public:
    // Each old value is kept before anything is changed, with an unset variable held as nullopt.
    // All four are then cleared, since LANGUAGE, LC_ALL and LC_MESSAGES take precedence over LANG
    // in the usual locale lookup and a value left from the real desktop would decide the case
    // instead.
    explicit DesktopLocale(const char* lang) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    // Puts the variables back by index. One that was unset before is unset again rather than set
    // to an empty string, so later tests meet the environment as it was.
    ~DesktopLocale() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) {
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                ::unsetenv(kNames[i]);
            }
        }
        // The preferred languages are shared by the whole process, so the list that
        // DNSetupAppLanguage set is emptied here together with the environment.
        platform::LocalizedStrings::setPreferredLanguages({});
    }

private:
    // The order ties the two members together: saved_[i] holds the old value of kNames[i].
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

// Keeps a missing key apart from a stored list that is empty: the first gives nullopt, the second
// an empty Strings. Cases that expect the list to be removed depend on that difference.
std::optional<Strings> storedList(const platform::UserDefaults& defaults) {
    if (defaults.objectForKey("AppleLanguages").isNull()) return std::nullopt;
    Strings list;
    for (const auto& entry : defaults.arrayForKey("AppleLanguages")) list.push_back(entry.toString());
    return list;
}

// One launch: what the defaults file holds beforehand, the desktop's LANG, then the list expected
// in the file and the single language expected for looking texts up.
struct LanguageCase {
    const char* name;
    std::optional<std::string> saved;  // none: never chosen
    std::optional<Strings> storedBefore;
    const char* desktop;                 // LANG
    std::optional<Strings> storedAfter;  // none: removed
    std::string interface;
};

// CTest lists the cases by these names.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

class AppLanguageSetup : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(AppLanguageSetup, StoresTheListTheSavedChoiceAsksForAndLooksTextsUpInIt) {
    const LanguageCase& c = GetParam();
    const std::string path = vantrel::testing::makeTempFolder("language") + "/defaults.plist";
    {
        // These defaults live in a scope of their own and are written out before the launch is
        // played, so the setup below starts from the file, as a real launch would.
        platform::UserDefaults defaults(path);
        if (c.saved) defaults.setString(*c.saved, "kAppCustomizeLanguage");
        if (c.storedBefore) {
            platform::Array list;
            for (const auto& code : *c.storedBefore) list.emplace_back(code);
            defaults.setObject(platform::Value(std::move(list)), "AppleLanguages");
        }
        ASSERT_TRUE(defaults.synchronize());
    }
    // Must stand before the setup call, which reads the locale, and it lasts until the test's end,
    // so the preferred languages are still set when they are checked.
    DesktopLocale locale(c.desktop);
    platform::UserDefaults defaults(path);
    DNSetupAppLanguage(defaults);

    EXPECT_EQ(storedList(defaults), c.storedAfter);
    // A fresh object reads the file again, so a change that stayed in the memory of the first one
    // would fail here.
    EXPECT_EQ(storedList(platform::UserDefaults(path)), c.storedAfter) << "written to disk at once";
    EXPECT_EQ(platform::LocalizedStrings::preferredLanguages(), Strings{c.interface});
}

// With "Default" a supported desktop language removes the stored list: fr on de_DE leaves no list
// and gives de. Without a match English is stored: pt_BR does not count as pt-PT, so the list
// becomes en. A saved code that is second in the list, as pt-PT after ja, replaces the whole list.
INSTANTIATE_TEST_SUITE_P(
    Choices, AppLanguageSetup,
    ::testing::Values(
        LanguageCase{"DefaultFollowsAGermanDesktop", "Default", Strings{"fr"}, "de_DE.UTF-8", std::nullopt,
                     "de"},
        LanguageCase{"DefaultFollowsATaiwaneseDesktop", "Default", std::nullopt, "zh_TW.UTF-8", std::nullopt,
                     "zh-Hant"},
        LanguageCase{"DefaultOnABrazilianDesktopIsEnglish", "Default", Strings{"fr"}, "pt_BR.UTF-8",
                     Strings{"en"}, "en"},
        LanguageCase{"NeverChosenIsDefault", std::nullopt, Strings{"ko"}, "ja_JP.UTF-8", std::nullopt, "ja"},
        LanguageCase{"AnUnknownSavedCodeIsDefault", "tlh", Strings{"ko"}, "it_IT.UTF-8", std::nullopt, "it"},
        LanguageCase{"ASavedCodeAlreadyFirstWritesNothing", "ja", Strings{"ja", "en"}, "de_DE.UTF-8",
                     Strings{"ja", "en"}, "ja"},
        LanguageCase{"ASavedCodeReplacesTheList", "pt-PT", Strings{"ja", "pt-PT"}, "de_DE.UTF-8",
                     Strings{"pt-PT"}, "pt-PT"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppLanguageMenu, OffersElevenCodesWithDefaultFirst) {
    EXPECT_EQ(DNInterfaceLanguageCodes(),
              (Strings{"Default", "en", "ja", "de", "it", "fr", "es", "ko", "pt-PT", "zh-Hant", "zh-Hans"}));
    EXPECT_EQ(DNLanguageNativeName("de"), "Deutsch");
    EXPECT_EQ(DNLanguageNativeName("ja"), "日本語");
}

TEST(BuildStamp, JoinsDateAndTimeWithDashesInTheDate) {
    // The compiler's date pads a day of one digit with a second space. Both spaces together must
    // give one dash, so "Dec  3 2017" becomes "Dec-3-2017", while the time stays as it is.
    EXPECT_EQ(KeloVideoZadodededAppDelegate::buildStamp("Dec 13 2017", "12:15:57"), "Dec-13-2017 12:15:57");
    EXPECT_EQ(KeloVideoZadodededAppDelegate::buildStamp("Dec  3 2017", "09:05:01"), "Dec-3-2017 09:05:01");
}

}  // namespace
