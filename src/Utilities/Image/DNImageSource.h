// The facts a picture file states about itself, read from its header and its EXIF data without
// decoding the pixels: the format, the pixel size, the capture date and the position where the
// photo was taken. JPEG, PNG, BMP, TIFF and GIF files are understood. Safe on any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/ImageMetadata.h"

// The position as the platform reads it from the file's EXIF data.
using DNImageGPSCoordinate = platform::GeoCoordinate;
using DNImageGPS = platform::GeoPosition;

struct DNImageSourceProperties {
    std::string format;  // "jpeg", "png", "bmp", "tiff" or "gif"
    int pixelWidth = 0;
    int pixelHeight = 0;
    // The EXIF DateTimeOriginal text, "yyyy:MM:dd HH:mm:ss" when well made.
    std::optional<std::string> dateTimeOriginal;
    // Present when the file gives both a latitude and a longitude.
    std::optional<DNImageGPS> gps;
};

// Nullopt when the file cannot be read, is no picture of a known format, or its header is
// damaged; `reason` then says which.
std::optional<DNImageSourceProperties> DNCopyImageSourceProperties(const std::string& path,
                                                                   std::string* reason = nullptr);
