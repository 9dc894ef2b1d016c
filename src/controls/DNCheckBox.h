// DNCheckBox: a check box with the pointing-hand cursor over it. Main thread only.
#pragma once

#include "platform/kit/Button.h"

class DNCheckBox : public platform::Button {
public:
    explicit DNCheckBox(const platform::Rect& frame = {});

    void resetCursorRects() override { setupCursor(); }
    // The pointing hand over the whole button.
    void setupCursor();
};
