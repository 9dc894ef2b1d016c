// Shared helpers of the photo, thumbnail and loader tests: pictures drawn and written by the
// tests themselves (with EXIF blocks built byte by byte, independently of the program's reader),
// small media from the fixture script, and the program's log.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace photo_testing {

// The path of a fixture made by tests/fixtures/make-model-fixtures.sh (made on the first call).
std::string media(const std::string& name);

// A position as EXIF stores it: degrees, minutes and tenths of seconds.
struct ExifPosition {
    char reference = 'N';
    unsigned degrees = 0;
    unsigned minutes = 0;
    unsigned tenthsOfSeconds = 0;
};

struct ExifFields {
    std::optional<std::string> dateTimeOriginal;  // "yyyy:MM:dd HH:mm:ss"
    std::optional<ExifPosition> latitude;
    std::optional<ExifPosition> longitude;
    bool bigEndian = false;
};

// A JPEG photo of the size, filled with the colour, carrying the EXIF fields (none when all are
// empty). Answers the path.
std::string writeJpeg(const std::string& path, int width, int height, platform::Color color,
                      const ExifFields& exif = {});
// A PNG photo whose left half is `left` and right half `right`.
std::string writePng(const std::string& path, int width, int height, platform::Color left,
                     platform::Color right);
// A PNG made of its header alone: it claims the size but holds no pixels.
std::string writePngHeader(const std::string& path, int width, int height);
// The first directory of a TIFF file, claiming the size.
std::string writeTiffHeader(const std::string& path, int width, int height);
// A BMP header with rows stored top to bottom (a negative height).
std::string writeBmpHeader(const std::string& path, int width, int height);
// A silent WAV file of the length (8 kHz, mono, 8 bits).
std::string writeWav(const std::string& path, double seconds);

// The program's log so far.
std::string logText();

}  // namespace photo_testing
