#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "support/TestEnvironment.h"

using platform::Color;
using platform::GraphicsContext;
using platform::Image;
using platform::Point;
using platform::Size;
using vantrel::testing::writeFile;

namespace fs = std::filesystem;

namespace {

// The main bundle of this test program: a folder of our own, set before anything reads it.
class TestBundle : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string bundle = vantrel::testing::testRoot() + "/Images.bundle";
        fs::create_directories(bundle + "/Contents/Resources");
        setenv("VANTREL_BUNDLE", bundle.c_str(), 1);
    }
};
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new TestBundle);

// 20 x 10 points: the left half red, the right half blue.
const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>
  <rect x="10" y="0" width="10" height="10" fill="#0000ff"/>
</svg>
)";

Image greenSquare(double side) {
    return Image::drawn({side, side}, [side](GraphicsContext& c) {
        c.fillRect({0, 0, side, side}, Color::greenColor());
    });
}

TEST(Image, SvgIsRenderedAtTheScaleItIsRead) {
    const Image svg = Image::fromData(std::vector<std::uint8_t>(kSvg, kSvg + std::strlen(kSvg)));
    ASSERT_TRUE(svg.isValid());
    EXPECT_TRUE(svg.isVector());
    EXPECT_EQ(svg.size(), (Size{20, 10}));
    for (double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(svg.pixelsWide(scale), static_cast<int>(20 * scale));
        EXPECT_EQ(svg.pixelsHigh(scale), static_cast<int>(10 * scale));
        EXPECT_TRUE(svg.colorAtPoint({9.5, 5}, scale).isClose(Color::redColor()));
        EXPECT_TRUE(svg.colorAtPoint({10.5, 5}, scale).isClose(Color::blueColor()));
    }
    // At scale 3 the edge falls between pixels: one third of a point from it is still pure.
    EXPECT_TRUE(svg.colorAtPoint({9.8, 5}, 3.0).isClose(Color::redColor()));

    // Drawn larger into a bitmap, it is rendered for the size it lands at, not stretched pixels.
    platform::BitmapContext bitmap({200, 100});
    bitmap.context().drawImage(svg, {0, 0, 200, 100});
    const Image drawn = bitmap.image();
    EXPECT_TRUE(drawn.colorAtPoint({99.5, 50}).isClose(Color::redColor()));
    EXPECT_TRUE(drawn.colorAtPoint({100.5, 50}).isClose(Color::blueColor()));
}

TEST(Image, NamedImagesComeFromTheBundleWithOrWithoutExtension) {
    const std::string resources = platform::Bundle::main().resourcePath();
    ASSERT_TRUE(greenSquare(4).savePNG(resources + "/square.png"));
    writeFile(resources + "/shape.svg", kSvg);
    writeFile(resources + "/broken.png", "not a picture");

    const Image bare = Image::imageNamed("square");
    ASSERT_TRUE(bare.isValid());
    EXPECT_EQ(bare.size(), (Size{4, 4}));
    EXPECT_EQ(bare.name(), "square");
    EXPECT_TRUE(bare.colorAtPoint({1, 1}).isClose(Color::greenColor()));
    // Kept: asking again answers the same pixels, even after the file is gone.
    fs::remove(resources + "/square.png");
    EXPECT_TRUE(Image::imageNamed("square").isSameImage(bare));

    const Image withExtension = Image::imageNamed("shape.svg");
    ASSERT_TRUE(withExtension.isValid());
    EXPECT_TRUE(withExtension.isVector());
    EXPECT_TRUE(Image::imageNamed("shape").isValid());
    // A ".png" name finds the picture shipped as SVG under the same stem, and keeps its name.
    const Image renamed = Image::imageNamed("shape.png");
    ASSERT_TRUE(renamed.isValid());
    EXPECT_TRUE(renamed.isVector());
    EXPECT_EQ(renamed.name(), "shape.png");
    EXPECT_FALSE(Image::imageNamed("missing.png").isValid());

    EXPECT_FALSE(Image::imageNamed("missing").isValid());
    EXPECT_FALSE(Image::imageNamed("broken").isValid());
    EXPECT_FALSE(Image::imageNamed("").isValid());

    Image::clearNamedImageCache();
    EXPECT_FALSE(Image::imageNamed("square").isValid());
}

TEST(Image, SavesAndReadsBackWithoutHarmingFilesOnFailure) {
    const std::string folder = vantrel::testing::makeTempFolder("images");
    const Image square = greenSquare(6);

    ASSERT_TRUE(square.savePNG(folder + "/a.png"));
    const Image png = Image::fromFile(folder + "/a.png");
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.size(), (Size{6, 6}));
    EXPECT_TRUE(png.colorAtPoint({3, 3}).isClose(Color::greenColor()));

    ASSERT_TRUE(square.saveJPEG(folder + "/a.jpg", 0.95));
    const Image jpeg = Image::fromFile(folder + "/a.jpg");
    ASSERT_TRUE(jpeg.isValid());
    EXPECT_TRUE(jpeg.colorAtPoint({3, 3}).isClose(Color::greenColor(), 0.08));
    // Transparent parts become white in a JPEG rather than black.
    const Image half = Image::drawn({8, 8}, [](GraphicsContext& c) {
        c.fillRect({0, 0, 4, 8}, Color::black());
    });
    ASSERT_TRUE(half.saveJPEG(folder + "/half.jpg"));
    EXPECT_GT(Image::fromFile(folder + "/half.jpg").colorAtPoint({7, 4}).red, 0.9);

    // Saving into a folder that does not exist fails and creates nothing.
    EXPECT_FALSE(square.savePNG(folder + "/missing/b.png"));
    EXPECT_FALSE(fs::exists(folder + "/missing"));
    // An invalid picture is not written, and does not replace an existing file.
    writeFile(folder + "/keep.png", "user data");
    EXPECT_FALSE(Image().savePNG(folder + "/keep.png"));
    EXPECT_EQ(vantrel::testing::readFile(folder + "/keep.png"), "user data");

    EXPECT_FALSE(Image::fromFile(folder + "/none.png").isValid());
    EXPECT_FALSE(Image::fromFile(folder + "/keep.png").isValid());
    EXPECT_FALSE(Image::fromData({1, 2, 3}).isValid());
    EXPECT_FALSE(Image::fromData({}).isValid());
    EXPECT_TRUE(Image::fromData(square.pngData()).isValid());

    // A copy's size is its own; the pixels stay shared.
    Image smaller = png;
    smaller.setSize({3, 3});
    EXPECT_EQ(png.size(), (Size{6, 6}));
    EXPECT_TRUE(smaller.isSameImage(png));
    EXPECT_EQ(smaller.pixelsWide(), 3);
}

}  // namespace
