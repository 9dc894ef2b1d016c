// Loading photos fitted into the frame with black bars, and the conversions between the picture
// types of the slideshow.
#include <gtest/gtest.h>

#include <string>

#include "TransitionTestSupport.h"
#include "shared/slideshowRender/NXEncoderUtility.h"
#include "support/TestEnvironment.h"

using namespace transition_testing;

namespace {

const PixelColor kBlack{0, 0, 0, 1};

std::string writePicture(const std::string& path, const FilterImage& picture) {
    EXPECT_TRUE(picture->toImage().savePNG(path));
    return path;
}

}  // namespace

TEST(NXEncoderUtility, FitsAPhotoIntoTheFrameBetweenBlackBars) {
    const std::string folder = vantrel::testing::makeTempFolder("fit");
    struct Case {
        int width, height;
        float frameWidth, frameHeight;
        // The picture covers x0 ≤ x < x1, y0 ≤ y < y1 of the frame; the rest is black.
        int x0, x1, y0, y1;
    };
    const Case cases[] = {
        {1000, 500, 500, 500, 0, 500, 125, 375},  // bars of 125 rows above and below
        {300, 600, 400, 400, 100, 300, 0, 400},   // bars of 100 columns left and right
        {80, 60, 40, 40, 0, 40, 5, 35},
        {40, 30, 80.6f, 60.9f, 0, 80, 0, 60},  // scaled up to whole pixels, no bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " into " << c.frameWidth << "x" << c.frameHeight);
        const std::string path = writePicture(folder + "/photo.png", plain(c.width, c.height, kRed));
        const FilterImage fitted =
            NXEncoderUtility::CIImageForContentOfFile(path, {c.frameWidth, c.frameHeight});
        const int width = static_cast<int>(c.frameWidth);
        const int height = static_cast<int>(c.frameHeight);
        // One row or column of smoothing either side of each edge is not judged.
        EXPECT_TRUE(everyPixel(fitted, width, height, [&](int x, int y) {
            const bool nearEdge = std::abs(x - c.x0) < 1 || std::abs(x + 1 - c.x1) < 1 ||
                                  std::abs(y - c.y0) < 1 || std::abs(y + 1 - c.y1) < 1;
            const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
            if (nearEdge && inside) return fitted->pixel(x, y);
            return inside ? kRed : kBlack;
        }));
        if (c.y0 > 0) {  // the bars are whole rows of black
            EXPECT_TRUE(sameColor(fitted->pixel(width / 2, c.y0 - 1), kBlack));
            EXPECT_TRUE(sameColor(fitted->pixel(width / 2, c.y0 + 1), kRed));
        }
    }
}

TEST(NXEncoderUtility, KeepsAPhotoThatAlreadyHasTheSizeAsItIs) {
    const std::string folder = vantrel::testing::makeTempFolder("fit");
    const FilterImage photo = pattern(40, 30);
    const std::string path = writePicture(folder + "/photo.png", photo);
    for (platform::Size size :
         {platform::Size{40, 30}, platform::Size{40.9, 29.2}, platform::Size{39.5, 30.6}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const FilterImage loaded = NXEncoderUtility::CIImageForContentOfFile(path, size);
        EXPECT_TRUE(everyPixel(loaded, 40, 30, patternAt));
    }
}

TEST(NXEncoderUtility, LoadsNothingFromWhatIsNoPicture) {
    const std::string folder = vantrel::testing::makeTempFolder("fit");
    const std::string text = vantrel::testing::writeFile(folder + "/notes.jpg", "no picture here");
    const std::string photo = writePicture(folder + "/photo.png", plain(20, 10, kRed));
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile(text, {40, 30}));
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile(folder + "/missing.png", {40, 30}));
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile("", {40, 30}));
    EXPECT_FALSE(NXEncoderUtility::NSImageForContentOfFile(text, {40, 30}).isValid());
    // A frame without a whole pixel holds no picture.
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile(photo, {0, 30}));
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile(photo, {40, 0.5}));
    EXPECT_FALSE(NXEncoderUtility::CIImageForContentOfFile(photo, {-40, 30}));
    EXPECT_TRUE(NXEncoderUtility::CGImageForContentOfFile(photo, 40, -3).isEmpty());
}

TEST(NXEncoderUtility, ConvertsBetweenThePictureTypes) {
    const std::string folder = vantrel::testing::makeTempFolder("fit");
    const std::string path = writePicture(folder + "/photo.png", plain(100, 50, kBlue));
    const platform::Image image = NXEncoderUtility::NSImageForContentOfFile(path, {60, 40});
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.size(), (platform::Size{60, 40}));
    EXPECT_EQ(image.pixelsWide(), 60);
    EXPECT_EQ(image.pixelsHigh(), 40);

    const FilterImage photo = pattern(30, 20);
    const platform::Image converted = NXEncoderUtility::NSImageFromCIImage(photo);
    ASSERT_TRUE(converted.isValid());
    EXPECT_EQ(converted.size(), (platform::Size{30, 20}));
    // There and back again, pixel for pixel and the right way up.
    EXPECT_TRUE(everyPixel(NXEncoderUtility::CIImageFromNSImage(converted), 30, 20, patternAt));

    EXPECT_FALSE(NXEncoderUtility::NSImageFromCIImage(nullptr).isValid());
    EXPECT_FALSE(
        NXEncoderUtility::NSImageFromCIImage(std::make_shared<const platform::PixelImage>()).isValid());
    EXPECT_FALSE(NXEncoderUtility::CIImageFromNSImage(platform::Image()));
}
