/*
 * The constructor and setTitle both end in setTitleLinkStyleState, which rebuilds the styled title
 * from the plain one, so the link look follows a title set here.
 */
#include "controls/DNLinkButton.h"

DNLinkButton::DNLinkButton(const platform::Rect& frame) : Button(frame) {
    setTitleLinkStyleState(true);
}

void DNLinkButton::setTitle(const std::string& title) {
    Button::setTitle(title);
    setTitleLinkStyleState(true);
}

void DNLinkButton::setTitleLinkStyleState(bool linkStyle) {
    // False changes nothing: a link look already applied stays.
    if (!linkStyle) return;
    platform::TextAttributes attributes(font(), linkColor());
    attributes.underline = true;
    setAttributedTitle(platform::AttributedString(title(), attributes));
    setBordered(false);
    setButtonType(platform::ButtonType::MomentaryChange);
    sizeToFit();
}

void DNLinkButton::resetCursorRects() {
    addCursorRect(platform::Rect(platform::ZeroPoint, frame().size), platform::Cursor::pointingHandCursor());
}
