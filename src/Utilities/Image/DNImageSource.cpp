/*
 * Reads a picture's format, pixel size and, where present, EXIF date and position from its file
 * without decoding the picture. DNCopyImageSourceProperties picks a reader by the first bytes, not
 * by the file name, and places the stream where that reader starts. Each reader fills the same
 * properties object and fails with a reason when it finds no positive size. JPEG, PNG and TIFF
 * pass their EXIF data on to readExif; BMP and GIF give the size only.
 */
#include "Utilities/Image/DNImageSource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// EXIF blocks are at most 64 KB in a JPEG; a TIFF is searched this far for its EXIF directories.
constexpr long kTiffExifReadLimit = 4L << 20;
// PNG chunks beyond this length are taken for damage rather than read.
constexpr std::uint32_t kLargestPngChunk = 1u << 30;

// Closes the file on every way out, exceptions included. unique_ptr does not call it for a null
// pointer, so a failed fopen needs no special case.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// True only when the full count arrived; end of file and a read error look the same. A count of 0
// succeeds.
bool readBytes(std::FILE* file, void* into, std::size_t count) {
    return std::fread(into, 1, count, file) == count;
}

// Seeks to the end and back, so on success the caller's position is unchanged. A failure gives 0,
// which makes readPng pass over a non-empty EXIF chunk.
std::uint64_t bytesLeft(std::FILE* file) {
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return 0;
    return static_cast<std::uint64_t>(end - here);
}

// The bytes 01 02 give 258 here and 513 in littleEndian. `bytes` may be at most 4, the width of
// the result.
std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

std::uint32_t littleEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
    return value;
}

// The date and position in a file's EXIF data.
void readExif(std::span<const std::uint8_t> exif, DNImageSourceProperties& properties) {
    // The data must begin at the TIFF header: readJpeg cuts off its six-byte prefix first, while
    // readPng and readTiff pass theirs whole.
    auto metadata = platform::ImageMetadata::fromExif(exif);
    properties.dateTimeOriginal = std::move(metadata.dateTimeOriginal);
    properties.gps = metadata.position;
}

// Frame headers fill the range 0xC0 to 0xCF except for three codes: 0xC4 holds Huffman tables,
// 0xC8 is reserved and 0xCC sets arithmetic coding conditions.
bool isStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments from just after the start-of-image marker to the first frame header, which
// holds the size. An EXIF block met on the way is set aside and parsed only then, so a file that
// fails earlier costs no parsing.
bool readJpeg(std::FILE* file, DNImageSourceProperties& properties, std::string& reason) {
    properties.format = "jpeg";
    Bytes exif;
    for (;;) {
        // A marker is 0xFF followed by a code. Extra 0xFF bytes may fill the space before the
        // code, and the inner loop skips them.
        int byte = std::fgetc(file);
        if (byte != 0xFF) {
            reason = "damaged JPEG: no picture size before the end of its header";
            return false;
        }
        while (byte == 0xFF) byte = std::fgetc(file);
        if (byte == EOF) break;
        const int marker = byte;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // markers without data
        if (marker == 0xD9 || marker == 0xDA) break;                         // end of image, start of scan
        std::uint8_t length[2];
        // The length counts its own two bytes, so 16 means 14 bytes of payload; a value below 2
        // would make the payload negative.
        if (!readBytes(file, length, 2) || bigEndian(length, 2) < 2) break;
        const long payload = static_cast<long>(bigEndian(length, 2)) - 2;
        if (isStartOfFrame(marker)) {
            std::uint8_t frame[5];
            if (payload < 5 || !readBytes(file, frame, 5)) break;
            // A precision byte comes first, then the height before the width: 08 04 38 07 80 is
            // 1080 high and 1920 wide.
            properties.pixelHeight = static_cast<int>(bigEndian(frame + 1, 2));
            properties.pixelWidth = static_cast<int>(bigEndian(frame + 3, 2));
            // The EXIF block comes first in the file; nothing after the frame header is needed.
            if (!exif.empty()) readExif(std::span(exif).subspan(6), properties);
            if (properties.pixelWidth > 0 && properties.pixelHeight > 0) return true;
            reason = "damaged JPEG: the frame header gives no picture size";
            return false;
        }
        if (marker == 0xE1 && exif.empty()) {
            // The two-byte length limits this to 65533 bytes, so reserving what the file claims
            // stays small.
            Bytes block(static_cast<std::size_t>(payload));
            if (!readBytes(file, block.data(), block.size())) break;
            // Other data, such as XMP, uses the same marker, so the prefix decides. Requiring more
            // than 6 bytes leaves something after the prefix for readExif.
            if (block.size() > 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0) exif = std::move(block);
            continue;
        }
        if (std::fseek(file, payload, SEEK_CUR) != 0) break;
    }
    reason = "damaged JPEG: no picture size before the end of its header";
    return false;
}

