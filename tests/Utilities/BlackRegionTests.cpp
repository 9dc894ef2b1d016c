#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Utilities/BlackRegion.h"

using platform::Rect;

namespace {

// A frame drawn in memory, top row first, with optional padding after each row that holds
// bright garbage (so a scanner that ignores the row length reads wrong pixels).
struct Frame {
    int width;
    int height;
    int bytesPerPixel = 4;
    int padding = 0;
    std::vector<std::uint8_t> bytes;

    Frame(int w, int h, int bpp = 4, int pad = 0) : width(w), height(h), bytesPerPixel(bpp), padding(pad) {
        bytes.assign(static_cast<std::size_t>(rowBytes()) * h, 0xff);
        paint([](int, int) { return 255; });
    }
    int rowBytes() const { return width * bytesPerPixel + padding; }
    // Sets every pixel's colour channels to level(x, y), alpha (the fourth byte) opaque.
    void paint(const std::function<int(int, int)>& level) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &bytes[static_cast<std::size_t>(y * rowBytes() + x * bytesPerPixel)];
                for (int c = 0; c < bytesPerPixel; ++c)
                    p[c] = c == 3 ? 255 : static_cast<std::uint8_t>(level(x, y));
            }
    }
    BlackRegionBitmap bitmap() const { return {bytes.data(), width, height, bytesPerPixel * 8, rowBytes()}; }
};

// White content with black bars of the given widths on each side.
std::function<int(int, int)> bars(int w, int h, int left, int right, int top, int bottom) {
    return [=](int x, int y) { return x < left || x >= w - right || y < top || y >= h - bottom ? 0 : 255; };
}

struct FrameCase {
    std::string name;
    int width, height, bytesPerPixel, padding;
    std::function<int(int, int)> level;
    Rect expected;
};

// Small deterministic noise for the bars: at most 3 per channel, below the jump threshold.
int noise(int x, int y) {
    return static_cast<int>((static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >>
                            7) %
           4;
}

}  // namespace

