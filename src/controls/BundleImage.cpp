/*
 * Passes the name unchanged to Image::imageNamed, which does the whole lookup.
 */
#include "controls/BundleImage.h"

namespace controls {

platform::Image bundleImageNamed(const std::string& name) {
    return platform::Image::imageNamed(name);
}

}  // namespace controls
