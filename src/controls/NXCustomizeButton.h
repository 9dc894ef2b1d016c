// NXCustomizeButton: the grey rounded button of the profile settings panel whose title reads
// "Customize" in the on state and "Cancel" otherwise (both translated). Main thread only.
#pragma once

#include "platform/kit/Button.h"

class NXCustomizeButton : public platform::Button {
public:
    explicit NXCustomizeButton(const platform::Rect& frame = {});

    void setState(int state) override;
    // The title the state asks for, white and centred.
    platform::AttributedString titleForState() const;
    void drawRect(platform::GraphicsContext& context, const platform::Rect& dirtyRect) override;
};
