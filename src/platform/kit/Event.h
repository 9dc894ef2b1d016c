// platform::Event: one mouse, key or scroll event as a plain record. Locations are in the
// window's base coordinates (lower-left origin of the content area); a view converts them with
// View::convertPointFromWindow. Events are made on the main thread by the kit's widgets, and by
// tests directly.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"

namespace platform {

enum class EventType {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
};

// Modifier flag bits. On Linux the Ctrl key plays the role of the command key (shortcuts,
// extending a selection), so it sets CommandKeyMask; the Super key sets ControlKeyMask.
enum ModifierFlags : std::uint32_t {
    AlphaShiftKeyMask = 1u << 16,
    ShiftKeyMask = 1u << 17,
    ControlKeyMask = 1u << 18,
    AlternateKeyMask = 1u << 19,
    CommandKeyMask = 1u << 20,
    NumericPadKeyMask = 1u << 21,
    FunctionKeyMask = 1u << 23,
    DeviceIndependentModifierFlagsMask = 0xffff0000u,
};

struct Event {
    EventType type = EventType::LeftMouseDown;
    Point locationInWindow;
    std::uint32_t modifierFlags = 0;
    double timestamp = 0;  // seconds
    int clickCount = 0;
    int buttonNumber = 0;  // 0 left, 1 right, 2 middle
    // Keys: the classic virtual key code (see KeyCodes.h), the text typed, and the text without
    // modifiers applied. Arrow and function keys carry the private-use function-key characters.
    std::uint16_t keyCode = 0;
    std::string characters;
    std::string charactersIgnoringModifiers;
    bool isARepeat = false;
    // Scroll wheel: points to scroll; positive deltaY scrolls toward the top of the content.
    double deltaX = 0;
    double deltaY = 0;
    Window* window = nullptr;
    // Entered, exited and moved events from a tracking area name it.
    const TrackingArea* trackingArea = nullptr;

    bool isMouseDown() const;
    bool isKey() const { return type == EventType::KeyDown || type == EventType::KeyUp; }

    // A mouse event made by code, for example to start a drag from a timer.
    static Event mouseEvent(EventType type, Point locationInWindow, std::uint32_t modifierFlags,
                            double timestamp, Window* window, int clickCount);
    static Event keyEvent(EventType type, std::uint16_t keyCode, std::string characters,
                          std::uint32_t modifierFlags = 0, Window* window = nullptr);
};

}  // namespace platform
