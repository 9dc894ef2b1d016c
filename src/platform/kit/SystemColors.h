// The desktop's own colours for the parts every program shares (selections, say), read from the
// style of the running application. Needs the graphical application. Main thread only.
#pragma once

#include "platform/graphics/Color.h"

namespace platform {

// The fill behind selected text.
Color selectedTextBackgroundColor();

}  // namespace platform
