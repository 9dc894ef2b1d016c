/*
 * Stores the control's value and look, asks for a redraw as they are set, and runs the action on
 * request. The typed setters wrap their argument in a Value and go through setObjectValue, so an
 * override of that method sees them too, while the getters convert on each read. An action counts
 * as set only while both its function and its weakly held target exist.
 */
#include "platform/kit/Control.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

double leadingNumber(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    const double d = std::strtod(begin, &end);
    // Text with no number at its start leaves end at begin. strtod also reads "inf" and "nan",
    // which count as 0 too.
    if (end == begin || !std::isfinite(d)) return 0;
    return d;
}

}  // namespace

Control::Control(const Rect& frame) : View(frame) {
    setTag(0);
}

void Control::setAction(const std::shared_ptr<const void>& target, std::function<void(Control*)> action) {
    target_ = target;
    // A null target drops the action as well, just as clearAction would.
    action_ = target ? std::move(action) : nullptr;
}

void Control::clearAction() {
    target_.reset();
    action_ = nullptr;
}

bool Control::hasAction() const {
    return action_ && !target_.expired();
}

bool Control::sendAction() {
    if (!enabled_ || !hasAction()) return false;
    auto keepTarget = target_.lock();
    // The two locks keep the target and a shared_ptr-owned control alive until the action returns,
    // even if it releases the last other reference.
    auto keepSelf = weak_from_this().lock();
    auto action = action_;  // the action may replace itself
    action(this);
    return true;
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setNeedsDisplay(true);
}

void Control::setState(int state) {
    // Any int folds into three states: -5 becomes MixedState, 7 OnState and 0 OffState.
    state_ = state < 0 ? MixedState : (state > 0 ? OnState : OffState);
    setNeedsDisplay(true);
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    setNeedsDisplay(true);
}

void Control::setControlSize(ControlSize size) {
    controlSize_ = size;
    setNeedsDisplay(true);
}

void Control::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay(true);
}

void Control::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void Control::setObjectValue(const Value& value) {
    value_ = value;
    setNeedsDisplay(true);
}

std::string Control::stringValue() const {
    if (value_.isBoolean()) return value_.toBool() ? "1" : "0";
    return value_.toString();
}

void Control::setStringValue(const std::string& value) {
    setObjectValue(Value(value));
}

double Control::doubleValue() const {
    if (value_.isString()) return leadingNumber(value_.string());
    const double d = value_.toReal();
    return std::isfinite(d) ? d : 0;
}

void Control::setDoubleValue(double value) {
    setObjectValue(Value(value));
}

int Control::intValue() const {
    const double d = doubleValue();
    if (!std::isfinite(d)) return 0;
    // Casting a double outside int's range is undefined, so the ends are clamped first: 3e9 gives
    // the largest int, while 2.9 is cut to 2.
    if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (d <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

void Control::setIntValue(int value) {
    setObjectValue(Value(value));
}

}  // namespace platform
