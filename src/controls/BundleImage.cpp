#include "controls/BundleImage.h"

namespace controls {

platform::Image bundleImageNamed(const std::string& name) {
    platform::Image image = platform::Image::imageNamed(name);
    if (image.isValid()) return image;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return image;
    image = platform::Image::imageNamed(name.substr(0, dot));
    if (image.isValid()) image.setName(name);
    return image;
}

}  // namespace controls
