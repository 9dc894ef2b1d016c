// platform::ToolkitTranslations: the toolkit's own texts in the interface language: the file
// panels' buttons, labels, column headings and context menus, and the dates and sizes they show.
// The program's own texts come from LocalizedStrings; these come from the toolkit's translation
// files (Debian's qt6-translations-l10n). A language those files lack stays English. The
// application object installs them as it starts. Main thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ToolkitTranslations {
public:
    // Loads the toolkit's translation for the first of LocalizedStrings::preferredLanguages(),
    // replacing one loaded before, and makes that language the toolkit's locale. Answers the file
    // it loaded, empty when none was (English, or a language the files lack).
    static std::string install();

    // The toolkit's names for a language of the program's tables ("de", "pt-PT", "zh-Hant"),
    // most fitting first; empty for English, which needs no translation.
    static std::vector<std::string> toolkitLanguageNames(const std::string& language);
    // Where the toolkit's translation files are.
    static std::string translationsFolder();
};

}  // namespace platform
