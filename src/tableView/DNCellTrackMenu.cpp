/*
 * Fills a track pop-up one tagged item at a time and mirrors a cut-off choice in its tool tip.
 */
#include "tableView/DNCellTrackMenu.h"

void DNCellAddTrackItem(platform::PopUpButton& popUp, const std::string& title, int tag) {
    popUp.addItemWithTitle(title);
    popUp.lastItem()->setTag(tag);
}

void DNCellShowCutTrackChoiceAsToolTip(platform::PopUpButton& popUp) {
    const std::string shown = popUp.titleOfSelectedItem();
    const bool cut = popUp.frame().width() < popUp.widthShowingTitle(shown);
    popUp.setToolTip(cut ? shown : std::string());
}