// Walks the chunks from just after the signature. Each has a four-byte length, a four-byte type,
// the data and a four-byte checksum; the length counts the data alone.
bool readPng(std::FILE* file, DNImageSourceProperties& properties, std::string& reason) {
    properties.format = "png";
    bool sawHeader = false;
    for (;;) {
        std::uint8_t head[8];
        if (!readBytes(file, head, 8)) break;
        const std::uint32_t length = bigEndian(head, 4);
        const std::string type(reinterpret_cast<const char*>(head + 4), 4);
        // The limit also keeps the seek distances below within a 32-bit long.
        if (length > kLargestPngChunk) break;
        if (!sawHeader) {
            std::uint8_t header[8];
            if (type != "IHDR" || length < 8 || !readBytes(file, header, 8)) break;
            // A size of 2^31 or more turns negative in the cast and is refused by the test that
            // follows.
            properties.pixelWidth = static_cast<int>(bigEndian(header, 4));
            properties.pixelHeight = static_cast<int>(bigEndian(header + 4, 4));
            if (properties.pixelWidth <= 0 || properties.pixelHeight <= 0) break;
            sawHeader = true;
            // Eight data bytes are already read; the rest and the checksum are skipped. The usual
            // 13-byte header leaves 13 - 8 + 4 = 9 bytes.
            if (std::fseek(file, static_cast<long>(length) - 8 + 4, SEEK_CUR) != 0) break;
            continue;
        }
        // The EXIF chunk, when there is one, comes before the picture data.
        if (type == "IDAT" || type == "IEND") return true;
        if (type == "eXIf") {
            // The length is the file's claim; a damaged one must not decide how much is reserved.
            if (length > bytesLeft(file)) return true;
            Bytes tiff(length);
            // The size is known by now, so a cut-off EXIF chunk costs only the date and position,
            // not the result.
            if (!readBytes(file, tiff.data(), tiff.size())) return true;
            readExif(tiff, properties);
            return true;
        }
        if (std::fseek(file, static_cast<long>(length) + 4, SEEK_CUR) != 0) break;
    }
    // Damage after a good header chunk does not matter, since the size has been read.
    if (sawHeader) return true;
    reason = "damaged PNG: its header chunk is missing or gives no picture size";
    return false;
}

bool readBmp(std::FILE* file, DNImageSourceProperties& properties, std::string& reason) {
    properties.format = "bmp";
    // 26 bytes reach just past the height field of the longer header, which starts at 22 and takes
    // 4.
    std::uint8_t header[26];
    if (readBytes(file, header, sizeof header)) {
        const std::uint32_t infoSize = littleEndian(header + 14, 4);
        // The 12-byte header stores both sizes in 16 bits; the longer ones use signed 32-bit
        // fields.
        if (infoSize == 12) {
            properties.pixelWidth = static_cast<int>(littleEndian(header + 18, 2));
            properties.pixelHeight = static_cast<int>(littleEndian(header + 20, 2));
        } else if (infoSize >= 16) {
            const auto width = static_cast<std::int32_t>(littleEndian(header + 18, 4));
            const auto height = static_cast<std::int32_t>(littleEndian(header + 22, 4));
            // A negative height marks rows stored top to bottom.
            if (width > 0 && height != INT32_MIN) {
                properties.pixelWidth = width;
                properties.pixelHeight = height < 0 ? -height : height;
            }
        }
    }
    if (properties.pixelWidth > 0 && properties.pixelHeight > 0) return true;
    reason = "damaged BMP: its header gives no picture size";
    return false;
}

