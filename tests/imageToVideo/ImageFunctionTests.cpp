// The image functions of the utilities: thumbnails of picture files, the placeholder, the centred
// composite and the gloss.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhotoTestSupport.h"
#include "Utilities/Image/UtilitiesImage.h"
#include "platform/graphics/BitmapContext.h"
#include "support/TestEnvironment.h"

using platform::Color;

namespace {

// Two colours that differ in the red and blue channels, so a probe can tell left from right, or
// overlay from background, at one glance.
const Color kRed = Color::rgb(1, 0, 0);
const Color kBlue = Color::rgb(0, 0, 1);

// Scaling and drawing may shift a channel slightly, so coloured areas are compared with this
// tolerance, while areas expected to stay black are compared exactly.
bool near(const Color& a, const Color& b) {
    return a.isClose(b, 0.06);
}

}  // namespace

TEST(ThumbnailOfImage, FitsThePictureInTheBoxKeepingItsProportions) {
    const std::string folder = vantrel::testing::makeTempFolder("thumbs");
    struct Case {
        int width, height;
        double thumbWidth, thumbHeight;
    };
    // The smaller of the two ratios sets the scale: 1200x1600 gives min(400/1200, 300/1600) =
    // 0.1875, hence 225x300, and 1920x1080 gives 400/1920, hence 400x225. The 200x100 picture
    // already fits, and its expected size shows that small pictures are not enlarged.
    for (const Case& c : {Case{1600, 1200, 400, 300}, Case{1200, 1600, 225, 300}, Case{1920, 1080, 400, 225},
                          Case{200, 100, 200, 100}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Every round overwrites the same file, so the result has to come from the bytes just
        // written and not from an earlier thumbnail of that path.
        const std::string path = photo_testing::writePng(folder + "/p.png", c.width, c.height, kRed, kBlue);
        auto thumbnail = ThumbnailOfImage(path, 400, 300);
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(thumbnail->size(), (platform::Size{c.thumbWidth, c.thumbHeight}));
        // One pixel per unit of size: a backing store at double resolution would fail here
        // although the size above is right.
        EXPECT_EQ(thumbnail->pixelsWide(), static_cast<int>(c.thumbWidth));
        // Red stays left and blue right: the picture is neither mirrored nor cropped.
        EXPECT_TRUE(near(thumbnail->colorAtPoint({c.thumbWidth * 0.2, c.thumbHeight * 0.5}), kRed));
        EXPECT_TRUE(near(thumbnail->colorAtPoint({c.thumbWidth * 0.8, c.thumbHeight * 0.5}), kBlue));
    }
}

TEST(ThumbnailOfImage, AcceptsFileAddressesAndRefusesWhatIsNoPicture) {
    const std::string folder = vantrel::testing::makeTempFolder("thumbs");
    photo_testing::writePng(folder + "/my photo.png", 80, 60, kRed, kRed);
    // The file name on disk holds a space, so %20 has to be decoded. The 80x60 picture is scaled
    // by 40/80 = 0.5, which gives 40x30.
    auto fromAddress = ThumbnailOfImage("file://" + folder + "/my%20photo.png", 40, 40);
    ASSERT_TRUE(fromAddress);
    EXPECT_EQ(fromAddress->size(), (platform::Size{40, 30}));

    // The extension promises a picture but the content is text, so refusal has to come from
    // reading the bytes.
    const std::string text = vantrel::testing::writeFile(folder + "/notes.jpg", "no picture here");
    EXPECT_FALSE(ThumbnailOfImage(text, 40, 40));
    EXPECT_FALSE(ThumbnailOfImage(folder + "/missing.png", 40, 40));
    EXPECT_FALSE(ThumbnailOfImage("http://example.invalid/p.png", 40, 40));
    // This file gave a thumbnail above, so the zero width of the box is the sole reason for the
    // refusal.
    EXPECT_FALSE(ThumbnailOfImage(folder + "/my photo.png", 0, 40));
}

TEST(DNCreatePlaceholderImage, IsBlackWithTheLogoOrTheCaptionCentred) {
    // The expected extent is taken from the bundled logo itself, so another logo size needs no
    // change here. An empty logo would leave nothing to measure, so the test stops at once.
    const platform::Size logo = platform::Image::imageNamed("Ostrelle").size();
    ASSERT_GT(logo.width, 0) << "the bundle has no logo";
    auto plain = DNCreatePlaceholderImage(300, 200);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), (platform::Size{300, 200}));
    // The pixels that are not black are the logo's: at its own size, in the middle.
    int left = 300, right = -1, bottom = 200, top = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            // Adding 0.5 samples the centre of a pixel and not the border between two.
            if (plain->colorAtPoint({x + 0.5, y + 0.5}) == Color::black()) continue;
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    }
    // The limits start inverted and `right` stays -1 when no pixel differs from black, which would
    // make the measurements below meaningless.
    ASSERT_GE(right, 0) << "the placeholder is plain black";
    // Both limits are inclusive, hence the +1. One pixel of slack covers a logo that cannot be
    // centred on whole pixels.
    EXPECT_NEAR(right - left + 1, logo.width, 1);
    EXPECT_NEAR(top - bottom + 1, logo.height, 1);
    // Equal margins mean centred: a logo 100 wide would span 100 to 199, and 299 - 199 is again
    // 100.
    EXPECT_NEAR(left, 299 - right, 1);
    EXPECT_NEAR(bottom, 199 - top, 1);

    auto captioned = DNCreatePlaceholderImage(400, 200, std::string("No Video"));
    ASSERT_TRUE(captioned);
    int red = 0;
    // Samples every second pixel along y = 100, the middle of the 200 high picture, so 200 points
    // are looked at and more than 10 must hit the caption.
    for (int x = 0; x < 400; x += 2) {
        if (captioned->colorAtPoint({static_cast<double>(x), 100}).red > 0.5) ++red;
    }
    EXPECT_GT(red, 10) << "the caption crosses the middle line in red";
    // The corner and the left end of the middle line stay black, so the caption neither fills the
    // picture nor reaches its edge.
    EXPECT_EQ(captioned->colorAtPoint({2, 2}), Color::black());
    EXPECT_EQ(captioned->colorAtPoint({2, 100}), Color::black());

    EXPECT_FALSE(DNCreatePlaceholderImage(0, 200));
}

