/*
 * Makes the picture, sound and media files the tests read, mostly byte by byte, so that each test
 * knows exactly what its input holds. The writers gather a file in memory, with put() laying down
 * numbers in the byte order the format asks for, and hand it to writeBytes(), then return the path
 * so that calls can be nested. Photos start from a plain JPEG made by ffmpeg and kept in a cache,
 * into which an EXIF block is spliced if wanted. Before the first test runs, a global test
 * environment creates the folder the log lives in.
 */
#include "PhotoTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "Utilities/DNLogger.h"
#include "Utilities/Utilities.h"
#include "platform/graphics/BitmapContext.h"
#include "support/TestEnvironment.h"

namespace photo_testing {

namespace {

// The application makes its support folder before the first log line; so do the tests, whose
// checks read the log.
class SupportFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { DNCreateDirectory(DNAppSupportFolder()); }
};
// Registration happens while static objects are set up, before main() runs the tests. GoogleTest
// takes ownership of the object, so nothing here deletes it; the variable exists only to trigger
// the call.
[[maybe_unused]] ::testing::Environment* const supportFolder =
    ::testing::AddGlobalTestEnvironment(new SupportFolderEnvironment);

using Bytes = std::vector<std::uint8_t>;

void writeBytes(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open also fails the write, so this one check covers both cases and a
    // test never goes on with a missing file.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Appends the lowest `size` bytes of the value, at most 4. For 0x0102 in two bytes, big-endian
// shifts by 8 and then 0 and gives 01 02; little-endian gives 02 01. Higher bytes that do not fit
// are dropped silently.
void put(Bytes& bytes, std::uint32_t value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) {
        const int shift = bigEndian ? 8 * (size - 1 - i) : 8 * i;
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A TIFF structure holding IFD0 with pointers to an EXIF directory (the date) and a GPS directory.
Bytes exifTiff(const ExifFields& fields) {
    const bool be = fields.bigEndian;
    // A position is written only when both halves are given; a lone latitude is left out.
    const bool hasGps = fields.latitude && fields.longitude;
    const bool hasDate = fields.dateTimeOriginal.has_value();
    const std::uint32_t ifd0Entries = (hasDate ? 1 : 0) + (hasGps ? 1 : 0);
    // Offsets count from the first byte of the TIFF structure and are fixed before anything is
    // written, so they must match the order and sizes of the writes below. With date and position:
    // EXIF directory at 8 + 2 + 24 + 4 = 38, date text at 56, GPS directory at 76, latitude at
    // 130, longitude at 154, end at 178.
    const std::uint32_t ifd0 = 8;
    const std::uint32_t exifIfd = ifd0 + 2 + 12 * ifd0Entries + 4;
    const std::uint32_t dateText = exifIfd + 18;
    const std::uint32_t gpsIfd = hasDate ? dateText + 20 : exifIfd;
    const std::uint32_t latitudeValues = gpsIfd + 2 + 12 * 4 + 4;
    const std::uint32_t longitudeValues = latitudeValues + 24;

    Bytes tiff;
    tiff.push_back(be ? 'M' : 'I');
    tiff.push_back(be ? 'M' : 'I');
    put(tiff, 42, 2, be);
    put(tiff, ifd0, 4, be);
    // A directory entry takes 12 bytes. Its last field holds the value itself if that fits in 4
    // bytes, otherwise the offset where the value lies.
    auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::uint32_t value) {
        put(tiff, tag, 2, be);
        put(tiff, type, 2, be);
        put(tiff, count, 4, be);
        put(tiff, value, 4, be);
    };
    // Letter and closing zero make a count of 2, which fits inside the entry. The letter is pushed
    // as a byte because put() would move it to the far end of the field in big-endian order.
    auto asciiEntry = [&](std::uint32_t tag, char letter) {
        put(tiff, tag, 2, be);
        put(tiff, 2, 2, be);
        put(tiff, 2, 4, be);
        tiff.push_back(static_cast<std::uint8_t>(letter));
        tiff.insert(tiff.end(), {0, 0, 0});
    };
    put(tiff, ifd0Entries, 2, be);
    // Entries of a TIFF directory stand in ascending order of tag, so the EXIF pointer goes before
    // the GPS pointer.
    if (hasDate) entry(0x8769, 4, 1, exifIfd);
    if (hasGps) entry(0x8825, 4, 1, gpsIfd);
    put(tiff, 0, 4, be);
    if (hasDate) {
        put(tiff, 1, 2, be);
        entry(0x9003, 2, 20, dateText);
        put(tiff, 0, 4, be);
        std::string text = *fields.dateTimeOriginal;
        // Exactly 20 bytes, the 19 characters of a date and a closing zero. Shorter text is padded
        // and longer text cut, otherwise the GPS offsets computed above would no longer fit.
        text.resize(20, '\0');
        tiff.insert(tiff.end(), text.begin(), text.end());
    }
    if (hasGps) {
        put(tiff, 4, 2, be);
        asciiEntry(0x0001, fields.latitude->reference);
        entry(0x0002, 5, 3, latitudeValues);
        asciiEntry(0x0003, fields.longitude->reference);
        entry(0x0004, 5, 3, longitudeValues);
        put(tiff, 0, 4, be);
        // Each position is three fractions of 8 bytes, 24 in all, which is the distance between
        // the two value offsets. Seconds carry the denominator 10, so 357 reads as 35.7.
        for (const ExifPosition* position : {&*fields.latitude, &*fields.longitude}) {
            put(tiff, position->degrees, 4, be);
            put(tiff, 1, 4, be);
            put(tiff, position->minutes, 4, be);
            put(tiff, 1, 4, be);
            put(tiff, position->tenthsOfSeconds, 4, be);
            put(tiff, 10, 4, be);
        }
    }
    return tiff;
}

// The halves meet at width / 2.0, so an even width has a sharp border between two pixels. Passing
// one colour twice gives a plain picture.
platform::Image filled(int width, int height, platform::Color left, platform::Color right) {
    platform::BitmapContext bitmap(platform::Size{static_cast<double>(width), static_cast<double>(height)});
    bitmap.context().fillRect(platform::Rect(0, 0, width / 2.0, height), left);
    bitmap.context().fillRect(platform::Rect(width / 2.0, 0, width - width / 2.0, height), right);
    return bitmap.image();
}

// A JPEG of one colour, encoded by ffmpeg: encoding in this process would load the JPEG library's
// thread-local state, which the leak checker of the sanitizer build cannot walk at exit. Kept per
// size and colour for the rest of the run.
Bytes plainJpeg(int width, int height, platform::Color color) {
    static std::mutex lock;
    // Held for the whole function, so two threads cannot both find the file missing and have
    // ffmpeg write it at once.
    std::lock_guard guard(lock);
    // Maps 0..1 to 0..255 with rounding: 0.5 becomes 128, written as 80 in the name.
    const auto component = [](double value) { return static_cast<unsigned>(value * 255 + 0.5); };
    char name[64];
    std::snprintf(name, sizeof name, "%dx%d-%02x%02x%02x.jpg", width, height, component(color.red),
                  component(color.green), component(color.blue));
    const std::string cached = vantrel::testing::testRoot() + "/jpeg-cache/" + name;
    if (!std::filesystem::exists(cached)) {
        std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
        // The colour is cut out of the file name, the six digits after the first dash:
        // 64x48-ffffff.jpg gives ffffff. Width and height must therefore not be negative, since a
        // minus sign would be taken for that dash. The path stands in single quotes and must not
        // contain one.
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'color=c=0x" +
                                    std::string(name).substr(std::string(name).find('-') + 1, 6) +
                                    ":s=" + std::to_string(width) + "x" + std::to_string(height) +
                                    "' -frames:v 1 -q:v 2 -f mjpeg '" + cached + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg cannot make " + cached);
    }
    const std::string bytes = vantrel::testing::readFile(cached);
    return Bytes(bytes.begin(), bytes.end());
}

}  // namespace

std::string media(const std::string& name) {
    static std::once_flag made;
    // The script runs at the first request only. If it fails, the exception leaves the flag unset
    // and the next call tries again.
    std::call_once(made, [] {
        std::string command = std::string("'") + PHOTO_FIXTURE_SCRIPT + "' '" + PHOTO_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    });
    // The name is not checked; a wrong one shows up when the test opens the file.
    return std::string(PHOTO_FIXTURE_DIR) + "/" + name;
}

std::string writeJpeg(const std::string& path, int width, int height, platform::Color color,
                      const ExifFields& exif) {
    Bytes jpeg = plainJpeg(width, height, color);
    if (exif.dateTimeOriginal || (exif.latitude && exif.longitude)) {
        const Bytes tiff = exifTiff(exif);
        Bytes segment = {0xFF, 0xE1};
        // The length counts itself (2), the Exif marker text (6) and the TIFF data, but not FF E1:
        // 178 bytes of TIFF give 186. JPEG lengths are big-endian whatever order the TIFF uses,
        // and two bytes limit the segment to 65535.
        put(segment, static_cast<std::uint32_t>(2 + 6 + tiff.size()), 2, true);
        segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0});
        segment.insert(segment.end(), tiff.begin(), tiff.end());
        // The first two bytes are the start marker, which must stay in front; the EXIF segment
        // comes right after it.
        jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    }
    writeBytes(path, jpeg);
    return path;
}

