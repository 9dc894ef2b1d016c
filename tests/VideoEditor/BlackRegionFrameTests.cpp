#include <gtest/gtest.h>

#include "Utilities/BlackRegion.h"
#include "platform/graphics/PixelImage.h"

using namespace platform;

// The program's pictures keep their bottom row first; the content rectangle is still measured
// with y up from the bottom edge.
TEST(BlackRegionFrames, PixelImagesAreReadTopRowFirst) {
    struct Case {
        const char* name;
        int barBottom, barTop;  // rows of black at the bottom and top of the picture
        Rect expected;
    } cases[] = {
        {"bar at the top", 0, 20, Rect(0, 0, 120, 81)},
        {"bar at the bottom", 20, 0, Rect(0, 20, 120, 80)},
        {"letterbox", 12, 12, Rect(0, 12, 120, 77)},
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