TEST(BlackRegion, FindsTheContentOfDrawnFrames) {
    const std::vector<FrameCase> cases = {
        {"band all round", 100, 100, 4, 0, bars(100, 100, 10, 10, 10, 10), Rect(10, 10, 80, 80)},
        {"left band only", 100, 100, 4, 0, bars(100, 100, 30, 0, 0, 0), Rect(30, 0, 70, 100)},
        {"pillarbox", 120, 80, 4, 0, bars(120, 80, 20, 20, 0, 0), Rect(20, 0, 80, 80)},
        {"letterbox", 160, 90, 4, 0, bars(160, 90, 0, 0, 12, 12), Rect(0, 12, 160, 66)},
        {"all black", 80, 60, 4, 0, [](int, int) { return 0; }, Rect(0, 0, 80, 60)},
        {"uniform grey", 80, 60, 4, 0, [](int, int) { return 128; }, Rect(0, 0, 80, 60)},
        {"noisy letterbox", 160, 90, 4, 0, [](int x, int y) { return y < 12 || y >= 78 ? noise(x, y) : 200; },
         Rect(0, 12, 160, 66)},
        // Brightness that rises across the picture is no border, however steep.
        {"gradient without bars", 100, 100, 4, 0, [](int x, int) { return 30 + x * 2; }, Rect(0, 0, 100, 100)},
        {"steps without bars", 100, 100, 4, 0, [](int x, int) { return 40 + (x / 10) * 20; }, Rect(0, 0, 100, 100)},
        // Dark picture, only just brighter than black, inside real bars is kept whole.
        {"dark picture in bars", 100, 100, 4, 0,
         [](int x, int y) { return x < 10 || x >= 90 || y < 10 || y >= 90 ? 0 : 40 + (x + y) % 20; },
         Rect(10, 10, 80, 80)},
        // Black picture next to a bar on some lines (a night sky over a letterbox's top bar) is not
        // taken for more bar.
        {"black sky under the top bar", 100, 100, 4, 0,
         [](int x, int y) { return y < 10 || y >= 90 || (y < 50 && x < 60) ? 0 : 200; }, Rect(0, 10, 100, 80)},
        // Black that grows from the edge row by row: every sampled row starts with at least 20.
        {"slanted content edge", 100, 100, 4, 0, [](int x, int y) { return x < 20 + y / 2 ? 0 : 255; },
         Rect(20, 0, 80, 100)},
        // A black frame with a little light in it is a dark scene, not a letterbox.
        {"dark scene with a small light", 200, 100, 4, 0,
         [](int x, int y) { return x >= 90 && x < 110 && y >= 40 && y < 60 ? 255 : 0; }, Rect(0, 0, 200, 100)},
        {"three-byte pixels", 100, 100, 3, 0, bars(100, 100, 10, 10, 10, 10), Rect(10, 10, 80, 80)},
        {"padded rows", 100, 100, 4, 12, bars(100, 100, 10, 10, 10, 10), Rect(10, 10, 80, 80)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(c.width, c.height, c.bytesPerPixel, c.padding);
        frame.paint(c.level);
        EXPECT_EQ(extentByDividingBlackRegion(frame.bitmap()), c.expected);
    }
}

TEST(BlackRegion, ReadsFramesStoredBottomRowFirst) {
    // Drawn top-down with a 30-row bar at the top, then handed over from its last row upward: the
    // bar is then at the bottom of the picture that the scanners see.
    Frame frame(100, 100);
    frame.paint(bars(100, 100, 0, 0, 30, 0));
    BlackRegionBitmap upsideDown = frame.bitmap();
    upsideDown.topRow = frame.bytes.data() + frame.rowBytes() * 99;
    upsideDown.bytesPerRow = -frame.rowBytes();
    EXPECT_EQ(extentByDividingBlackRegion(upsideDown), Rect(0, 30, 100, 70));
}

TEST(BlackRegion, AnEdgeIsABarOnlyWhereEveryLineThroughPictureIsBlackThere) {
    // Rows 0, 4, 8, ... are sampled: the first `narrowRows` of them have a 10-pixel bar, the next
    // `wideRows` a 20-pixel one and the rest none; rows between samples are white.
    auto leftBarsOnSampledRows = [](int narrowRows, int wideRows) {
        Frame frame(100, 100);
        frame.paint([=](int x, int y) {
            const int sample = y / 4;
            if (y % 4 != 0) return 255;
            if (sample < narrowRows) return x < 10 ? 0 : 255;
            if (sample < narrowRows + wideRows) return x < 20 ? 0 : 255;
            return 255;
        });
        return frame;
    };
    struct Case {
        int narrowRows, wideRows, expectedLeft;
    } cases[] = {{25, 0, 10}, {0, 25, 20}, {24, 0, 0}, {5, 20, 10}, {1, 24, 10}, {0, 24, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.narrowRows << " and " << c.wideRows << " lines");
        Frame frame = leftBarsOnSampledRows(c.narrowRows, c.wideRows);
        EXPECT_EQ(dividingLengthHorizontal(frame.bitmap(), true), c.expectedLeft);
        EXPECT_EQ(dividingLengthHorizontal(frame.bitmap(), false), 100);
    }
}

TEST(BlackRegion, FramesTheScannersCannotReadGiveTheWholeFrame) {
    Frame narrow(25, 100);
    narrow.paint(bars(25, 100, 3, 3, 10, 10));
    EXPECT_EQ(extentByDividingBlackRegion(narrow.bitmap()), Rect(0, 0, 25, 100));
    EXPECT_EQ(dividingLengthVertical(narrow.bitmap(), false), 100);

    Frame wide(100, 100);
    wide.paint(bars(100, 100, 10, 10, 10, 10));
    BlackRegionBitmap deepPixels = wide.bitmap();
    deepPixels.bitsPerPixel = 64;
    EXPECT_EQ(extentByDividingBlackRegion(deepPixels), Rect(0, 0, 100, 100));

    EXPECT_EQ(extentByDividingBlackRegion(BlackRegionBitmap{nullptr, 100, 100, 32, 400}),
              Rect(0, 0, 100, 100));
    EXPECT_EQ(extentByDividingBlackRegion(BlackRegionBitmap{}), Rect(0, 0, 0, 0));
}