std::string writePng(const std::string& path, int width, int height, platform::Color left,
                     platform::Color right) {
    // A complete picture with real pixels, for tests that decode it, unlike the header-only files
    // below.
    writeBytes(path, filled(width, height, left, right).pngData());
    return path;
}

std::string writePngHeader(const std::string& path, int width, int height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR holds 13 bytes: width and height with 4 each and the five single bytes below, which
    // stand for 8 bits per channel, RGB and the default methods. No IDAT chunk follows, so huge
    // sizes cost nothing: the file is 45 bytes long.
    put(png, 13, 4, true);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    put(png, static_cast<std::uint32_t>(width), 4, true);
    put(png, static_cast<std::uint32_t>(height), 4, true);
    png.insert(png.end(), {8, 2, 0, 0, 0});
    put(png, 0, 4, true);  // the checksum is not looked at
    put(png, 0, 4, true);
    png.insert(png.end(), {'I', 'E', 'N', 'D'});
    put(png, 0, 4, true);
    writeBytes(path, png);
    return path;
}

std::string writeTiffHeader(const std::string& path, int width, int height) {
    Bytes tiff = {'I', 'I', 42, 0};
    put(tiff, 8, 4, false);
    put(tiff, 2, 2, false);
    // Width is stored as a 16-bit and height as a 32-bit number, so a reader has to handle both
    // types. Writing the short one as 4 bytes works because the file is little-endian: 640 becomes
    // 80 02 00 00, with the value in the first two bytes.
    for (auto [tag, type, value] : {std::tuple{256u, 3u, width}, std::tuple{257u, 4u, height}}) {
        put(tiff, tag, 2, false);
        put(tiff, type, 2, false);
        put(tiff, 1, 4, false);
        put(tiff, static_cast<std::uint32_t>(value), 4, false);
    }
    put(tiff, 0, 4, false);
    writeBytes(path, tiff);
    return path;
}

