// platform::TrackingArea: a rectangle of a view inside which the mouse is watched. The window
// tells the owner when the mouse enters and leaves the rectangle (and, if asked, when it moves
// inside it), whether or not a button is down. Main thread only.
#pragma once

#include <any>
#include <cstdint>

#include "platform/graphics/Geometry.h"
#include "platform/kit/Forward.h"

namespace platform {

enum TrackingAreaOptions : std::uint32_t {
    TrackingMouseEnteredAndExited = 0x01,
    TrackingMouseMoved = 0x02,
    TrackingCursorUpdate = 0x04,
    TrackingActiveWhenFirstResponder = 0x10,
    TrackingActiveInKeyWindow = 0x20,
    TrackingActiveInActiveApp = 0x40,
    TrackingActiveAlways = 0x80,
    TrackingAssumeInside = 0x100,
    // The rectangle follows the view's visible rectangle; the one given is ignored.
    TrackingInVisibleRect = 0x200,
    TrackingEnabledDuringMouseDrag = 0x400,
};

class TrackingArea {
public:
    // The owner is not kept: it must remove the area from its view before it goes away (a view
    // that owns its own areas needs nothing).
    TrackingArea(const Rect& rect, std::uint32_t options, Responder* owner, std::any userInfo = {});

    const Rect& rect() const { return rect_; }
    std::uint32_t options() const { return options_; }
    Responder* owner() const { return owner_; }
    const std::any& userInfo() const { return userInfo_; }

private:
    Rect rect_;
    std::uint32_t options_;
    Responder* owner_;
    std::any userInfo_;
};

}  // namespace platform
