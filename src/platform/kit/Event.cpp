/*
 * Builds event records from their parts and tells button presses from other events. Each factory
 * starts from a default Event and sets only what it is given or can derive, so the scroll deltas
 * and trackingArea, for example, keep their defaults.
 */
#include "platform/kit/Event.h"

namespace platform {

bool Event::isMouseDown() const {
    return type == EventType::LeftMouseDown || type == EventType::RightMouseDown ||
           type == EventType::OtherMouseDown;
}

Event Event::mouseEvent(EventType type, Point locationInWindow, std::uint32_t modifierFlags, double timestamp,
                        Window* window, int clickCount) {
    Event e;
    e.type = type;
    e.locationInWindow = locationInWindow;
    e.modifierFlags = modifierFlags;
    e.timestamp = timestamp;
    e.window = window;
    e.clickCount = clickCount;
    // Other types, moves included, keep button 0.
    if (type == EventType::RightMouseDown || type == EventType::RightMouseUp ||
        type == EventType::RightMouseDragged)
        e.buttonNumber = 1;
    else if (type == EventType::OtherMouseDown || type == EventType::OtherMouseUp ||
             type == EventType::OtherMouseDragged)
        e.buttonNumber = 2;
    return e;
}

Event Event::keyEvent(EventType type, std::uint16_t keyCode, std::string characters,
                      std::uint32_t modifierFlags, Window* window) {
    Event e;
    e.type = type;
    e.keyCode = keyCode;
    // This copy has to come before the move below, which takes the string's contents. Both texts
    // are the same here, whatever the modifiers.
    e.charactersIgnoringModifiers = characters;
    e.characters = std::move(characters);
    e.modifierFlags = modifierFlags;
    e.window = window;
    return e;
}

}  // namespace platform
