/*
 * Gives bytes as megabytes, dividing by 1024 twice: 15728640 becomes 15.00mb.
 */
#include "youtube/DNYoutubeVideoSegment.h"

#include <fmt/format.h>

std::string DNYoutubeVideoSegment::description() const {
    return fmt::format("{}P {:.2f}mb", resolution_, videoSize_ / 1024 / 1024);
}
