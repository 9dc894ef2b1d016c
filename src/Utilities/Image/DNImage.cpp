/*
 * Copies the image into the base, then sets its size.
 */
#include "Utilities/Image/DNImage.h"

DNImage::DNImage(const platform::Image& image, platform::Size size) : platform::Image(image) {
    setSize(size);
}
