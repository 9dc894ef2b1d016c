// The items of a row's track pop-ups, shared by the file row and the DVD title row. Main thread
// only.
#pragma once

#include <string>

#include "platform/kit/PopUpButton.h"

// Appends an item with its own title and tag; items of equal titles stay apart.
void DNCellAddTrackItem(platform::PopUpButton& popUp, const std::string& title, int tag);

// Puts the pop-up's shown choice in its tool tip while the pop-up is too narrow to show it whole,
// and clears the tip otherwise.
void DNCellShowCutTrackChoiceAsToolTip(platform::PopUpButton& popUp);
