// The alert that follows a batch in which items failed: one line for each item, its name and why
// it was not converted, in the user's language.
#include <string>
#include <vector>

#include "Utilities/Utilities.h"
#include "convertAndProfile/progress/NXProgressController.h"
#include "platform/kit/Alert.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Window.h"

namespace {

// More lines would make the alert taller than the screen.
constexpr std::size_t kMaximumListedItems = 20;

std::string lineOf(const NXConvertFailedItem& item) {
    const std::string name = item.name.empty() ? platform::localizedString("Unnamed item") : item.name;
    // A detail that is a number (how long a converted file lasts) takes the interface language's mark.
    return name + " — " +
           DNFilledFormat(platform::localizedString(item.failure.reason),
                          {platform::localizedDecimalText(item.failure.detail)});
}

std::string failedItemsText(const std::vector<NXConvertFailedItem>& items) {
    std::vector<std::string> lines;
    for (const NXConvertFailedItem& item : items) lines.push_back(lineOf(item));
    return DNListedLines(lines, kMaximumListedItems, platform::localizedString("and %@ more"));
}

}  // namespace

void NXProgressController::showFailedItemsAlert(const std::shared_ptr<platform::Window>& parent) const {
    auto alert = std::make_shared<platform::Alert>();
    alert->setAlertStyle(platform::AlertStyle::Warning);
    alert->setMessageText(platform::localizedString("Some items were not converted"));
    alert->setInformativeText(failedItemsText(failedItems_));
    alert->addButtonWithTitle(platform::localizedString("OK"));
    alert->beginSheetModalForWindow(parent.get(), nullptr);
}
