// Named pictures of the controls. Callers keep the names the program has always used, with their
// ".png" ending, while the artwork ships as scalable SVG under the same stem; Image::imageNamed
// finds either. Main thread.
#pragma once

#include <string>

#include "platform/graphics/Image.h"

namespace controls {

// An invalid Image when the bundle has neither.
platform::Image bundleImageNamed(const std::string& name);

}  // namespace controls
