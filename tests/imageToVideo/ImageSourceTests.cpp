// The facts read from a picture file's header and EXIF block.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "PhotoTestSupport.h"
#include "Utilities/Image/DNImageSource.h"
#include "support/TestEnvironment.h"

using photo_testing::ExifFields;
using photo_testing::ExifPosition;

TEST(DNImageSource, ReadsThePixelSizeOfEveryFormatFromItsHeader) {
    const std::string folder = vantrel::testing::makeTempFolder("formats");
    struct Case {
        std::string path;
        std::string format;
        int width, height;
    };
    // The TIFF, BMP and last PNG files hold a header and no pixel data, so they can only pass if
    // the size is read without decoding. The BMP stores its height as -21, for rows running from
    // the top, and 21 is expected back.
    const Case cases[] = {
        {photo_testing::writeJpeg(folder + "/a.jpg", 64, 48, platform::Color::whiteColor()), "jpeg", 64, 48},
        {photo_testing::writePng(folder + "/b.png", 30, 20, platform::Color::black(),
                                 platform::Color::black()),
         "png", 30, 20},
        {photo_testing::writeTiffHeader(folder + "/c.tif", 640, 480), "tiff", 640, 480},
        {photo_testing::writeBmpHeader(folder + "/d.bmp", 33, 21), "bmp", 33, 21},
        // The name says JPEG; the bytes decide.
        {photo_testing::writePngHeader(folder + "/e.jpg", 9000, 6000), "png", 9000, 6000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        const auto properties = DNCopyImageSourceProperties(c.path, &reason);
        ASSERT_TRUE(properties) << reason;
        EXPECT_EQ(properties->format, c.format);
        EXPECT_EQ(properties->pixelWidth, c.width);
        EXPECT_EQ(properties->pixelHeight, c.height);
        // None of these files carries an EXIF block, so both facts must be absent and not filled
        // with zeros.
        EXPECT_FALSE(properties->dateTimeOriginal);
        EXPECT_FALSE(properties->gps);
    }
}

TEST(DNImageSource, ReadsTheCaptureDateAndPositionInEitherByteOrder) {
    const std::string folder = vantrel::testing::makeTempFolder("exif");
    // The same fields are written in both byte orders and must read back alike; the JPEG around
    // them does not change its own order.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ExifFields exif;
        exif.dateTimeOriginal = "2012:05:01 13:45:00";
        // The last number is in tenths of a second: 357 stands for 35.7 seconds, so the latitude
        // is 33 + 51/60 + 35.7/3600, about 33.859917 degrees.
        exif.latitude = ExifPosition{'S', 33, 51, 357};
        exif.longitude = ExifPosition{'W', 70, 40, 0};
        exif.bigEndian = bigEndian;
        const std::string path =
            photo_testing::writeJpeg(folder + "/gps.jpg", 40, 30, platform::Color::gray(), exif);
        const auto properties = DNCopyImageSourceProperties(path);
        ASSERT_TRUE(properties);
        EXPECT_EQ(properties->pixelWidth, 40);
        EXPECT_EQ(properties->dateTimeOriginal, "2012:05:01 13:45:00");
        ASSERT_TRUE(properties->gps);
        // The hemisphere stays a separate letter and the degrees stay positive, also for south and
        // west.
        EXPECT_EQ(properties->gps->latitude.reference, 'S');
        EXPECT_NEAR(properties->gps->latitude.degrees, 33 + 51 / 60.0 + 35.7 / 3600, 1e-9);
        EXPECT_EQ(properties->gps->longitude.reference, 'W');
        EXPECT_NEAR(properties->gps->longitude.degrees, 70 + 40 / 60.0, 1e-9);
    }
}

TEST(DNImageSource, RefusesFilesThatAreNoPictureOrAreDamaged) {
    const std::string folder = vantrel::testing::makeTempFolder("damaged");
    const std::string jpeg =
        photo_testing::writeJpeg(folder + "/whole.jpg", 64, 48, platform::Color::whiteColor());
    // A valid JPEG is the starting point, so the cut file below is damaged by its length alone.
    const std::string whole = vantrel::testing::readFile(jpeg);
    struct Case {
        std::string name;
        std::string bytes;
        std::string reason;
    };
    // The first two cases are not recognised as pictures at all; the other three open with a valid
    // signature and must be reported as damaged in that format. The PNG names its first chunk IDAT
    // where IHDR has to stand. Lengths are passed to the strings that contain zero bytes, since
    // they would otherwise end at the first one.
    const Case cases[] = {
        {"empty.jpg", "", "empty"},
        {"text.png", "just some text", "not a picture"},
        {"cut.jpg", whole.substr(0, 20), "damaged JPEG"},
        {"bad.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIDAT", 8), "damaged PNG"},
        {"zero.bmp", std::string("BM") + std::string(30, '\0'), "damaged BMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = vantrel::testing::writeFile(folder + "/" + c.name, c.bytes);
        std::string reason;
        EXPECT_FALSE(DNCopyImageSourceProperties(path, &reason));
        // Only a part of the message is compared, so the words around it may change.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // A file that cannot be opened has its own reason, distinct from an empty or damaged one.
    std::string reason;
    EXPECT_FALSE(DNCopyImageSourceProperties(folder + "/missing.jpg", &reason));
    EXPECT_NE(reason.find("cannot be opened"), std::string::npos) << reason;
}

namespace {

// ru_maxrss is the highest resident size so far, counted in KiB on Linux. It never falls, so a
// difference of two readings also shows memory that was already released in between.
long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// A damaged length must not decide how much memory a header read takes: the EXIF chunk here
// claims almost 1 GiB in a file of a few dozen bytes.
TEST(DNImageSource, AnEXIFChunkLongerThanTheFileReservesNothingForIt) {
    const std::string folder = vantrel::testing::makeTempFolder("oversized");
    const std::string header =
        vantrel::testing::readFile(photo_testing::writePngHeader(folder + "/h.png", 30, 20));
    // Signature, then length, type, 13 bytes of data and checksum of the IHDR chunk: 33 bytes.
    // Cutting there drops the IEND chunk, so the false claim follows directly.
    const std::size_t headerChunkEnd = 8 + 4 + 4 + 13 + 4;
    // The length field 0x3FFFFFF0 is 16 bytes short of 1 GiB, yet only four bytes of data follow
    // the chunk type. The literal is split because the `e` of eXIf would otherwise be read as
    // another digit of the \xF0 escape, and the count of 12 keeps the final zero byte.
    const std::string claim(
        "\x3F\xFF\xFF\xF0"
        "eXIfII*\0",
        12);
    const std::string path =
        vantrel::testing::writeFile(folder + "/claims.png", header.substr(0, headerChunkEnd) + claim);

    // Taken after the file is written, so the preparation does not count towards the growth.
    const long before = peakResidentKiB();
    std::string reason;
    const auto properties = DNCopyImageSourceProperties(path, &reason);
    const long grownKiB = peakResidentKiB() - before;
    // The size comes from the intact IHDR chunk, so a broken EXIF chunk costs the EXIF facts but
    // not the picture.
    ASSERT_TRUE(properties) << reason;
    EXPECT_EQ(properties->pixelWidth, 30);
    EXPECT_EQ(properties->pixelHeight, 20);
    EXPECT_FALSE(properties->dateTimeOriginal);
    // The limit is 64 MiB, far above what a small header read needs and far below the claimed
    // length.
    EXPECT_LT(grownKiB, 64 * 1024) << "the claimed length was reserved";
}
