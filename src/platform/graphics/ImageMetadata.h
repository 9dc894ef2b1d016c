// platform::ImageMetadata: when and where a photo was taken, as its EXIF data states it. Reading
// decodes the bytes given and touches no shared state, so it is safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

struct GeoCoordinate {
    char reference = 0;  // 'N' or 'S', 'E' or 'W'; 0 when the data gives none
    double degrees = 0;  // as the data gives them, without regard to the hemisphere
};

struct GeoPosition {
    GeoCoordinate latitude;
    GeoCoordinate longitude;
};

struct ImageMetadata {
    // The DateTimeOriginal text, "yyyy:MM:dd HH:mm:ss" when well made.
    std::optional<std::string> dateTimeOriginal;
    // Present when the data gives both a latitude and a longitude.
    std::optional<GeoPosition> position;

    // `exif` is the TIFF-structured EXIF data, as a TIFF file starts or a PNG eXIf chunk holds it
    // (a JPEG's EXIF block without its "Exif\0\0" prefix). Damaged data gives what could be read.
    static ImageMetadata fromExif(std::span<const std::uint8_t> exif);
};

}  // namespace platform
