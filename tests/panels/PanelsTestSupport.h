// Helpers of the panels' tests: the test translation and a scope that switches to it.
#pragma once

#include <array>
#include <ostream>
#include <utility>

#include "platform/foundation/Value.h"
#include "platform/kit/LocalizedStrings.h"

namespace platform {
// Values in failure messages as they read.
inline void PrintTo(const Value& value, std::ostream* os) {
    *os << value.description();
}
}  // namespace platform

namespace panelstest {

// The texts of the "xx" test language, English first.
inline constexpr std::array<std::pair<const char*, const char*>, 5> kTestTranslations{{
    {"keep origin", "wie Quelle"},
    {"Smart Match", "Automatisch"},
    {"Output Profile Category", "Profilgruppe"},
    {"Fast", "Schnell"},
    {"\xE2\x9E\xA4 Recommended", "\xE2\x9E\xA4 Empfohlen"},
}};

// While it lives, texts are looked up in the test language.
struct TestLanguage {
    TestLanguage() { platform::LocalizedStrings::setPreferredLanguages({"xx"}); }
    ~TestLanguage() { platform::LocalizedStrings::setPreferredLanguages({}); }
};

}  // namespace panelstest