TEST(DNCompositeImageCentered, DrawsTheOverlayInTheMiddleAtItsOwnSize) {
    // Odd sizes leave whole margins, (11 - 3) / 2 = 4 and (7 - 3) / 2 = 2, so the overlay's edges
    // fall on pixel borders and no blended pixels blur the checks.
    const platform::Image background = platform::Image::drawn(
        {11, 7}, [](platform::GraphicsContext& c) { c.fillRect(platform::Rect(0, 0, 11, 7), kBlue); });
    const platform::Image overlay = platform::Image::drawn(
        {3, 3}, [](platform::GraphicsContext& c) { c.fillRect(platform::Rect(0, 0, 3, 3), kRed); });
    auto composite = DNCompositeImageCentered(background, overlay);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->size(), (platform::Size{11, 7}));
    // The overlay covers x 4..6 and y 2..4.
    EXPECT_TRUE(near(composite->colorAtPoint({4.5, 2.5}), kRed));
    EXPECT_TRUE(near(composite->colorAtPoint({6.5, 4.5}), kRed));
    // These points lie one pixel outside the overlay, to its left, right and top; an offset or an
    // enlarged overlay would turn one of them red.
    EXPECT_TRUE(near(composite->colorAtPoint({3.5, 2.5}), kBlue));
    EXPECT_TRUE(near(composite->colorAtPoint({7.5, 4.5}), kBlue));
    EXPECT_TRUE(near(composite->colorAtPoint({5.5, 5.5}), kBlue));

    // The two empty inputs are treated differently: without a background there is no result,
    // without an overlay there still is one.
    EXPECT_FALSE(DNCompositeImageCentered(platform::Image(), overlay));
    EXPECT_TRUE(DNCompositeImageCentered(background, platform::Image()));
}

TEST(DNGlossyImage, LightensTheUpperPartOnly) {
    const platform::Image black = platform::Image::drawn({100, 100}, [](platform::GraphicsContext& c) {
        c.fillRect(platform::Rect(0, 0, 100, 100), Color::black());
    });
    auto glossy = DNGlossyImage(black);
    ASSERT_TRUE(glossy);
    // y grows upwards, so 98 is close to the top edge and 5 close to the bottom.
    EXPECT_GT(glossy->colorAtPoint({2, 98}).red, 0.05);
    EXPECT_EQ(glossy->colorAtPoint({50, 5}), Color::black());

    // The same gloss drawn straight into a caller's context, which has to be filled first because
    // the gloss is laid over what is already there.
    platform::BitmapContext bitmap({100, 100});
    bitmap.context().fillRect(platform::Rect(0, 0, 100, 100), Color::black());
    DNDrawGloss(bitmap.context(), 100, 100);
    const platform::Image drawn = bitmap.image();
    EXPECT_GT(drawn.colorAtPoint({2, 98}).red, 0.05);
    EXPECT_EQ(drawn.colorAtPoint({50, 20}), Color::black());
}
