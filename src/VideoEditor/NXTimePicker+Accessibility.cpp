#include "VideoEditor/NXTimePicker.h"

std::string NXTimePicker::accessibilityRoleDescription() const {
    return "Time Picker";
}

std::string NXTimePicker::accessibilityValue() const {
    return stringValue();
}

// A disabled picker takes no steps from assistive technology either, as it takes no keys.
void NXTimePicker::accessibilityIncrement() {
    if (isEnabled()) stepSelectedField(true);
}

void NXTimePicker::accessibilityDecrement() {
    if (isEnabled()) stepSelectedField(false);
}
