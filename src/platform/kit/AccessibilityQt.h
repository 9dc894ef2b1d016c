// The kit's answers to Qt's accessibility queries for its views. Internal to the kit.
#pragma once

namespace platform {

// Lets Qt find the accessible side of views that offer one (AccessibleAdjustable); safe to call
// more than once. It must run before Qt is first asked about such a view.
void installViewAccessibility();

}  // namespace platform