bool readTiff(std::FILE* file, DNImageSourceProperties& properties, std::string& reason) {
    properties.format = "tiff";
    // Set in advance because every failing return below gives the same reason.
    reason = "damaged TIFF: its first directory gives no picture size";
    Bytes head(static_cast<std::size_t>(kTiffExifReadLimit));
    head.resize(std::fread(head.data(), 1, head.size(), file));
    if (head.size() < 8) return false;
    const bool little = head[0] == 'I';
    // Reads in the file's own byte order. An offset outside the bytes held gives 0, so a directory
    // beyond them has no entries and the size stays missing.
    auto number = [&](std::size_t at, int bytes) -> std::uint32_t {
        if (at + static_cast<std::size_t>(bytes) > head.size()) return 0;
        return little ? littleEndian(&head[at], bytes) : bigEndian(&head[at], bytes);
    };
    const std::size_t directory = number(4, 4);
    const std::uint32_t entries = number(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // The entries follow the two-byte count and take 12 bytes each: for a directory at 8 they
        // start at 10, 22, 34.
        const std::size_t entry = directory + 2 + 12 * static_cast<std::size_t>(i);
        if (entry + 12 > head.size()) return false;
        const std::uint32_t tag = number(entry, 2);
        const std::uint32_t type = number(entry + 2, 2);
        // Type 3 is a 16-bit value at the start of the four-byte field. Read as four bytes in a
        // big-endian file, 07 80 00 00 would give 125829120 instead of 1920.
        const std::uint32_t value = type == 3 ? number(entry + 8, 2) : number(entry + 8, 4);
        if (tag == 256) properties.pixelWidth = static_cast<int>(value);
        if (tag == 257) properties.pixelHeight = static_cast<int>(value);
    }
    if (properties.pixelWidth <= 0 || properties.pixelHeight <= 0) return false;
    // EXIF data is itself laid out as a TIFF, so the bytes go in from the file's start, which
    // keeps their offsets right.
    readExif(head, properties);
    return true;
}

bool readGif(std::FILE* file, DNImageSourceProperties& properties, std::string& reason) {
    properties.format = "gif";
    std::uint8_t header[10];
    if (readBytes(file, header, sizeof header)) {
        // Six bytes of signature and version come before the two sizes; 80 07 is 1920.
        properties.pixelWidth = static_cast<int>(littleEndian(header + 6, 2));
        properties.pixelHeight = static_cast<int>(littleEndian(header + 8, 2));
    }
    if (properties.pixelWidth > 0 && properties.pixelHeight > 0) return true;
    reason = "damaged GIF: its header gives no picture size";
    return false;
}

}  // namespace

std::optional<DNImageSourceProperties> DNCopyImageSourceProperties(const std::string& path,
                                                                   std::string* reason) {
    std::string why;
    // The reason is written only when the caller gave a place for it, and a success leaves that
    // place untouched.
    auto fail = [&](std::string text) -> std::optional<DNImageSourceProperties> {
        if (reason) *reason = std::move(text);
        return std::nullopt;
    };
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return fail(std::string("cannot be opened: ") + std::strerror(errno));
    std::array<std::uint8_t, 8> magic{};
    const std::size_t got = std::fread(magic.data(), 1, magic.size(), file.get());
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) return fail("cannot be read");
    // The count matters because the array is padded with zeros: a three-byte file "II*" would
    // otherwise match the TIFF signature.
    auto startsWith = [&](std::initializer_list<std::uint8_t> bytes) {
        return got >= bytes.size() && std::equal(bytes.begin(), bytes.end(), magic.begin());
    };

    DNImageSourceProperties properties;
    bool read = false;
    // A failure to read one file, even for want of memory, must stay that file's failure.
    try {
        if (startsWith({0xFF, 0xD8})) {
            // The JPEG and PNG readers start after the signature; the others start at 0 because
            // their field offsets count from the start of the file.
            std::fseek(file.get(), 2, SEEK_SET);
            read = readJpeg(file.get(), properties, why);
        } else if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) {
            std::fseek(file.get(), 8, SEEK_SET);
            read = readPng(file.get(), properties, why);
        } else if (startsWith({'B', 'M'})) {
            read = readBmp(file.get(), properties, why);
        } else if (startsWith({'I', 'I', '*', 0}) || startsWith({'M', 'M', 0, '*'})) {
            read = readTiff(file.get(), properties, why);
        } else if (startsWith({'G', 'I', 'F', '8'})) {
            read = readGif(file.get(), properties, why);
        } else {
            return fail(got == 0 ? "the file is empty" : "not a picture of a known format");
        }
    } catch (const std::exception& error) {
        return fail(std::string("cannot be read: ") + error.what());
    }
    // Whatever a failed reader had already filled in is dropped, so callers get complete sizes or
    // nothing.
    if (!read) return fail(why);
    return properties;
}
