// platform::AccessibleAdjustable: a view that assistive technology (a screen reader, say) shows
// as a value the user steps up and down. A view class derives from it beside View; the kit finds
// it behind the view's widget and answers for it through Qt's accessibility interface, as a spin
// box with increase and decrease actions. Main thread only.
#pragma once

#include <string>

namespace platform {

class AccessibleAdjustable {
public:
    virtual ~AccessibleAdjustable() = default;

    // What kind of control this is, in words ("Time Picker").
    virtual std::string accessibilityRoleDescription() const = 0;
    // The value as it is read out.
    virtual std::string accessibilityValue() const = 0;
    virtual void accessibilityIncrement() = 0;
    virtual void accessibilityDecrement() = 0;
};

// What the increase and decrease actions are called where assistive technology names them.
inline constexpr const char* AccessibilityIncrementActionName = "Increment";
inline constexpr const char* AccessibilityDecrementActionName = "Decrement";

}  // namespace platform
