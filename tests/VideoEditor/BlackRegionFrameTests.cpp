#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Utilities/BlackRegion.h"
#include "platform/graphics/PixelImage.h"
#include "support/TestEnvironment.h"

using namespace platform;

// The program's pictures keep their bottom row first; the content rectangle is still measured
// with y up from the bottom edge.
TEST(BlackRegionFrames, PixelImagesAreReadTopRowFirst) {
    struct Case {
        const char* name;
        int barBottom, barTop;  // rows of black at the bottom and top of the picture
        Rect expected;
    } cases[] = {
        {"bar at the top", 0, 20, Rect(0, 0, 120, 80)},
        {"bar at the bottom", 20, 0, Rect(0, 20, 120, 80)},
        {"letterbox", 12, 12, Rect(0, 12, 120, 76)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PixelImage frame(120, 100);
        frame.fill({1, 1, 1, 1});
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
                if (y < c.barBottom || y >= 100 - c.barTop) frame.setPixel(x, y, {0, 0, 0, 1});
        EXPECT_EQ(extentByDividingBlackRegion(frame), c.expected);
    }
    EXPECT_EQ(extentByDividingBlackRegion(PixelImage()), Rect());
}

// Frames as a decoder gives them: ffmpeg's generated pictures, through 4:2:0 video, bare or padded
// with its own black into a 640x360 frame. Each edge must be found within 2 pixels of where the
// picture really is.
TEST(BlackRegionFrames, FindsThePictureOfDecodedFrames) {
    struct Layout {
        const char* name;
        int width, height, x, y;  // the picture inside 640x360, y from the top
    };
    const Layout bare{"bare", 640, 360, 0, 0};
    const Layout letterbox{"letterbox", 640, 270, 0, 45};
    const Layout pillarbox{"pillarbox", 480, 360, 80, 0};
    const Layout windowbox{"bars on four sides", 560, 270, 40, 45};
    const Layout offCentre{"bars of four sizes", 500, 300, 60, 20};
    struct Case {
        const char* source;
        Layout layout;
        const char* darken = "";
    } cases[] = {
        {"testsrc2", bare},         {"testsrc2", letterbox},  {"testsrc2", windowbox}, {"smptebars", bare},
        {"smptebars", pillarbox},   {"smptebars", windowbox}, {"mandelbrot", bare},    {"mandelbrot", letterbox},
        {"mandelbrot", offCentre},  {"testsrc", bare},        {"testsrc", pillarbox},  {"testsrc", offCentre},
        // A dark scene (a fifth of the brightness) inside real bars.
        {"testsrc2", windowbox, "lutrgb=r=val/5:g=val/5:b=val/5,"},
        {"smptebars", letterbox, "lutrgb=r=val/5:g=val/5:b=val/5,"},
    };
    const std::string folder = vantrel::testing::makeTempFolder("frames");
    int index = 0;
    for (const auto& c : cases) {
        const Layout& l = c.layout;
        SCOPED_TRACE(std::string(c.source) + ", " + l.name + (*c.darken ? ", dark" : ""));
        const std::string picture = folder + "/" + std::to_string(index++) + ".png";
        const std::string command = "ffmpeg -v error -y -f lavfi -i " + std::string(c.source) + "=s=" +
                                    std::to_string(l.width) + "x" + std::to_string(l.height) + " -vf '" +
                                    c.darken + "pad=640:360:" + std::to_string(l.x) + ":" + std::to_string(l.y) +
                                    ":black,format=yuv420p' -frames:v 1 '" + picture + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const PixelImage frame = PixelImage::fromFile(picture);
        ASSERT_EQ(frame.width(), 640);
        const Rect found = extentByDividingBlackRegion(frame);
        const int bottomBar = 360 - l.y - l.height;
        EXPECT_NEAR(found.origin.x, l.x, 2) << "left";
        EXPECT_NEAR(found.origin.x + found.size.width, l.x + l.width, 2) << "right";
        EXPECT_NEAR(found.origin.y, bottomBar, 2) << "bottom";
        EXPECT_NEAR(found.origin.y + found.size.height, bottomBar + l.height, 2) << "top";
    }
}
