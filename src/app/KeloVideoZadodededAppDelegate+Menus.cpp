// The application's own menu titles and the Language menu.
#include <exception>

#include "Utilities/Utilities.h"
#include "app/DNAppLanguage.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Application.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Menu.h"
#include "platform/kit/MenuItem.h"

void KeloVideoZadodededAppDelegate::resetMenuBarItemCurrentName() {
    const std::string name = DNAppName();
    auto titled = [&](const std::shared_ptr<platform::MenuItem>& item, const char* format) {
        if (item) item->setTitle(DNFilledFormat(platform::localizedString(format), {name}));
    };
    titled(aboutMainMenuBarItem, "About %@");
    titled(quiteMainMenuBarItem, "Quit %@");
    titled(helpMainMenuBarItem, "%@ Help");
    // Quitting must stay possible while a conversion sheet has the keyboard.
    if (quiteMainMenuBarItem) quiteMainMenuBarItem->setKeyEquivalentInEveryWindow(true);

    if (languageMenuItem || !helpMainMenuBarItem || !helpMainMenuBarItem->menu()) return;
    try {
        auto item = std::make_shared<platform::MenuItem>(platform::localizedString("Language"));
        auto list = std::make_shared<platform::Menu>("Language List");
        // A code the menu does not offer follows the desktop, as the language setup treats it.
        std::string saved = platform::UserDefaults::standard().stringForKey(kAppCustomizeLanguage);
        if (!DNIsInterfaceLanguageCode(saved)) saved = "Default";
        const auto& codes = interfaceLanguageCodes();
        for (std::size_t row = 0; row < codes.size(); ++row) {
            const std::string& code = codes[row];
            // Each language by its own name; following the desktop in the interface language.
            auto entry = list->addItemWithTitle(code == "Default" ? platform::localizedString(code)
                                                                  : DNLanguageNativeName(code));
            entry->setTarget(shared_from_this(), &KeloVideoZadodededAppDelegate::onAppLanguageChanged);
            entry->setKeyEquivalent({});
            entry->setTag(static_cast<int>(row));
            entry->setState(code == saved ? platform::OnState : platform::OffState);
        }
        item->setSubmenu(list);
        helpMainMenuBarItem->menu()->addItem(item);
        languageMenuItem = item;
        // The menu bar shows the new item once it is told the menus changed.
        if (platform::Application::exists()) {
            platform::Application::shared().setMainMenu(platform::Application::shared().mainMenu());
        }
    } catch (const std::exception&) {
        // The menus stay without the Language item.
    }
}
