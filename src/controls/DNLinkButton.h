// DNLinkButton: a button whose title shows as an underlined blue link, sized to fit it, with the
// pointing-hand cursor over it. Every title change shows as a link. Main thread only.
#pragma once

#include <string>

#include "platform/kit/Button.h"

class DNLinkButton : public platform::Button {
public:
    explicit DNLinkButton(const platform::Rect& frame = {});

    static platform::Color linkColor() { return platform::Color::rgb(0.01, 0.1, 0.8086, 1.0); }

    // Sets the title, then shows it as a link.
    void setTitle(const std::string& title);
    // With true: the title in the link colour, underlined, borderless, sized to fit.
    void setTitleLinkStyleState(bool linkStyle);

    void resetCursorRects() override;
};
