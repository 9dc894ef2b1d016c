/*
 * Fills a row's format line and icon from one profile, treating a missing profile like one with an
 * empty title and icon.
 */
#include "tableView/DNCellTargetFormat.h"

#include "convertAndProfile/profiles/DNProfile.h"
#include "platform/kit/LocalizedStrings.h"

void DNCellShowTargetFormat(platform::TextField& line, DNCellProfileImageView& icon,
                            const std::shared_ptr<DNProfile>& profile) {
    using platform::localizedString;
    const std::string title = profile ? profile->title() : std::string();
    line.setStringValue(localizedString("Target format: ") +
                        (title.empty() ? localizedString("No Profile") : title));
    // Set after the text, because it copies what the line now holds.
    line.setToolTip(line.stringValue());
    // An empty icon name is passed as no name, which selects the default pictures.
    icon.updateDisplayImage(profile && !profile->iconID().empty() ? std::optional(profile->iconID())
                                                                  : std::nullopt);
}