std::string writeBmpHeader(const std::string& path, int width, int height) {
    Bytes bmp = {'B', 'M'};
    put(bmp, 54, 4, false);
    put(bmp, 0, 4, false);
    put(bmp, 54, 4, false);
    put(bmp, 40, 4, false);
    put(bmp, static_cast<std::uint32_t>(width), 4, false);
    // A negative height marks rows stored from top to bottom; 21 is written as the two's
    // complement of -21, FFFFFFEB.
    put(bmp, static_cast<std::uint32_t>(-height), 4, false);
    put(bmp, 1, 2, false);
    put(bmp, 24, 2, false);
    // 30 bytes are written so far; zeros complete the 14-byte file header and 40-byte info header,
    // and no pixels follow.
    bmp.resize(54, 0);
    writeBytes(path, bmp);
    return path;
}

std::string writeWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 8000;
    // One byte per sample and one channel, so this is also the number of data bytes: 2 seconds
    // give 16000. For the same reason the byte rate below equals the sample rate.
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    Bytes wav = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes, so of the 44 header bytes 36 are counted.
    put(wav, 36 + samples, 4, false);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(wav, 16, 4, false);
    put(wav, 1, 2, false);  // PCM
    put(wav, 1, 2, false);  // mono
    put(wav, rate, 4, false);
    put(wav, rate, 4, false);
    put(wav, 1, 2, false);
    put(wav, 8, 2, false);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(wav, samples, 4, false);
    // In unsigned 8-bit sound 0x80 is the middle level, so the file is silent.
    wav.resize(wav.size() + samples, 0x80);
    writeBytes(path, wav);
    return path;
}

// Reads the file anew on each call, so a test sees lines logged since its last look.
std::string logText() {
    return vantrel::testing::readFile(DNLogFilePath());
}

}  // namespace photo_testing
