/*
 * Stores what a watched rectangle was made with; it does no tracking itself.
 */
#include "platform/kit/TrackingArea.h"

namespace platform {

TrackingArea::TrackingArea(const Rect& rect, std::uint32_t options, Responder* owner, std::any userInfo)
    : rect_(rect), options_(options), owner_(owner), userInfo_(std::move(userInfo)) {}

}  // namespace platform
