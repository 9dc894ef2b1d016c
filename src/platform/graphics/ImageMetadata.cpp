/*
 * Reads the capture time and GPS position from a block of EXIF data with libexif. The bytes are
 * copied behind the prefix the library expects, loaded into a temporary ExifData, and picked out
 * by two helpers that answer nothing for an absent or wrongly typed entry. The result owns its
 * text and numbers, so it outlives the library's data.
 */
#include "platform/graphics/ImageMetadata.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr std::uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataReleaser {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

std::optional<std::string> asciiValue(ExifEntry* entry) {
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return std::nullopt;
    // The entry's bytes need not end in a zero. The string adds its own terminator, so strlen
    // stays in bounds and cuts at the first zero: the bytes 'N', 0 give "N".
    std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Degrees from the one to three rationals (degrees, minutes, seconds) of a GPS entry.
std::optional<double> degreesValue(ExifEntry* entry, ExifByteOrder order) {
    // A rational takes 8 bytes, so this check keeps the reads below inside the entry's data.
    if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components == 0 ||
        entry->size < entry->components * 8)
        return std::nullopt;
    double degrees = 0;
    double unit = 1;
    // The divisor runs 1, 60, 3600: 52/1, 30/1, 36/1 give 52 + 0.5 + 0.01 = 52.51 degrees. A zero
    // denominator adds nothing, but the divisor still moves on.
    for (unsigned long i = 0; i < entry->components && i < 3; ++i, unit *= 60) {
        const ExifRational value = exif_get_rational(entry->data + 8 * i, order);
        if (value.denominator != 0)
            degrees += static_cast<double>(value.numerator) / value.denominator / unit;
    }
    return degrees;
}

}  // namespace

ImageMetadata ImageMetadata::fromExif(std::span<const std::uint8_t> exif) {
    ImageMetadata metadata;
    // The library reads only data that starts with the prefix that JPEG files put before it.
    std::vector<std::uint8_t> prefixed(std::begin(kExifPrefix), std::end(kExifPrefix));
    prefixed.insert(prefixed.end(), exif.begin(), exif.end());
    std::unique_ptr<ExifData, ExifDataReleaser> data(exif_data_new());
    if (!data) return metadata;
    // Left on, the library would add the entries the standard requires, with made-up values.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), prefixed.data(), static_cast<unsigned int>(prefixed.size()));
    metadata.dateTimeOriginal =
        asciiValue(exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL));

    ExifContent* gps = data->ifd[EXIF_IFD_GPS];
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    const auto latitude =
        degreesValue(exif_content_get_entry(gps, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE)), order);
    const auto longitude =
        degreesValue(exif_content_get_entry(gps, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE)), order);
    // One coordinate alone gives no position; the date read above is still returned.
    if (!latitude || !longitude) return metadata;
    // A missing or empty reference gives 0 and does not discard the position.
    auto reference = [&](ExifTag tag) -> char {
        const auto text = asciiValue(exif_content_get_entry(gps, tag));
        return text && !text->empty() ? (*text)[0] : 0;
    };
    metadata.position =
        GeoPosition{{reference(static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE_REF)), *latitude},
                    {reference(static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE_REF)), *longitude}};
    return metadata;
}

}  // namespace platform
