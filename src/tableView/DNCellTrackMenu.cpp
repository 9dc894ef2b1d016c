#include "tableView/DNCellTrackMenu.h"

void DNCellAddTrackItem(platform::PopUpButton& popUp, const std::string& title, int tag) {
    popUp.addItemWithTitle(title);
    popUp.lastItem()->setTag(tag);
}
